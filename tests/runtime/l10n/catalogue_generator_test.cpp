// The build's catalogue generator refuses a broken catalogue with one line
// naming the file and the key: each case below breaks one rule in a copy of
// the application's own catalogues.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include <QProcess>
#include <QStandardPaths>

#include "support/test_support.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Runs the Python generator as a child process over scratch copies of the catalogues and checks
// its exit code, its error lines and, when it succeeds, the C++ source it writes. The fixture
// keeps one current `folder`: copying the catalogues sets it, and editing, starting and reading
// the output all work on it, so the copy has to come first. Accepting tests run once with an
// output folder; the refusal test goes through a table of edits, running several generators at a
// time. This struct carries one finished run's results, which stay usable after its process is
// gone.
struct GeneratorRun {
  int exitCode;
  QStringList lines;  // what it printed on the error stream
};

class CatalogueGenerator : public ::testing::Test {
 protected:
  // The real catalogues in the source tree. They are only read here; edits go through `folder`, so
  // a test cannot change them.
  static fs::path catalogues() { return fs::path(OMBRIX_SOURCE_DIR) / "src/runtime/l10n"; }

  // Copies the catalogues and their key lists into `folder` (a new folder
  // under the scratch folder), which the calls below then work on.
  void copyCatalogues(const std::string& name = "catalogues") {
    folder = dir / name;
    // The folder must exist before the loop, since copy_file does not create the directory it
    // copies into.
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(catalogues())) {
      const std::string file = entry.path().filename().string();
      // Takes files such as app_de.json and pt_BR_keys.txt and leaves everything else in the
      // source folder behind.
      if (file.ends_with(".json") || file.ends_with("_keys.txt"))
        fs::copy_file(entry.path(), folder / file, fs::copy_options::overwrite_existing);
    }
  }
  // Parsing into ordered_json keeps the keys in file order, so a rewritten catalogue differs from
  // the original only in the edited key. A file that is absent or malformed makes parse throw,
  // which fails the test.
  Json read(const std::string& file) {
    std::ifstream in(folder / file);
    return Json::parse(in);
  }
  void write(const std::string& file, const Json& data) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a generator can be started on the file.
    std::ofstream(folder / file) << data.dump(2);
  }

 public:
  // Sets (or with none, removes) one key of one catalogue file.
  void setKey(const std::string& file, const std::string& key,
              const std::optional<std::string>& text) {
    Json data = read(file);
    if (text) {
      // Replaces the text in place when the key exists; a new key, such as closeAll in the French
      // case, is appended at the end.
      data[key] = *text;
    } else {
      data.erase(key);
    }
    write(file, data);
  }
  void removeFile(const std::string& file) { fs::remove(folder / file); }

 protected:
  // Starts the generator over `folder` (with an output folder beside it).
  std::unique_ptr<QProcess> start(bool withOutput = false) {
    QStringList args{
        QString::fromStdString(
            (fs::path(OMBRIX_SOURCE_DIR) / "cmake/generate_localizations.py").string()),
        QStringLiteral("--messages"), QString::fromStdString(folder.string())};
    if (withOutput)
      args << QStringLiteral("--out") << QString::fromStdString((folder / "out").string());
    auto process = std::make_unique<QProcess>();
    // Returns without waiting for the script to end, which lets several runs overlap. The folder's
    // path is already in the arguments, so pointing `folder` elsewhere afterwards does not affect
    // this run.
    process->start(QStandardPaths::findExecutable(QStringLiteral("python3")), args);
    return process;
  }
  static GeneratorRun finish(QProcess& process) {
    // Waits up to 60 seconds. EXPECT is used because gtest's ASSERT macros need a function
    // returning void; after a timeout the test is marked failed and goes on.
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(),
            QString::fromUtf8(process.readAllStandardError()).split('\n', Qt::SkipEmptyParts)};
  }
  // The temporary process pointer lives until the end of the full expression, so the process
  // outlives the call to finish.
  GeneratorRun generate(bool withOutput = false) { return finish(*start(withOutput)); }
  // Needs an earlier generate(true) on the same `folder`. If the file was not written, the stream
  // yields nothing and the result is an empty string.
  std::string generated() {
    std::ifstream source(folder / "out/runtime/l10n/app_localizations_generated.cpp");
    return std::string((std::istreambuf_iterator<char>(source)), {});
  }

  test::TempDir dir;
  fs::path folder;
};

