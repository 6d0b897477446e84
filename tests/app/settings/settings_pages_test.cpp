// The playback, advanced playback, appearance, notifications and data pages
// of the settings screen in real QML scenes over the stand-in backend: their
// sections and targets, the links that reveal a row, the episode checks'
// freshness run and the downloads row.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QQuickItem>
#include <QTemporaryDir>

#include "app/kit/episode_spoiler_protection_toggle_model.h"
#include "app/kit/kit_style.h"
#include "app/kit/settings_target.h"
#include "app/qml_modules.h"
#include "app/settings/downloads_list_tile.h"
#include "app/settings/notification_settings_model.h"
#include "app/settings/profile_data_section.h"
#include "app/settings/server_setting_toggles.h"
#include "backend/routes.h"
#include "core/downloads/download_item.h"
#include "core/preferences/token_storage.h"
#include "providers/download_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/stremio_addon_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/l10n/locale_case.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/debug_lines.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"

namespace ombrix::test {
namespace {

constexpr const char* kPagesProfile = "4c1d2e3f-0000-4000-8000-0000000000b7";

DownloadItem downloadItem(const std::string& id, DownloadStatus status,
                          const std::string& path = {}) {
  return DownloadItem{.channelId = id,
                      .title = id,
                      .streamUrl = "http://127.0.0.1:9/" + id + ".mkv",
                      .type = "movie",
                      .sourceId = "s1",
                      .localPath = path,
                      .totalBytes = 10,
                      .downloadedBytes = status == DownloadStatus::completed ? 10 : 0,
                      .status = status};
}

TEST(DownloadsRow, TheSubtitleSaysWhatTheListHolds) {
  AppLocalizations::instance().setLocale({"en", ""});
  const AppLocalizations& l10n = AppLocalizations::instance();
  using S = DownloadStatus;
  const std::vector<std::pair<std::vector<S>, QString>> cases{
      {{}, "No downloads yet"},
      {{S::failed}, "No downloads yet"},
      {{S::completed, S::completed}, "2 available offline"},
      {{S::completed, S::completed, S::completed, S::pending}, "3 available offline"},
      {{S::completed, S::downloading}, "Downloading..."},
  };
  for (const auto& [statuses, expected] : cases) {
    std::vector<DownloadItem> items;
    for (S status : statuses) items.push_back(downloadItem(std::to_string(items.size()), status));
    EXPECT_EQ(downloadsRowSubtitle(l10n, items), expected) << expected.toStdString();
  }
}

TEST(DownloadsRow, LowerCasingFollowsTheCataloguesLanguage) {
  EXPECT_EQ(lowerCaseForLocale("OFFLINE IST", "tr"), QString::fromUtf8("offlıne ıst"));
  EXPECT_EQ(lowerCaseForLocale("OFFLINE IST", "de"), "offline ist");
  AppLocalizations::instance().setLocale({"de", ""});
  const QString german = downloadsRowSubtitle(AppLocalizations::instance(),
                                              {downloadItem("a", DownloadStatus::completed)});
  AppLocalizations::instance().setLocale({"en", ""});
  EXPECT_EQ(german, QString::fromUtf8("1 offline verfügbar"));
}

class SettingsPagesScene : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    QuickScene::prepare();
    AppLocalizations::instance().setLocale({"en", ""});
    KitStyle::instance().setReducedMotion(true);
    const std::string owner = signUp("pages@example.com", "the password");
    standin::insertProfile(backend->db(), owner, {{"id", kPagesProfile}, {"name", "Pages"}}, 1000);
    TokenStorage::selectPreferenceProfile(kPagesProfile);
  }
  void TearDown() override {
    KitStyle::instance().setReducedMotion(false);
    downloads.reset();
    if (container) await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }

