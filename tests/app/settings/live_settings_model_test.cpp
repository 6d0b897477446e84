// The live settings page's model against the stand-in backend: the
// server-side automatic quality switch, the stream format row and the
// name-cleaning dialog's fields.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <QSignalSpy>

#include "app/settings/live_settings_model.h"
#include "backend/routes.h"
#include "core/preferences/token_storage.h"
#include "data/local/app_database.h"
#include "data/local/stores/xtream_live_formats.h"
#include "providers/live_channel_name_rules_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"

namespace ombrix::test {
namespace {

// Runs what the event loop has queued now.
void drainLiveSettingsEvents() {
  // Handling one event may queue another, so several passes let short chains finish. The count is
  // fixed and nothing here waits for a timer or a reply, so a result that takes longer needs
  // processEventsUntil or a signal spy.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// The backend's profile row, the selected preference profile and the profile override in open()
// must all carry this id. storedAutoQuality() also looks the settings row up by it.
constexpr const char* kSettingsProfile = "7d3e2f40-0000-4000-8000-0000000000c3";

// SetUp stops short of building the model, so a test can first put server rows, scripted replies,
// local preferences and storedFormats in place. It then calls open(), which builds the container,
// the model and the spy in that order.
class LiveSettings : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    owner = signUp("lina@example.com");
    standin::insertProfile(backend->db(), owner, {{"id", kSettingsProfile}, {"name", "Lina"}},
                           1000);
    // Preferences are reached through static calls, so the profile is selected before the test
    // body saves anything. Values saved ahead of open() then belong to this profile.
    TokenStorage::selectPreferenceProfile(kSettingsProfile);
  }
  void TearDown() override {
    // The model holds a plain pointer to the container and has to go first. The container is still
    // null if a test ended before open().
    model.reset();
    if (container) await(container->dispose());
    BackendTest::TearDown();
  }

  void open(std::vector<Source> sources = {}, bool tv = false) {
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(appDatabaseIn(dir.path()));
    overrides.push_back(standinClientOverride());
    overrides.push_back(
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{kSettingsProfile, "Lina"};
        }));
    overrides.push_back(sourcesProvider.overrideWithData(
        ProfileScopedList<Source>(std::nullopt, std::move(sources))));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    for (const auto& [sourceId, formats] : storedFormats) {
      std::shared_ptr<AppDatabase> db = container->read(appDatabaseProvider);
      // The loop tests open several containers on the same directory, so the key may already be
      // there. OR REPLACE lets each open() write it again, and doing so before the model exists
      // means its first look finds the formats.
      await(db->execute("INSERT OR REPLACE INTO local_app_meta (key, value) VALUES (?, ?)",
                        db::args(XtreamLiveFormats::cacheKey(sourceId), formats)));
    }
    LiveSettingsServices services;
    services.container = container.get();
    services.push = [this](const std::string& location) { pushes.push_back(location); };
    model = std::make_unique<LiveSettingsModel>(std::move(services), tv);
    settled = std::make_unique<QSignalSpy>(model.get(), &LiveSettingsModel::settled);
  }
  std::string storedAutoQuality() {
    const auto rows =
        backend->db().query("SELECT auto_quality_switch FROM account_settings WHERE profile_id = ?",
                            {kSettingsProfile});
    // "-" tells a missing row from a stored 0, so a write that never arrived cannot pass for
    // "off".
    return rows.empty() ? "-" : std::to_string(rows[0][0].integer);
  }

  TempDir dir;
  std::string owner;
  std::map<std::string, std::string> storedFormats;
  std::vector<std::string> pushes;
  // Members are destroyed in reverse order: the container outlives the model that points to it,
  // and the directory above outlives the database opened in it.
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<LiveSettingsModel> model;
  std::unique_ptr<QSignalSpy> settled;
};

TEST_F(LiveSettings, TheAutoQualitySwitchFollowsTheServerAndRevertsWhenItRefuses) {
  backend->db().run(
      "INSERT INTO account_settings (user_id, profile_id, auto_quality_switch) VALUES (?, ?, 1)",
      {owner, kSettingsProfile});
  open();
  ASSERT_TRUE(settled->wait(10000));
  EXPECT_TRUE(model->autoQualityLoaded());
  EXPECT_TRUE(model->autoQualityValue());
  // The server's value is also copied into the local preferences, which this test had not set
  // itself.
  EXPECT_TRUE(await(TokenStorage::getAutoQualitySwitch()));

  model->setAutoQuality(false);
  // No event has run since the setter, so the new value is shown before the backend has answered.
  // The row in the backend is checked only after the next settled signal.
  EXPECT_FALSE(model->autoQualityValue());
  ASSERT_TRUE(settled->wait(10000));
  EXPECT_EQ(storedAutoQuality(), "0");

  // The backend fails: shown on at once, then off again, stored "false".
  backend->script("PATCH", "/settings", {.status = 500});
  model->setAutoQuality(true);
  EXPECT_TRUE(model->autoQualityValue());
  ASSERT_TRUE(settled->wait(10000));
  EXPECT_FALSE(model->autoQualityValue());
  EXPECT_FALSE(await(TokenStorage::getAutoQualitySwitch()));
  EXPECT_EQ(storedAutoQuality(), "0");
}