TEST_F(CatalogueGenerator, AcceptsTheApplicationsCatalogues) {
  copyCatalogues();
  const GeneratorRun run = generate(true);
  // Stops here on a refusal and prints the generator's own lines, rather than going on to search
  // output that was not written.
  ASSERT_EQ(run.exitCode, 0) << run.lines.join('\n').toStdString();
  const std::string text = generated();
  // Brazilian Portuguese leaves every key it does not list to Portuguese.
  EXPECT_NE(text.find("{\"pt_BR\", "), std::string::npos);
  EXPECT_NE(text.find("nullptr,"), std::string::npos);
  // Integers travel as digits, never through a locale's number format.
  EXPECT_NE(text.find("{count__digits} / {total__digits}"), std::string::npos);
}

// Where a language has a two category, a plural without a two form answers 2
// with its few form rather than its other form.
TEST_F(CatalogueGenerator, TwoTakesTheFewFormWhenNoTwoFormIsGiven) {
  copyCatalogues();
  // Gives every Arabic form except two, each with its own letter, so the output shows which form
  // was reused.
  setKey("app_ar.json", "seasonEpisodeCount",
         "{count, plural, zero{z} one{o} few{{count} f} many{{count} m} other{{count} x}}");
  const GeneratorRun run = generate(true);
  ASSERT_EQ(run.exitCode, 0) << run.lines.join('\n').toStdString();
  // The few text "{count} f" comes back as an added two form, "two{{count__digits} f}", placed
  // after other. Had other been reused, it would end in x.
  EXPECT_NE(generated().find("other{{count__digits} x} two{{count__digits} f}}"),
            std::string::npos);
}

