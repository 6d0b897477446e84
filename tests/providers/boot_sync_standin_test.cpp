#include <gtest/gtest.h>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "core/api/backend_client.h"
#include "core/api/profile_sync_tracker.h"
#include "core/preferences/token_storage.h"
#include "core/sources/source_reconciliation.h"
#include "core/sources/source_share_access.h"
#include "core/startup/startup_cache.h"
#include "data/local/local_db_test_support.h"
#include "providers/api_cells.h"
#include "providers/boot_sync_cells.h"
#include "providers/first_setup_cells.h"
#include "providers/local_database_cells.h"
#include "providers/popular_cells.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"
#include "providers/source_reconciliation_cells.h"
#include "runtime/platform/app_lifecycle_tracker.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"
#include "xtream_panel.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

// A catalogue cell as a feature declares one: it joins the catalogue's
// refresh group by its options and is named in no list. It counts its builds.
int catalogueProbeBuilds = 0;
const auto catalogueProbeProvider = state::Provider<int>(
    [](state::Ref&) { return ++catalogueProbeBuilds; },
    state::ProviderOptions{}.named("catalogueProbeProvider").refreshedWith(catalogueRefreshGroup));

// The start-up sync with the application's services, against the stand-in
// backend (signed in) and the stand-in panel; each "start" is a new root
// container over the same database and preferences.
class BootSyncStandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    TokenStorage::resetForTesting();
    StartupCache::resetForTesting();
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    SourceShareAccess::instance().reset();
    server = startStandinBackend(backendOptions());
    const RegisteredAccount account = registerAccount(server->baseUrl(), "cleo@example.com");
    userId = account.userId;
    await(TokenStorage::saveTokens(account.accessToken, account.refreshToken));
    profileId = standin::insertProfile(server->db(), userId, {{"name", "Cleo"}}, 1000);
  }
  void TearDown() override {
    stopApp();
    server->stop();
    StartupCache::resetForTesting();
    TokenStorage::resetForTesting();
  }

  virtual standin::BackendOptions backendOptions() { return standinTestOptions("secret"); }

  void startApp(std::vector<state::ProviderOverride> extra = {}) {
    BackendClientOptions clientOptions;
    clientOptions.baseUrl = server->baseUrl();
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(test::appDatabaseIn(dbFixture.dir.path(), &dbFixture.telemetry));
    overrides.push_back(
        backendClientProvider.overrideWithValue(std::make_shared<BackendClient>(clientOptions)));
    const std::string profile = profileId;
    overrides.push_back(currentProfileProvider.overrideWith(
        [profile](state::Ref&) -> QCoro::Task<Profile> { co_return Profile{profile}; }));
    overrides.push_back(bootSyncServicesProvider.overrideWith([this](state::Ref& ref) {
      BootSyncServices s = defaultBootSyncServices(ref.container());
      s.clock = &clock;
      s.lifecycle = &tracker;
      s.registerPublicationPort = false;
      s.print = [this](const std::string& line) { lines.push_back(line); };
      s.signedInAccountId = [this] { return std::optional<std::string>(userId); };
      s.profilePreferencesSync = nullptr;
      s.hydrateSortMetadata = nullptr;
      return std::shared_ptr<const BootSyncServices>(
          std::make_shared<BootSyncServices>(std::move(s)));
    }));
    for (state::ProviderOverride& o : extra) overrides.push_back(std::move(o));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  }
  void stopApp() {
    if (!container) return;
    await(container->dispose());
    container.reset();
  }
  BootSyncStateNotifier& notifier() { return container->read(bootSyncStateProvider.notifier()); }
  int64_t scalar(const std::string& sql) {
    auto database = container->read(appDatabaseProvider);
    return await(database->select(sql))[0][0].asInt();
  }

  LocalDbFixture dbFixture;
  FakeClock clock{Clock::system().now()};  // the engine compares with real publication times
  AppLifecycleTracker tracker{AppLifecycleState::resumed};
  std::unique_ptr<standin::StandinBackend> server;
  std::unique_ptr<state::ProviderContainer> container;
  std::string userId;
  std::string profileId;
  std::vector<std::string> lines;
};

