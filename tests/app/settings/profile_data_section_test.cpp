// The settings backup against a real preference store and temporary files,
// with a picker that answers a path or cancels; and the version line's
// achievement against the stand-in backend.
#include <gtest/gtest.h>

#include <fstream>

#include <QSignalSpy>
#include <nlohmann/json.hpp>

#include "app/kit/snack_bar_host.h"
#include "app/settings/profile_data_section.h"
#include "app/settings/version_easter_egg.h"
#include "core/preferences/preference_keys.h"
#include "core/preferences/token_storage.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/backend_fixture.h"
#include "support/signal_count.h"

namespace ombrix::test {
namespace {

namespace fs = std::filesystem;

// Answers every dialog with `path` (none: cancelled); a save writes the
// bytes there, as the desktop picker does.
class FakeSettingsPicker : public SettingsFilePicker {
 public:
  std::optional<fs::path> path;
  // Runs between choosing and answering (the file goes away meanwhile).
  std::function<void()> afterChoosing;
  QString lastTitle, lastSuggestedName;

  QCoro::Task<std::optional<std::string>> save(QString title, QString suggestedName,
                                               QByteArray bytes) override {
    lastTitle = title;
    lastSuggestedName = suggestedName;
    if (!path) co_return std::nullopt;
    std::ofstream(*path, std::ios::binary) << bytes.toStdString();
    co_return path->string();
  }
  QCoro::Task<std::optional<std::string>> open(QString title) override {
    lastTitle = title;
    if (afterChoosing) afterChoosing();
    if (!path) co_return std::nullopt;
    co_return path->string();
  }
};

class SettingsBackup : public ::testing::Test {
 protected:
  void SetUp() override {
    AppLocalizations::instance().setLocale({"en", ""});
    TokenStorage::resetForTesting();
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    TokenStorage::selectPreferenceProfile("9a0b1c2d-0000-4000-8000-0000000000f3");
    SnackBarHost::instance().hideCurrent();
    section = std::make_unique<ProfileDataSection>(container, &picker, clock);
  }
  void TearDown() override {
    section.reset();
    TokenStorage::resetForTesting();
  }
  void run(void (ProfileDataSection::*action)()) {
    QSignalSpy settled(section.get(), &ProfileDataSection::settled);
    int settledSeen = 0;
    (section.get()->*action)();
    ASSERT_TRUE(waitForCount(settled, ++settledSeen));
  }
  void writeFile(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
  // The message shown now, if any.
  static QString message() {
    return SnackBarHost::instance().shown() ? SnackBarHost::instance().message() : QString();
  }

  TempDir dir;
  fs::path file = dir.path() / "backup.json";
  // 23:30 local time on 2 March, 2026: the UTC date may be another day.
  FakeClock clock{DateTime::local(2026, 3, 2, 23, 30, 5)};
  state::ProviderContainer container;
  FakeSettingsPicker picker;
  std::unique_ptr<ProfileDataSection> section;
};

TEST_F(SettingsBackup, ExportWritesTheListedSettingsInOrder) {
  await(TokenStorage::setPref("voice_search_auto_start", "true"));
  await(TokenStorage::setPref("theme_mode", "dark"));
  await(TokenStorage::setPref("preferred_quality", ""));  // empty: left out
  await(TokenStorage::saveNextEpisodeTriggerPercent(95));
  await(TokenStorage::setPref("access_token_hint", "x"));  // not listed
  picker.path = file;
  run(&ProfileDataSection::exportSettings);

  EXPECT_EQ(picker.lastTitle, "Export profile");
  EXPECT_EQ(picker.lastSuggestedName, "ombrix-settings-2026-03-02.json");
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  const auto backup = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (const auto& [key, value] : backup.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "app", "exported_at", "settings"}));
  EXPECT_EQ(backup["version"], 2);
  EXPECT_EQ(backup["app"], "ombrix-player");
  EXPECT_EQ(backup["exported_at"], clock.now().toUtc().toIso8601String());
  EXPECT_EQ(backup["exported_at"].get<std::string>().back(), 'Z');
  EXPECT_EQ(
      backup["settings"].dump(),
      R"({"theme_mode":"dark","next_episode_trigger_percent":"95","voice_search_auto_start":"true"})");
  EXPECT_EQ(text.substr(0, 19), "{\n  \"version\": 2,\n ");
  EXPECT_EQ(message(), "3 settings exported");
  EXPECT_FALSE(section->exporting());
}

TEST_F(SettingsBackup, ACancelledSaveShowsNothing) {
  run(&ProfileDataSection::exportSettings);
  EXPECT_TRUE(message().isEmpty());
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(section->exporting());
}

TEST_F(SettingsBackup, ImportRefusesFilesThatAreNoBackup) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"version": 2, "settings": []})", "This file is not a valid Ombrix settings backup."},
      {R"([1, 2])", "This file is not a valid Ombrix settings backup."},
      {R"({"settings": {"theme_mode": "dark"}})",
       "Unsupported backup version (?). This file was made by a different version of the app."},
      {R"({"version": "2", "settings": {"theme_mode": "dark"}})",
       "Unsupported backup version (2). This file was made by a different version of the app."},
      {R"({"version": 3, "settings": {"theme_mode": "dark"}})",
       "Unsupported backup version (3). This file was made by a different version of the app."},
      {"{\"version\": 2, \"settings\": {\"theme_mode\": \"d\xff\"}}", "Import failed: "},
      {"not json", "Import failed: "},
  };
  picker.path = file;
  for (const auto& [text, shown] : cases) {
    SCOPED_TRACE(text);
    writeFile(text);
    run(&ProfileDataSection::importSettings);
    EXPECT_TRUE(message().startsWith(QString::fromUtf8(shown))) << message().toStdString();
    EXPECT_EQ(await(TokenStorage::getPref("theme_mode")), std::nullopt);
    EXPECT_FALSE(section->importing());
  }
}