TEST_F(CatalogueGenerator, RefusesEachBrokenRuleWithOneLineNamingFileAndKey) {
  using C = CatalogueGenerator;
  struct Case {
    const char* what;
    // Receives the fixture as its base type, through which a test body may reach only public
    // members; that is why setKey and removeFile are public.
    std::function<void(C&)> breakIt;
    const char* line;
  };
  const Case cases[] = {
      {"a language misses a key", [](C& c) { c.setKey("app_de.json", "cancel", std::nullopt); },
       "app_de.json: missing key 'cancel'"},
      {"a translation drops {name}",
       [](C& c) {
         c.setKey("app_fr.json", "deleteProfileConfirm",
                  "Supprimer ce profil ? Toutes ses données seront effacées.");
       },
       "app_fr.json: 'deleteProfileConfirm' uses parameters [], English uses ['name']"},
      {"a Polish category in a German plural",
       [](C& c) {
         c.setKey("app_de.json", "seasonEpisodeCount",
                  "{count, plural, one{1 Folge} few{{count} Folgen} other{{count} Folgen}}");
       },
       "app_de.json: 'seasonEpisodeCount': plural form 'few' is not a category of de (one, "
       "other, =N)"},
      {"an Arabic category in a French plural",
       [](C& c) {
         c.setKey("app_fr.json", "rpRatingCount",
                  "{count, plural, zero{aucune note} one{{count} note} other{{count} notes}}");
       },
       "app_fr.json: 'rpRatingCount': plural form 'zero' is not a category of fr (one, many, "
       "other, =N)"},
      {"an Arabic two form in a Polish plural",
       [](C& c) {
         // This text also leaves out few and many, yet the expected line reports only the two
         // form.
         c.setKey("app_pl.json", "seasonEpisodeCount",
                  "{count, plural, one{1 odcinek} two{2 odcinki} other{{count} odcinka}}");
       },
       "app_pl.json: 'seasonEpisodeCount': plural form 'two' is not a category of pl (one, few, "
       "many, other, =N)"},
      {"a Polish few form in a Turkish plural",
       [](C& c) {
         c.setKey("app_tr.json", "seasonEpisodeCount",
                  "{count, plural, one{1 bölüm} few{{count} bölüm} other{{count} bölüm}}");
       },
       "app_tr.json: 'seasonEpisodeCount': plural form 'few' is not a category of tr (one, other, "
       "=N)"},
      {"a many form in a Bulgarian plural",
       [](C& c) {
         c.setKey("app_bg.json", "rpRatingCount",
                  "{count, plural, one{1 оценка} many{{count} оценки} other{{count} оценки}}");
       },
       "app_bg.json: 'rpRatingCount': plural form 'many' is not a category of bg (one, other, =N)"},
      {"a Brazilian text outside the list",
       [](C& c) { c.setKey("app_pt_BR.json", "play", "Tocar"); },
       "app_pt_BR.json: 'play' is not listed in pt_BR_keys.txt"},
      {"a listed Brazilian key without its text",
       [](C& c) { c.setKey("app_pt_BR.json", "username", std::nullopt); },
       "app_pt_BR.json: missing key 'username' (listed in pt_BR_keys.txt)"},
      {"the Brazilian list is gone", [](C& c) { c.removeFile("pt_BR_keys.txt"); },
       "app_pt_BR.json: pt_BR_keys.txt is missing (the keys pt_BR words itself)"},
      {"doctorCatalogueCheck differs from refreshCatalogue",
       [](C& c) { c.setKey("app_es.json", "doctorCatalogueCheck", "Catálogo local"); },
       "app_es.json: 'doctorCatalogueCheck' must have the same text as 'refreshCatalogue'"},
      {"a text every language shares is translated",
       [](C& c) { c.setKey("app_pt.json", "deviceCodeExample", "ABC 123"); },
       "app_pt.json: 'deviceCodeExample' must be the English text \"ABC123\""},
      {"a shared author differs from the quotation's other author lines",
       [](C& c) { c.setKey("app_pl.json", "syncStageQuote9Author", "A. Hitchcocka"); },
       "app_pl.json: 'syncStageQuote9Author' must have the same text as 'syncStageQuote7Author'"},
      {"a German author spelt otherwise than in English",
       [](C& c) { c.setKey("app_de.json", "syncStageQuote11Author", "Sam Fuller"); },
       "app_de.json: 'syncStageQuote11Author' must be the English text \"Samuel Fuller\""},
      {"the step total is a parameter no more",
       [](C& c) { c.setKey("app_es.json", "syncStepIndicator", "Paso {step}"); },
       "app_es.json: 'syncStepIndicator' must end with \"/4\""},
      {"the wizard total is lost",
       [](C& c) { c.setKey("app_fr.json", "profileWizardTitle", "Nouveau profil · étape {step}"); },
       "app_fr.json: 'profileWizardTitle' must contain \"/3\""},
      {"a repeated word no longer repeats another key",
       [](C& c) { c.setKey("app_de.json", "sleepTimerOff", "Schlummer aus"); },
       "app_de.json: 'sleepTimerOff' must repeat the text of another key of the language"},
      {"the French guide check differs from the guide toast",
       [](C& c) { c.setKey("app_fr.json", "doctorEpgCheck", "Guide des programmes TV"); },
       "app_fr.json: 'doctorEpgCheck' must have the same text as 'epgProgressTitle'"},
      {"a count written with #",
       [](C& c) {
         c.setKey("app_pt.json", "seasonEpisodeCount",
                  "{count, plural, one{# episódio} other{# episódios}}");
       },
       "app_pt.json: 'seasonEpisodeCount': write the count as {name}, not #"},
      {"an empty text", [](C& c) { c.setKey("app_es.json", "close", ""); },
       "app_es.json: 'close' must be a non-empty text"},
      {"a key English lacks", [](C& c) { c.setKey("app_fr.json", "closeAll", "Tout fermer"); },
       "app_fr.json: 'closeAll' is not an English key"},
      {"unbalanced braces",
       [](C& c) { c.setKey("app_es.json", "seeAllCategory", "Ver todo: {title"); },
       "app_es.json: 'seeAllCategory': expected ',' or '}' at character 16"},
  };
  // A few runs at a time, each over its own copy.
  constexpr std::size_t kAtOnce = 4;
  const std::size_t count = std::size(cases);
  // With 22 cases, `first` takes 0, 4, 8, 12, 16 and 20; the min in the inner loops cuts the last
  // batch to cases 20 and 21.
  for (std::size_t first = 0; first < count; first += kAtOnce) {
    std::vector<std::unique_ptr<QProcess>> running;
    for (std::size_t i = first; i < std::min(first + kAtOnce, count); ++i) {
      // Each case needs its own folder, because generators started earlier in the batch may still
      // be reading theirs. The edit must come before start, or the script could see the unbroken
      // copy.
      copyCatalogues("case" + std::to_string(i));
      cases[i].breakIt(*this);
      running.push_back(start());
    }
    for (std::size_t i = first; i < std::min(first + kAtOnce, count); ++i) {
      SCOPED_TRACE(cases[i].what);
      // `running` holds only this batch, so case 9 of the batch starting at 8 is running[1]. By
      // now `folder` names the batch's last copy, but finish uses nothing except the process.
      const GeneratorRun run = finish(*running[i - first]);
      EXPECT_EQ(run.exitCode, 1);
      // Compares the whole error output, so a second complaint fails the case as well. An edit
      // added to the table must therefore break exactly one rule.
      EXPECT_EQ(run.lines.join('\n').toStdString(),
                std::string("message catalogue: ") + cases[i].line);
    }
  }
}

}  // namespace
}  // namespace ombrix