TEST_F(BootSyncStandIn, NeverSyncedSourceRunsInTheForegroundThenInTheBackground) {
  tools::XtreamPanelOptions panelOptions;
  panelOptions.liveCount = 6;
  panelOptions.movieCount = 4;
  panelOptions.seriesCount = 2;
  tools::XtreamPanel panel(panelOptions);
  const std::string sourceId = standin::insertSource(server->db(), userId,
                                                     {{"name", "Panel"},
                                                      {"xtream_host", panel.baseUrl()},
                                                      {"xtream_username", "demo"},
                                                      {"xtream_password", "demo"},
                                                      {"auto_sync_every_days", 1}});

  // First start after sign-in: never synced here, so a blocking gate.
  startApp();
  std::vector<BootSyncState> states;
  auto watching = container->listen(bootSyncStateProvider,
                                    [&](const BootSyncState& next) { states.push_back(next); });
  await(notifier().run());
  ASSERT_TRUE(std::holds_alternative<BootSyncDone>(container->read(bootSyncStateProvider)))
      << (lines.empty() ? "" : lines.back());
  ASSERT_FALSE(states.empty());
  ASSERT_TRUE(isBootSyncRunning(states.front()));
  EXPECT_FALSE(std::get<BootSyncRunning>(states.front()).background);
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels WHERE source_id = '" + sourceId + "'"),
            6 + 4 + 2);
  EXPECT_EQ(await(getSyncedSourceIdsForProfile(profileId)), std::set<std::string>{sourceId});
  watching = {};
  stopApp();

  // The next start, a day later: synced here, switched on for background
  // sync and due by its interval: a background gate, done 3 s after it ends.
  clock.advance(25h);
  startApp();
  states.clear();
  watching = container->listen(bootSyncStateProvider,
                               [&](const BootSyncState& next) { states.push_back(next); });
  await(notifier().run());
  ASSERT_TRUE(
      std::holds_alternative<BootSyncBackgroundDone>(container->read(bootSyncStateProvider)))
      << (lines.empty() ? "" : lines.back());
  const BootSyncState ended = container->read(bootSyncStateProvider);
  const auto& results = std::get<BootSyncBackgroundDone>(ended);
  ASSERT_EQ(results.results.size(), 1u);
  EXPECT_EQ(results.results[0].outcome, BootSyncOutcome::success);
  ASSERT_TRUE(isBootSyncRunning(states.front()));
  EXPECT_TRUE(std::get<BootSyncRunning>(states.front()).background);
  clock.advance(3s);
  EXPECT_TRUE(std::holds_alternative<BootSyncDone>(container->read(bootSyncStateProvider)));
  watching = {};
}