  std::filesystem::path documents() const {
    return std::filesystem::path(dir.path().toStdString()) / "docs";
  }
  void makeContainer() {
    std::vector<state::ProviderOverride> o;
    o.push_back(standinClientOverride());
    o.push_back(appDatabaseIn(std::filesystem::path(dir.path().toStdString())));
    o.push_back(downloadDocumentsDirectoryProvider.overrideWithValue(documents()));
    o.push_back(currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
      co_return Profile{kPagesProfile, "Pages"};
    }));
    container = std::make_unique<state::ProviderContainer>(std::move(o));
    // What decides whether downloads are offered has been read.
    await(container->read(sourcesProvider.future()));
    await(container->read(stremioAddonsProvider.future()));
    DownloadsListTileServices services;
    services.container = container.get();
    services.push = [this](const std::string& location) { pushes.push_back(location); };
    downloads = std::make_unique<DownloadsListTileModel>(services);
    downloads->start();
  }
  // Two completed films whose files are on the disk.
  void storeTwoCompletedDownloads() {
    std::filesystem::create_directories(documents() / "downloads");
    std::vector<DownloadItem> items;
    for (const char* id : {"film-a", "film-b"}) {
      const std::filesystem::path file = documents() / "downloads" / (std::string(id) + ".mkv");
      std::ofstream(file) << "0123456789";
      items.push_back(downloadItem(id, DownloadStatus::completed, file.string()));
    }
    await(TokenStorage::setPref(DownloadNotifier::kManifestKey, DownloadManifest::encode(items)));
  }

  // The page of `category` (with the route's `setting`) in a scene of its
  // own, over the models of this fixture.
  std::unique_ptr<QuickScene> open(const char* category, const char* setting = "", int width = 1280,
                                   int height = 800) {
    const QVariantMap entry{
        {"args", QVariantMap{{"category", category}, {"setting", QString::fromLatin1(setting)}}}};
    auto scene = std::make_unique<QuickScene>(
        engine,
        moduleQmlUrl(QStringLiteral("Ombrix.Settings"), QStringLiteral("SettingsScreen.qml")),
        width, height,
        QVariantMap{{"entry", entry},
                    {"multiScreenModel", QVariant::fromValue(multiScreen.get())},
                    {"autoSwitchModel", QVariant::fromValue(autoSwitch.get())},
                    {"spoilerModel", QVariant::fromValue(spoilers.get())},
                    {"notificationsModel", QVariant::fromValue(notifications.get())},
                    {"downloadsModel", QVariant::fromValue(downloads.get())},
                    {"backupModel", QVariant::fromValue(backup.get())}});
    EXPECT_TRUE(scene->root()) << scene->error().toStdString();
    return scene;
  }
  void makeModels() {
    multiScreen = std::make_unique<MultiScreenToggle>(*container);
    autoSwitch = std::make_unique<AutoSourceSwitchToggle>(*container, false);
    spoilers = std::make_unique<EpisodeSpoilerProtectionToggleModel>(container.get());
    NotificationSettingsServices services;
    services.container = container.get();
    services.push = [this](const std::string& location) { pushes.push_back(location); };
    services.refreshSeriesFreshness = [this]() -> QCoro::Task<DateTime> {
      ++freshnessRuns;
      if (failFreshness) throw std::runtime_error("the guide service is down");
      co_return DateTime::systemNow();
    };
    notifications = std::make_unique<NotificationSettingsModel>(services);
    notifications->start();
    backup = std::make_unique<ProfileDataSection>(*container, nullptr);
  }

  // The visible section titles and the shown targets of the page, in order.
  struct Layout {
    std::vector<std::string> sections;
    std::vector<std::string> targets;
    friend bool operator==(const Layout&, const Layout&) = default;
  };
  static void walk(QQuickItem* item, Layout& out) {
    if (!item->isVisible()) return;
    if (item->objectName() == "settingsSectionTitle")
      out.sections.push_back(item->property("text").toString().toStdString());
    if (auto* target = qobject_cast<SettingsTarget*>(item); target && target->height() > 0)
      out.targets.push_back(target->targetId().toStdString());
    for (QQuickItem* child : item->childItems()) walk(child, out);
  }
  static Layout layoutOf(QuickScene& scene) {
    Layout out;
    walk(scene.find("settingsScroller"), out);
    return out;
  }
  static SettingsTarget* targetNamed(QQuickItem* item, const QString& id) {
    if (auto* t = qobject_cast<SettingsTarget*>(item); t && t->targetId() == id) return t;
    for (QQuickItem* child : item->childItems()) {
      if (SettingsTarget* found = targetNamed(child, id)) return found;
    }
    return nullptr;
  }
  // Waits until the page has flashed the row of `id`; the row, or null.
  static SettingsTarget* revealedTarget(QuickScene& scene, const QString& id) {
    SettingsTarget* target = nullptr;
    const bool flashed = processEventsUntil([&] {
      scene.frame();
      target = targetNamed(scene.find("settingsScroller"), id);
      return target && target->highlighted();
    });
    for (int i = 0; i < 3; ++i) scene.frame();
    return flashed ? target : nullptr;
  }
  static std::string describe(const Layout& layout) {
    std::string text;
    for (const auto& s : layout.sections) text += "[" + s + "] ";
    for (const auto& t : layout.targets) text += t + " ";
    return text;
  }

  QTemporaryDir dir;
  QmlEngine engine;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<MultiScreenToggle> multiScreen;
  std::unique_ptr<AutoSourceSwitchToggle> autoSwitch;
  std::unique_ptr<EpisodeSpoilerProtectionToggleModel> spoilers;
  std::unique_ptr<NotificationSettingsModel> notifications;
  std::unique_ptr<DownloadsListTileModel> downloads;
  std::unique_ptr<ProfileDataSection> backup;
  std::vector<std::string> pushes;
  int freshnessRuns = 0;
  bool failFreshness = false;
};

