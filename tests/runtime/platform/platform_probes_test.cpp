#include <gtest/gtest.h>

#include "runtime/platform/app_info.h"
#include "runtime/platform/clipboard.h"
#include "runtime/platform/connectivity.h"
#include "runtime/platform/launch_options.h"
#include "runtime/platform/platform_utils.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

TEST(PlatformUtils, DesktopIsNotTvUnlessOverridden) {
  EXPECT_FALSE(test::await(PlatformUtils::isTV()));
  EXPECT_FALSE(PlatformUtils::isTVCached());
  EXPECT_FALSE(PlatformUtils::useUltraSafePlaybackCached());
  EXPECT_FALSE(test::await(PlatformUtils::isTvVoiceSearchAvailable()));
  EXPECT_FALSE(test::await(PlatformUtils::memorySnapshot()).has_value());

  PlatformUtils::setTVOverride(true);
  EXPECT_TRUE(PlatformUtils::isTVCached());
  EXPECT_TRUE(test::await(PlatformUtils::isTV()));
  PlatformUtils::setTVOverride(std::nullopt);
  EXPECT_FALSE(PlatformUtils::isTVCached());
}

TEST(LaunchOptions, TvFlagFromTheCommandLineOrTheEnvironment) {
  struct Case {
    QStringList arguments;
    QString variable;
    bool tv;
    bool help;
  };
  const QString app = QStringLiteral("ombrix");
  const Case cases[] = {
      {{app}, {}, false, false},
      {{app, "--tv"}, {}, true, false},
      {{app}, "1", true, false},
      {{app}, " 1\n", true, false},
      {{app}, "0", false, false},
      {{app}, "yes", false, false},
      // Options of others (Qt's, a launcher's) and links change nothing.
      {{app, "--platform", "xcb", "ombrix://home", "--tv"}, {}, true, false},
      {{app, "--unknown"}, {}, false, false},
      {{app, "--help"}, {}, false, true},
      {{app, "-h", "--tv"}, {}, true, true},
  };
  for (const Case& c : cases) {
    const LaunchOptions options = readLaunchOptions(c.arguments, c.variable);
    const auto what = c.arguments.join(' ').toStdString() + " / " + c.variable.toStdString();
    EXPECT_EQ(options.tv, c.tv) << what;
    EXPECT_EQ(options.help, c.help) << what;
    if (c.help) {
      EXPECT_TRUE(options.helpText.contains("--tv")) << what;
      // Nothing reads a link from the command line, so the help offers none.
      EXPECT_FALSE(options.helpText.contains("link")) << what;
      EXPECT_FALSE(options.helpText.contains("ombrix://")) << what;
    }
  }
}

TEST(LaunchOptions, TheLocalRecorderOnlyWhenAskedFor) {
  const QString app = QStringLiteral("ombrix");
  EXPECT_FALSE(readLaunchOptions({app}, {}).localRecorder);
  EXPECT_FALSE(readLaunchOptions({app, "--tv"}, "1").localRecorder);
  EXPECT_TRUE(readLaunchOptions({app, "--local-recorder"}, {}).localRecorder);
  EXPECT_TRUE(readLaunchOptions({app, "--help"}, {}).helpText.contains("--local-recorder"));
}

TEST(PlatformUtils, StreamingSticksByTheirDeviceTexts) {
  const std::pair<QStringList, bool> cases[] = {
      {{}, false},
      {{"Google", "Chromecast HD"}, true},
      {{"Amazon", "Fire TV Stick 4K"}, true},
      {{"firetv"}, true},
      {{"AFTMM"}, true},
      {{"Daft Punk box"}, false},
      {{"Nvidia", "SHIELD Android TV"}, false},
  };
  for (const auto& [texts, expected] : cases) {
    PlaybackDeviceProfile profile;
    profile.deviceTexts = texts;
    EXPECT_EQ(profile.isChromecastLike(), expected) << texts.join(',').toStdString();
  }
}

TEST(AppInfo, VersionCarriesTheBuildNumber) {
  EXPECT_FALSE(AppInfo::version().isEmpty());
  EXPECT_EQ(AppInfo::versionWithBuild(), AppInfo::version() + "+" + AppInfo::buildNumber());
  EXPECT_FALSE(AppInfo::deviceInfo().osName.isEmpty());
  EXPECT_FALSE(AppInfo::deviceInfo().machineName.isEmpty());
}

TEST(AppInfo, ParsesOsRelease) {
  const auto debian = AppInfo::parseOsRelease(
      QStringLiteral("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
                     "VERSION_ID=\"12\"\n# comment\nID=debian\n"));
  EXPECT_EQ(debian.osName, QStringLiteral("Debian GNU/Linux"));
  EXPECT_EQ(debian.osVersion, QStringLiteral("12"));
  EXPECT_EQ(debian.osPrettyName, QStringLiteral("Debian GNU/Linux 12 (bookworm)"));

  const auto quoted = AppInfo::parseOsRelease(
      QStringLiteral("NAME='Arch Linux'\nVERSION_ID=rolling\ngarbage line\n=x\n"));
  EXPECT_EQ(quoted.osName, QStringLiteral("Arch Linux"));
  EXPECT_EQ(quoted.osPrettyName, QStringLiteral("Arch Linux rolling"));

  const auto empty = AppInfo::parseOsRelease(QString());
  EXPECT_EQ(empty.osName, QStringLiteral("Linux"));
  EXPECT_EQ(empty.osPrettyName, QStringLiteral("Linux"));
}

TEST(Clipboard, SystemClipboardRoundTripsText) {
  Clipboard::system().setText(QStringLiteral("https://example.org/list"));
  EXPECT_EQ(Clipboard::system().text(), QStringLiteral("https://example.org/list"));
}

TEST(Connectivity, SystemStateIsOnlineWithoutBackendAndFakeReportsChanges) {
  SystemConnectivity system;
  if (!system.hasBackend()) {
    EXPECT_TRUE(system.isOnline());
  }

  FakeConnectivity fake;
  std::vector<bool> changes;
  QObject::connect(&fake, &Connectivity::onlineChanged,
                   [&](bool online) { changes.push_back(online); });
  fake.setOnline(false);
  fake.setOnline(false);
  fake.setOnline(true);
  EXPECT_EQ(changes, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace ombrix