TEST_F(LiveSettings, AFailedReadKeepsTheLocalCopy) {
  await(TokenStorage::saveAutoQualitySwitch(true));
  backend->script("GET", "/settings", {.status = 503});
  open();
  ASSERT_TRUE(settled->wait(10000));
  // A failed read still ends the loading state; otherwise the switch would stay unloaded for as
  // long as the backend is down.
  EXPECT_TRUE(model->autoQualityLoaded());
  EXPECT_TRUE(model->autoQualityValue());
}

TEST_F(LiveSettings, TheStreamFormatRowNeedsAnActiveXtreamSource) {
  const Source m3u{.id = "m1", .isActive = true};
  Source idle{.id = "x0", .isActive = false};
  idle.sourceType = SourceKind::xtream;
  Source panel{.id = "x1", .isActive = true};
  panel.sourceType = SourceKind::xtream;
  struct Case {
    std::vector<Source> sources;
    bool visible;
  };
  // One source must be both active and Xtream. In the second case the active one is M3U and the
  // Xtream one is idle, so the two halves are met by different sources and the row stays hidden.
  const std::vector<Case> cases = {{{m3u}, false}, {{m3u, idle}, false}, {{idle, panel}, true}};
  storedFormats = {{"x1", "ts"}};
  await(TokenStorage::saveLiveStreamFormat("m3u8"));
  for (const Case& c : cases) {
    // open() replaces the container, so the old model, which still points to it, is dropped
    // beforehand.
    model.reset();
    if (container) await(container->dispose());
    open(c.sources);
    drainLiveSettingsEvents();
    EXPECT_EQ(model->streamFormatVisible(), c.visible) << c.sources.size();
  }
  // The panel offers only "ts": the stored "m3u8" shows as automatic and stays stored.
  ASSERT_TRUE(processEventsUntil([&] { return model->streamFormatLabels().size() == 2; }));
  EXPECT_EQ(model->streamFormatLabels().at(1), "TS");
  ASSERT_TRUE(processEventsUntil([&] { return model->streamFormatEnabled(); }));
  // Index 0 is the automatic entry and 1 is "TS". The stored "m3u8" matches neither label, so the
  // row falls back to 0 without writing that back; only the explicit choice of 1 below changes the
  // preference.
  EXPECT_EQ(model->streamFormatIndex(), 0);
  EXPECT_EQ(await(TokenStorage::getLiveStreamFormat()), std::optional<std::string>("m3u8"));
  model->chooseStreamFormat(1);
  ASSERT_TRUE(processEventsUntil([&] {
    return await(TokenStorage::getLiveStreamFormat()) == std::optional<std::string>("ts");
  }));
}

// The layout dropdown shows the stored mode, else the default of the mode
// the app runs in: the guide on TV, the list elsewhere.
TEST_F(LiveSettings, TheLayoutShowsTheStoredModeElseTheDefaultOfTheMode) {
  struct Case {
    bool tv;
    const char* stored;
    int index;
  };
  // The last two cases set a stored mode against the default: on TV "list" gives 1 although the
  // default there is 0, and elsewhere "grid" gives 2 although the default is 1.
  const std::vector<Case> cases = {
      {false, "", 1}, {true, "", 0}, {true, "list", 1}, {false, "grid", 2}};
  for (const Case& c : cases) {
    model.reset();
    if (container) await(container->dispose());
    await(TokenStorage::saveLiveDisplayMode(c.stored));
    open({}, c.tv);
    // The index is meaningful only once the stored mode has been read, so the test waits for the
    // provider the container holds.
    await(container->read(liveDisplayModeProvider.future()));
    EXPECT_EQ(model->displayModeIndex(), c.index) << c.tv << " '" << c.stored << "'";
  }
}

TEST_F(LiveSettings, TheCleaningDialogStoresOnlyTheTrimmedPieces) {
  // Splitting at the commas gives "FR:", a blank and " UK: ". Trimming empties the middle piece,
  // which is dropped, and leaves two.
  EXPECT_EQ(LiveSettingsModel::parseNameCleaningField("FR:, , UK: "),
            (std::vector<std::string>{"FR:", "UK:"}));
  EXPECT_TRUE(LiveSettingsModel::parseNameCleaningField(" , ,").empty());
  open();
  QSignalSpy ready(model.get(), &LiveSettingsModel::nameCleaningReady);
  ASSERT_TRUE(settled->wait(10000));  // the switch's first read
  model->saveNameCleaning("FR:, , UK: ", "| HD");
  // The spy counts from the model's creation: one signal for the switch's first read, the second
  // for this save.
  ASSERT_TRUE(processEventsUntil([&] { return settled->count() == 2; }));
  model->openNameCleaning();
  ASSERT_TRUE(processEventsUntil([&] { return ready.count() == 1; }));
  // The dialog's text is joined again from the stored pieces, so the blank entry typed above does
  // not come back.
  EXPECT_EQ(ready[0][0].toString(), "FR:, UK:");
  EXPECT_EQ(ready[0][1].toString(), "| HD");
  const LiveChannelNameRules rules = await(container->read(liveChannelNameRulesProvider.future()));
  EXPECT_EQ(rules.prefixes(), (std::vector<std::string>{"FR:", "UK:"}));

  model->openChannels();
  model->openGuideSetup();
  EXPECT_EQ(pushes, (std::vector<std::string>{
                        "/settings/live/channels",
                        "/settings/sources?setting=source-epg&sourceAction=edit-epg"}));
}

}  // namespace
}  // namespace ombrix::test
