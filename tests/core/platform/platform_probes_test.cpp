/*
 * Exercises the platform queries on a desktop host: the TV flag and its override, app and system
 * details, os-release parsing, clipboard and online state. Answers that depend on the host are
 * checked loosely, while the parser and the fake connectivity get fixed input and exact results.
 */
#include <gtest/gtest.h>

#include "core/platform/app_info.h"
#include "core/platform/clipboard.h"
#include "core/platform/connectivity.h"
#include "core/platform/platform_utils.h"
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
  // The override is static state shared by the whole process, so it must be cleared or later tests
  // would still see a TV.
  PlatformUtils::setTVOverride(std::nullopt);
  EXPECT_FALSE(PlatformUtils::isTVCached());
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

  // Single quotes are stripped like double ones, and lines without an equals sign or without a key
  // are skipped. With no PRETTY_NAME, the pretty name is joined from name and version: "Arch
  // Linux" and "rolling".
  const auto quoted = AppInfo::parseOsRelease(
      QStringLiteral("NAME='Arch Linux'\nVERSION_ID=rolling\ngarbage line\n=x\n"));
  EXPECT_EQ(quoted.osName, QStringLiteral("Arch Linux"));
  EXPECT_EQ(quoted.osPrettyName, QStringLiteral("Arch Linux rolling"));

  // With nothing to parse the name falls back to Linux, and the pretty name gains no trailing
  // space from the absent version.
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
  // With a backend the answer depends on the host's network, so only the fallback can be asserted.
  if (!system.hasBackend()) {
    EXPECT_TRUE(system.isOnline());
  }

  FakeConnectivity fake;
  std::vector<bool> changes;
  QObject::connect(&fake, &Connectivity::onlineChanged,
                   [&](bool online) { changes.push_back(online); });
  fake.setOnline(false);
  // Repeating the current state emits nothing, so three calls yield two changes.
  fake.setOnline(false);
  fake.setOnline(true);
  EXPECT_EQ(changes, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace ombrix