// Each page's sections and targets, in order, for an account without
// sources, stream add-ons or downloads (simultaneous playback allowed, so
// the automatic source switch is absent; no built-in engines here).
TEST_F(SettingsPagesScene, EachPageShowsItsSectionsAndTargetsInOrder) {
  makeContainer();
  makeModels();
  const std::vector<std::pair<const char*, Layout>> pages{
      {"playback",
       {{"Movies and series", "Controls and player", "Simultaneous playback"},
        {"quality", "default-audio-language", "default-subtitle-language", "next-episode",
         "episode-spoilers", "mini-player", "advanced-playback", "multi-screen", "external-use"}}},
      {"advancedPlayback", {{"Advanced player settings"}, {"vod-buffer"}}},
      {"appearance",
       {{"Appearance", "Catalogue organisation"},
        {"appearance-theme", "appearance-style", "app-language"}}},
      {"notifications", {{"New episodes", "My activity"}, {"episode-checks", "stats", "lists"}}},
      {"data",
       {{"Recordings", "Backup", "Troubleshooting"},
        {"backup", "export-settings", "import-settings", "reset-local"}}},
  };
  for (const auto& [category, expected] : pages) {
    auto scene = open(category);
    ASSERT_TRUE(scene->root());
    const bool settled = processEventsUntil([&] {
      scene->frame();
      return layoutOf(*scene) == expected;
    });
    EXPECT_TRUE(settled) << category << ": " << describe(layoutOf(*scene));
  }
}

// Two completed downloads and none running: the data page starts with the
// downloads row, which opens the downloads screen; the troubleshooting row
// asks before the local catalogue is reset.
TEST_F(SettingsPagesScene, TheDataPageSummarisesTheDownloads) {
  storeTwoCompletedDownloads();
  makeContainer();
  makeModels();
  auto scene = open("data");
  ASSERT_TRUE(scene->root());
  const Layout expected{
      {"Downloads", "Recordings", "Backup", "Troubleshooting"},
      {"downloads", "backup", "export-settings", "import-settings", "reset-local"}};
  ASSERT_TRUE(processEventsUntil([&] {
    scene->frame();
    return layoutOf(*scene) == expected;
  })) << describe(layoutOf(*scene));
  QQuickItem* row = scene->find("downloadsRow");
  EXPECT_EQ(row->property("subtitle").toString(), "2 available offline");
  scene->click(row);
  EXPECT_EQ(pushes, std::vector<std::string>{"/downloads"});
  scene->click(scene->find("resetLocalDataRow"));
  EXPECT_TRUE(backup->resetDialogOpen());
  backup->answerReset(false);
}

