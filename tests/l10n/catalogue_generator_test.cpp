/*
 * Runs the Python catalogue generator as a child process on an edited copy of the fixture folder,
 * then checks its exit code, its error output and the C++ it wrote. Each test describes its edits
 * as a map and leaves copying, editing and running to generate(). It needs python3 on the path and
 * the source tree at OMBRIX_SOURCE_DIR.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QProcess>
#include <QStandardPaths>

#include "support/test_support.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;

struct GeneratorRun {
  int exitCode;
  QString errors;
};

// Runs the build's catalogue generator over `folder` (the files of the
// fixture with `changes` applied: file name → new content, empty removes).
class CatalogueGenerator : public ::testing::Test {
 protected:
  // Works on a copy in the temporary folder, so the shared fixture stays unchanged between tests.
  GeneratorRun generate(const std::map<std::string, std::string>& changes = {}) {
    const fs::path fixture = fs::path(OMBRIX_SOURCE_DIR) / "tests/l10n/catalogue_fixture";
    for (const auto& entry : fs::directory_iterator(fixture))
      fs::copy_file(entry.path(), dir.path() / entry.path().filename(),
                    fs::copy_options::overwrite_existing);
    for (const auto& [name, content] : changes) {
      if (content.empty()) {
        fs::remove(dir.path() / name);
      } else {
        // The unnamed stream is closed at the end of this statement, so the content is on disk
        // before the generator starts.
        std::ofstream(dir.path() / name) << content;
      }
    }
    QProcess process;
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // Arguments go as a list without a shell, so paths with spaces need no quoting.
    process.start(python, {QString::fromStdString(std::string(OMBRIX_SOURCE_DIR) +
                                                  "/cmake/generate_localizations.py"),
                           QStringLiteral("--messages"), QString::fromStdString(dir.path()),
                           QStringLiteral("--out"), QString::fromStdString(dir.path() / "out")});
    // Blocks for at most 30 seconds; the exit code and error text are read afterwards.
    process.waitForFinished(30000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
  }

  test::TempDir dir;
};

TEST_F(CatalogueGenerator, AcceptsCompleteLanguagesAndCountryVariants) {
  const GeneratorRun run = generate();
  EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
  std::ifstream source(dir.path() / "out/l10n/app_localizations_generated.cpp");
  // A file that could not be opened reads as empty text, which makes the searches below fail.
  const std::string text((std::istreambuf_iterator<char>(source)), {});
  // Brazilian Portuguese leaves "close" and "episodeCount" to Portuguese.
  EXPECT_NE(text.find("{\"pt_BR\", 1, kTexts_pt_BR}"), std::string::npos) << text;
  // Number parameters get a format without grouping and with Latin digits.
  EXPECT_NE(text.find("{count, number, ::group-off numbering-system/latn}"), std::string::npos);
}

TEST_F(CatalogueGenerator, FailsOnAMissingKey) {
  // episodeCount is left out. A base language must be complete, unlike a country variant, which
  // may leave keys to it.
  const GeneratorRun run =
      generate({{"app_pt.json", R"({"close": "Fechar", "greeting": "Olá {name}"})"}});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.errors.contains("app_pt.json: missing key 'episodeCount'"))
      << run.errors.toStdString();
}

TEST_F(CatalogueGenerator, FailsOnAPlaceholderThatDiffersFromEnglish) {
  // The two other keys are absent here as well, but for a variant only the renamed parameter is an
  // error.
  const GeneratorRun run = generate({{"app_pt_BR.json", R"({"greeting": "Oi {nome}"})"}});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.errors.contains("app_pt_BR.json: 'greeting' uses parameters ['nome']"))
      << run.errors.toStdString();
}

TEST_F(CatalogueGenerator, FailsOnBrokenSyntaxAndUnknownKeys) {
  // The plural's outer brace is never closed, and "extra" has no English counterpart. Both must be
  // reported by one run, so the generator may not stop at the first problem.
  const GeneratorRun run = generate(
      {{"app_pt.json",
        R"({"close": "Fechar", "episodeCount": "{count, plural, one{1 episódio}", "greeting": "Olá {name}", "extra": "x"})"}});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.errors.contains("'episodeCount'")) << run.errors.toStdString();
  EXPECT_TRUE(run.errors.contains("'extra' is not an English key")) << run.errors.toStdString();
}

}  // namespace
}  // namespace ombrix