TEST_F(SettingsBackup, AFileGoneBeforeReadingWritesNothing) {
  writeFile(R"({"version": 2, "settings": {"theme_mode": "dark"}})");
  picker.path = file;
  picker.afterChoosing = [this] { fs::remove(file); };
  run(&ProfileDataSection::importSettings);
  EXPECT_EQ(message(), "Import failed: The file could not be read.");
  EXPECT_EQ(await(TokenStorage::getPref("theme_mode")), std::nullopt);
}

TEST_F(SettingsBackup, ImportStoresListedValuesAsTexts) {
  writeFile(R"({"version": 2.0, "app": "x", "settings": {
      "theme_mode": "light", "next_episode_trigger_percent": 95, "mini_player_enabled": true,
      "preferred_quality": null, "access_token": "stolen", "external_player": "vlc",
      "allow_multi_screen": false}})");
  await(TokenStorage::savePreferredQuality(std::string("720p")));
  picker.path = file;
  run(&ProfileDataSection::importSettings);
  EXPECT_EQ(message(), "5 settings imported");
  EXPECT_EQ(await(TokenStorage::getPref("theme_mode")), "light");
  EXPECT_EQ(await(TokenStorage::getNextEpisodeTriggerPercent()), 95);
  EXPECT_TRUE(await(TokenStorage::getMiniPlayerEnabled()));
  EXPECT_FALSE(await(TokenStorage::getAllowMultiScreen()));
  // A null is skipped, not stored as "null".
  EXPECT_EQ(await(TokenStorage::getPreferredQuality()), "720p");
  EXPECT_EQ(await(TokenStorage::getPref("access_token")), std::nullopt);
  EXPECT_EQ(await(TokenStorage::getPref("external_player")), "vlc");  // as given
  // A cancelled open changes nothing and says nothing.
  SnackBarHost::instance().hideCurrent();
  picker.path.reset();
  run(&ProfileDataSection::importSettings);
  EXPECT_TRUE(message().isEmpty());
}

TEST(SettingsBackupFile, AnEmptyExportIsAnEmptyObject) {
  const QByteArray bytes = encodeSettingsBackup({}, DateTime::utc(2026, 1, 1, 0, 0, 0));
  EXPECT_EQ(nlohmann::json::parse(bytes.toStdString())["settings"], nlohmann::json::object());
}

class VersionLine : public BackendTest {};

TEST_F(VersionLine, TheSixthTapUnlocksOnceAndTheTenthOpensTheDebugLog) {
  AppLocalizations::instance().setLocale({"en", ""});
  signUp("taps@example.com");
  state::ProviderContainer container({standinClientOverride()});
  std::vector<std::string> pushes;
  for (const bool refused : {true, false}) {
    SCOPED_TRACE(refused);
    SnackBarHost::instance().hideCurrent();
    backend->clearScripts();
    backend->clearCalls();
    if (refused) backend->script("POST", "/achievements/unlock", {.status = 500});
    pushes.clear();
    VersionEasterEgg line(container, [&](const std::string& to) { pushes.push_back(to); });
    EXPECT_TRUE(line.text().startsWith("Version "));
    QSignalSpy settled(&line, &VersionEasterEgg::settled);
    int settledSeen = 0;
    for (int i = 0; i < 6; ++i) line.tap();
    ASSERT_TRUE(waitForCount(settled, ++settledSeen));
    EXPECT_EQ(SnackBarHost::instance().shown() ? SnackBarHost::instance().message() : QString(),
              refused ? QString() : QString("Achievement unlocked! Check Discord."));
    for (int i = 0; i < 6; ++i) line.tap();
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(backend->count("POST", "/achievements/unlock"), 1u);
    EXPECT_EQ(pushes, std::vector<std::string>(3, "/debug"));
  }
  await(container.dispose());
}

}  // namespace
}  // namespace ombrix::test