// On the desktop the advanced page starts with its help text; a link to
// "vod-buffer" scrolls to the buffer row. No engine row exists.
TEST_F(SettingsPagesScene, TheAdvancedPageStartsWithItsHelpAndRevealsTheBuffer) {
  makeContainer();
  makeModels();
  auto scene = open("advancedPlayback", "vod-buffer", 500, 260);
  ASSERT_TRUE(scene->root());
  ASSERT_TRUE(revealedTarget(*scene, "vod-buffer"));
  QQuickItem* help = scene->find("advancedPlaybackHelp");
  QQuickItem* buffer = scene->find("vodBufferRow");
  ASSERT_TRUE(help && buffer);
  EXPECT_EQ(help->property("text").toString(),
            "These settings can help with playback problems. Keep the current values if playback "
            "works.");
  EXPECT_LT(help->mapToScene({0, 0}).y(), buffer->mapToScene({0, 0}).y());
  EXPECT_GT(scene->find("settingsScroller")->property("contentY").toDouble(), 0);
  const double top = buffer->mapToScene({0, 0}).y();
  EXPECT_GE(top, 0);
  EXPECT_LE(top + buffer->height(), 260);
  EXPECT_FALSE(scene->find("builtInPlayerSection")->isVisible());
  for (int engine = 4; engine <= 8; ++engine) {
    QQuickItem* row = scene->find("playbackChoiceRow-" + QString::number(engine));
    EXPECT_TRUE(!row || !row->isVisible()) << engine;
  }
}

// A link to the language row of the appearance page scrolls to it.
TEST_F(SettingsPagesScene, TheAppearanceLinkRevealsTheLanguageRow) {
  makeContainer();
  makeModels();
  auto scene = open("appearance", "app-language", 500, 300);
  ASSERT_TRUE(scene->root());
  SettingsTarget* language = revealedTarget(*scene, "app-language");
  ASSERT_TRUE(language);
  const double top = language->mapToScene({0, 0}).y();
  EXPECT_GE(top, 0);
  EXPECT_LE(top + language->height(), 300);
}

// Switching the episode checks off starts no run; on, exactly one, whose
// failure is only printed.
TEST_F(SettingsPagesScene, SwitchingEpisodeChecksOnStartsOneFreshnessRun) {
  makeContainer();
  makeModels();
  failFreshness = true;
  SeriesEpisodeChecksToggleModel* checks = notifications->episodeChecks();
  ASSERT_TRUE(processEventsUntil([&] { return !checks->busy(); }));
  DebugLines lines;
  checks->setEnabled(false);
  ASSERT_TRUE(processEventsUntil([&] { return !checks->busy(); }));
  EXPECT_FALSE(checks->enabled());
  EXPECT_EQ(freshnessRuns, 0);
  checks->setEnabled(true);
  ASSERT_TRUE(processEventsUntil([&] { return !checks->busy(); }));
  EXPECT_TRUE(checks->enabled());
  EXPECT_EQ(freshnessRuns, 1);
  EXPECT_EQ(lines.starting("[series-freshness] settings refresh skipped: "),
            std::vector<std::string>{
                "[series-freshness] settings refresh skipped: the guide service is down"});

  // The activity rows open their screens.
  auto scene = open("notifications");
  ASSERT_TRUE(scene->root());
  scene->frame();
  scene->click(scene->find("viewingStatsRow"));
  scene->click(scene->find("customListsRow"));
  EXPECT_EQ(pushes, (std::vector<std::string>{"/stats", "/lists"}));
}

}  // namespace
}  // namespace ombrix::test
