#include "runtime/platform/url_launcher.h"

#include <fstream>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace ombrix {
namespace {

struct Started {
  QString program;
  QStringList arguments;
};

TEST(UrlLauncher, OpensAllowedLinksWithAnArgumentVector) {
  test::TempDir folder;
  std::vector<Started> started;
  UrlLauncher launcher([&](const QString& program, const QStringList& arguments) {
    started.push_back({program, arguments});
    return true;
  });

  launcher.openUrl(QUrl(QStringLiteral("https://example.org/a b?q=1;rm -rf /")));
  launcher.openUrl(QUrl(QStringLiteral("mailto:help@example.org")));
  launcher.openFolder(folder.path());

  ASSERT_EQ(started.size(), 3u);
  for (const auto& s : started) EXPECT_EQ(s.program, QStringLiteral("xdg-open"));
  EXPECT_EQ(started[0].arguments,
            QStringList{QStringLiteral("https://example.org/a%20b?q=1;rm%20-rf%20/")});
  EXPECT_EQ(started[1].arguments, QStringList{QStringLiteral("mailto:help@example.org")});
  EXPECT_EQ(started[2].arguments,
            QStringList{QUrl::fromLocalFile(QString::fromStdString(folder.path().string()))
                            .toString(QUrl::FullyEncoded)});
}

TEST(UrlLauncher, RefusesOtherLinksBeforeStartingAnything) {
  test::TempDir folder;
  const auto file = folder / "run.desktop";
  { std::ofstream(file) << "[Desktop Entry]\n"; }
  const QString cases[] = {
      QStringLiteral("javascript:alert(1)"),
      QStringLiteral("ftp://example.org/x"),
      QStringLiteral("smb://server/share"),
      QStringLiteral("ombrix://home"),
      QStringLiteral("http:///nohost"),
      QStringLiteral("file://otherhost/etc"),
      QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(),
      QUrl::fromLocalFile(QString::fromStdString((folder / "missing").string())).toString(),
      QStringLiteral("/etc/passwd"),
      QString(),
  };
  int starts = 0;
  UrlLauncher launcher([&](const QString&, const QStringList&) { return ++starts, true; });
  for (const auto& url : cases) {
    EXPECT_THROW(launcher.openUrl(QUrl(url)), UrlLaunchError) << url.toStdString();
  }
  EXPECT_EQ(starts, 0);
}

TEST(UrlLauncher, ErrorsNameTheSchemeButNeverTheLink) {
  UrlLauncher refusing([](const QString&, const QStringList&) { return true; });
  try {
    refusing.openUrl(QUrl(QStringLiteral("ftp://user:secret@example.org/")));
    FAIL();
  } catch (const UrlLaunchError& e) {
    EXPECT_STREQ(e.what(), "Cannot open links of type \"ftp\"");
  }
  UrlLauncher failing([](const QString&, const QStringList&) { return false; });
  try {
    failing.openUrl(QUrl(QStringLiteral("http://user:secret@example.org/get.php")));
    FAIL();
  } catch (const UrlLaunchError& e) {
    EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos);
    EXPECT_STREQ(e.what(), "Could not start the system handler \"xdg-open\"");
  }
}

}  // namespace
}  // namespace ombrix