// Every change of the catalogue under the views rebuilds a cell of the
// catalogue group: the full refresh after a foreground gate, the publication
// after a background gate, a push-only start of another profile and the
// purge of a source the account no longer has.
TEST_F(BootSyncStandIn, ACatalogueCellIsRefreshedByItsDeclarationAlone) {
  tools::XtreamPanelOptions panelOptions;
  panelOptions.liveCount = 3;
  panelOptions.movieCount = 2;
  panelOptions.seriesCount = 1;
  tools::XtreamPanel panel(panelOptions);
  const std::string sourceId = standin::insertSource(server->db(), userId,
                                                     {{"name", "Panel"},
                                                      {"xtream_host", panel.baseUrl()},
                                                      {"xtream_username", "demo"},
                                                      {"xtream_password", "demo"},
                                                      {"auto_sync_every_days", 1}});
  // Listened, as a view would: each refresh rebuilds it at once.
  const auto startWithProbe = [&] {
    startApp();
    catalogueProbeBuilds = 0;
    return container->listen(
        catalogueProbeProvider, [](int) {}, true);
  };

  auto probe = startWithProbe();
  await(notifier().run());
  ASSERT_TRUE(std::holds_alternative<BootSyncDone>(container->read(bootSyncStateProvider)))
      << (lines.empty() ? "" : lines.back());
  EXPECT_EQ(catalogueProbeBuilds, 2) << "the foreground gate's full refresh";
  probe = {};
  stopApp();

  clock.advance(25h);
  probe = startWithProbe();
  await(notifier().run());
  ASSERT_TRUE(
      std::holds_alternative<BootSyncBackgroundDone>(container->read(bootSyncStateProvider)));
  EXPECT_EQ(catalogueProbeBuilds, 2) << "the background gate's publication";
  probe = {};
  stopApp();

  // Another profile on this device: the source is synced here but not for
  // it, and not due by its (now weekly) interval, so its start only pushes
  // the user catalogue.
  server->db().run("UPDATE sources SET auto_sync_every_days = 7 WHERE id = ?", {sourceId});
  profileId = standin::insertProfile(server->db(), userId, {{"name", "Dora"}}, 1000);
  probe = startWithProbe();
  await(notifier().run());
  EXPECT_TRUE(std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
                return line.starts_with("boot_sync: push-only OK for");
              }) != lines.end());
  EXPECT_EQ(catalogueProbeBuilds, 2) << "the push-only start";

  // The account drops the source: its local rows are an orphan's.
  server->db().run("DELETE FROM sources WHERE id = ?", {sourceId});
  await(container->read(sourceReconciliationProvider)->reconcile({}));
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels WHERE source_id = '" + sourceId + "'"), 0);
  EXPECT_EQ(catalogueProbeBuilds, 3) << "the orphan purge";
  probe = {};
}

// The demo panel, with its films and series in the backend's title table.
class BootSyncDemoImport : public BootSyncStandIn {
 protected:
  standin::BackendOptions backendOptions() override {
    standin::BackendOptions options = BootSyncStandIn::backendOptions();
    options.titles.panels.push_back(tools::kDemoPanelSizes);
    return options;
  }
};

// A new profile's first import: when the gate ends and the home shows, both
// popular lists are already being loaded (the test reads neither before),
// and they fill with the panel's titles.
TEST_F(BootSyncDemoImport, BothPopularListsLoadBeforeTheHomeShows) {
  tools::XtreamPanel panel(tools::XtreamPanelOptions::demo());
  const std::string sourceId = standin::insertSource(server->db(), userId,
                                                     {{"name", "Demo"},
                                                      {"xtream_host", panel.baseUrl()},
                                                      {"xtream_username", "demo"},
                                                      {"xtream_password", "demo"}});
  const std::optional<FirstSetup> setup =
      FirstSetup{.ownerId = userId, .profileId = profileId, .importPending = true};
  startApp({firstSetupImportProvider.overrideWithValue(setup),
            currentFirstSetupProvider.overrideWithValue(setup)});
  // As the profile wizard starts it.
  await(notifier().startFirstImport(profileId, sourceId));
  ASSERT_TRUE(std::holds_alternative<BootSyncDone>(container->read(bootSyncStateProvider)))
      << (lines.empty() ? "" : lines.back());

  const std::string popular = "/profiles/" + profileId + "/popular_v3";
  EXPECT_TRUE(processEventsUntil([&] { return server->count("GET", popular) >= 2; }));
  const auto filled = [&](const auto& cell) {
    const auto& titles = container->read(cell);
    const auto& value = titles.valueOrNull();
    return value && !value->items.empty();
  };
  EXPECT_TRUE(processEventsUntil(
      [&] { return filled(popularMoviesProvider) && filled(popularSeriesProvider); }));
}

}  // namespace
}  // namespace ombrix::test
