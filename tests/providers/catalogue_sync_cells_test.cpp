#include "providers/catalogue_sync_cells.h"

#include <gtest/gtest.h>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "base/async/shared_completion.h"
#include "core/api/backend_client.h"
#include "core/preferences/token_storage.h"
#include "core/sources/source_share_access.h"
#include "data/local/local_db_test_support.h"
#include "providers/local_database_cells.h"
#include "providers/source_actions_cells.h"
#include "providers/stand_in_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"
#include "xtream_panel.h"

namespace ombrix::test {
namespace {

// The id the profile override returns. It shows up again in the stored lease and in the path of
// the credentials request.
constexpr const char* kProfile = "0f8fad5b-d9cb-469f-a165-70867728950e";

// The sync cells of one root container, against the stand-in backend (signed
// in) and the stand-in panel.
class CatalogueSyncCells : public ::testing::Test {
 protected:
  // The order matters: token storage needs its in-memory stores before tokens are saved, and the
  // server must be running before its address goes into the client options and the account is
  // registered.
  void SetUp() override {
    TokenStorage::resetForTesting();
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    // This is a process-wide instance, so it is reset to keep one test's state from reaching the
    // next.
    SourceShareAccess::instance().reset();
    server = test::startStandinBackend(test::standinTestOptions("secret"));
    const test::RegisteredAccount account =
        test::registerAccount(server->baseUrl(), "ada@example.com");
    userId = account.userId;
    await(TokenStorage::saveTokens(account.accessToken, account.refreshToken));

    BackendClientOptions clientOptions;
    clientOptions.baseUrl = server->baseUrl();
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(test::appDatabaseIn(dbFixture.dir.path(), &dbFixture.telemetry));
    overrides.push_back(
        backendClientProvider.overrideWithValue(std::make_shared<BackendClient>(clientOptions)));
    // The profile is known once `ready()` opens the gate.
    auto gate = profileGate;
    // The gate is captured as a shared pointer copy, so it lives as long as the override that
    // waits on it. Until it is completed the profile stays loading, and with it the source
    // actions.
    overrides.push_back(
        currentProfileProvider.overrideWith([gate](state::Ref&) -> QCoro::Task<Profile> {
          co_await gate->wait();
          co_return Profile{kProfile};
        }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  }
  // The container goes first, while the server still answers, so that disposal doesn't meet a
  // stopped backend. Controllers made inside a test hold a reference to the container and are
  // already destroyed when this runs.
  void TearDown() override {
    await(container->dispose());
    container.reset();
    server->stop();
    TokenStorage::resetForTesting();
  }

  // Opens the gate, then waits for the source actions, so a start right after this call finds them
  // ready.
  void ready() {
    profileGate->complete();
    await(container->read(sourceActionsProvider.future()));
  }

  // Carries just the id, the active flag and the kind. The panel address and login are in the
  // backend row made by xtreamSource, whose returned id belongs here.
  Source sourceFor(const std::string& id) {
    Source s;
    s.id = id;
    s.isActive = true;
    s.sourceType = SourceKind::xtream;
    return s;
  }
  std::string xtreamSource(const tools::XtreamPanel& panel) {
    return standin::insertSource(server->db(), userId,
                                 {{"xtream_host", panel.baseUrl()},
                                  {"xtream_username", "demo"},
                                  {"xtream_password", "demo"}});
  }
  // Reads the first column of the first row, so the query must return at least one row, as a count
  // does even on an empty table.
  int64_t scalar(const std::string& sql) {
    auto database = container->read(appDatabaseProvider);
    return await(database->select(sql))[0][0].asInt();
  }
  // Follows the active progress of `sourceId` until its entry has gone.
  std::vector<SyncProgress> mirrored(const std::string& sourceId,
                                     const std::function<void()>& start) {
    // The listener is attached before start() runs, because the earliest phase could otherwise
    // pass unseen. Updates in which the source has no entry add nothing to the list.
    std::vector<SyncProgress> seen;
    auto sub = container->listen(activeSyncProgressProvider,
                                 [&](const std::map<std::string, SyncProgress>& now) {
                                   auto it = now.find(sourceId);
                                   if (it != now.end()) seen.push_back(it->second);
                                 });
    start();
    EXPECT_TRUE(processEventsUntil(
        [&] {
          // Both conditions are needed: the last progress seen must be a final one, and the entry
          // must have been taken out of the map afterwards. Callers may then check that the map is
          // empty.
          return !seen.empty() && seen.back().isTerminal() &&
                 container->read(activeSyncProgressProvider).count(sourceId) == 0;
        },
        std::chrono::seconds(30)));
    return seen;
  }

  LocalDbFixture dbFixture;
  std::shared_ptr<SharedCompletion> profileGate = std::make_shared<SharedCompletion>();
  std::unique_ptr<standin::StandinBackend> server;
  std::unique_ptr<state::ProviderContainer> container;
  std::string userId;
  std::vector<std::string> lines;
};

TEST_F(CatalogueSyncCells, ControllerMirrorsASyncUntilItEnds) {
  tools::XtreamPanelOptions o;
  o.liveCount = 12;
  o.movieCount = 12;
  o.seriesCount = 4;
  tools::XtreamPanel panel(o);
  const std::string sourceId = xtreamSource(panel);
  SourceSyncController controller(*container, [&](const std::string& l) { lines.push_back(l); });

  // Before the source actions are ready: only the debug line.
  await(controller.start(sourceFor(sourceId)));
  // The start is refused at once with this line, and the zero request count shows that the backend
  // wasn't asked.
  EXPECT_EQ(lines, std::vector<std::string>{
                       "[SourceSyncController] start: sourceActionsProvider not ready"});
  EXPECT_EQ(server->count("GET", "/users/me/sources"), 0u);
  ready();

  std::vector<SyncProgressEvent> events;
  // A second listener on the raw event stream. Loading and error states carry no value and are
  // skipped.
  auto progress = container->listen(syncProgressStreamProvider,
                                    [&](const state::AsyncValue<SyncProgressEvent>& v) {
                                      if (v.hasValue()) events.push_back(*v.valueOrNull());
                                    });
  auto seen = mirrored(sourceId, [&] { await(controller.start(sourceFor(sourceId))); });

  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().phase, "connecting");
  EXPECT_EQ(seen.back().phase, "done");
  // Live channels, films and series share one table: 12 + 12 + 4 = 28 rows.
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels"), 28);
  EXPECT_FALSE(events.empty());
  // The coordinator checked the source with the backend, under the lease of
  // the signed-in account, and finished it as published.
  EXPECT_EQ(server->count("GET", "/users/me/sources"), 1u);
  auto database = container->read(appDatabaseProvider);
  auto lease = await(
      database->select("SELECT value FROM local_app_meta WHERE key = 'catalogue_sync_runtime'"));
  ASSERT_EQ(lease.size(), 1u);
  // The lease is stored as JSON text in a single metadata row, so it is parsed before its fields
  // are compared.
  const auto stored = nlohmann::json::parse(lease[0][0].asText());
  EXPECT_EQ(stored["accountId"], userId);
  EXPECT_EQ(stored["profileId"], kProfile);
  EXPECT_EQ(stored["finished"], true);
  EXPECT_EQ(stored["published"], true);
}

// The backend refuses the source, and the failure must reach the progress entry with its HTTP
// status and body intact before the entry is cleared.
TEST_F(CatalogueSyncCells, RefusedSourceClearsItsEntryWithTheBackendsAnswer) {
  tools::XtreamPanel panel;
  const std::string inactive = xtreamSource(panel);
  // Marks the source inactive on the backend only. The Source passed to the controller still says
  // active, so the refusal has to come from the backend's answer.
  server->db().run("INSERT INTO inactive_sources (source_id) VALUES (?)", {inactive});
  SourceSyncController controller(*container, [&](const std::string& l) { lines.push_back(l); });
  ready();

  auto seen = mirrored(inactive, [&] { await(controller.start(sourceFor(inactive))); });

  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().phase, "error");
  ASSERT_TRUE(seen.back().error);
  // The error is held as an exception pointer, so it is rethrown to reach its type. Anything but
  // an HttpException escapes the handler and fails the test.
  try {
    std::rethrow_exception(seen.back().error);
  } catch (const http::HttpException& e) {
    EXPECT_EQ(e.status(), 403);
    EXPECT_EQ(e.response()->json()["error"], "source is inactive or unavailable");
  }
  EXPECT_TRUE(container->read(activeSyncProgressProvider).empty());
  // Refused before anything was fetched from the panel or stored.
  EXPECT_EQ(server->count("GET", "/profiles/" + std::string(kProfile) + "/sources/" + inactive +
                                     "/credentials"),
            0u);
  EXPECT_EQ(scalar("SELECT count(*) FROM local_source_sync_states"), 0);
}

// The panel is stalled on its live categories, which holds the sync midway and leaves a running
// entry to dispose under.
TEST_F(CatalogueSyncCells, DisposingTheControllerStopsFollowing) {
  tools::XtreamPanel panel;
  panel.stall("get_live_categories");
  const std::string sourceId = xtreamSource(panel);
  ready();
  auto controller = container->read(sourceSyncControllerProvider);
  await(controller->start(sourceFor(sourceId)));
  // Disposing before the run is under way would prove nothing, so the test first waits for the
  // entry to appear.
  ASSERT_TRUE(processEventsUntil(
      [&] { return container->read(activeSyncProgressProvider).count(sourceId) == 1; }));
  ASSERT_EQ(container->read(activeSyncProgressProvider).count(sourceId), 1u);

  controller->dispose();
  // The run, left by its only follower, stops.
  auto coordinator = container->read(syncCoordinatorProvider);
  // Zero permits means the stopped run has given its place back, so a later sync isn't held up by
  // it.
  EXPECT_TRUE(processEventsUntil([&] { return coordinator->permitsInUse() == 0; }));
}

// Repeated reads must return the same objects, since publishers and readers only meet if they
// share one registry.
TEST_F(CatalogueSyncCells, OneRegistryAndOneCoordinatorPerContainer) {
  auto registry = container->read(cataloguePublicationRegistryProvider);
  EXPECT_EQ(registry->generation(), 0);
  EXPECT_EQ(container->read(cataloguePublicationRegistryProvider), registry);
  EXPECT_EQ(container->read(syncCoordinatorProvider), container->read(syncCoordinatorProvider));

  // A reader that loads while a publication happens catches up once.
  int reloads = 0;
  // The generation is noted before the load, and the publication then raises it. The reader
  // registers too late to be called for that publication, so only the difference between the two
  // numbers tells it to reload.
  const int64_t noted = registry->generation();
  await(registry->publish());  // lands during the reader's load
  CataloguePublicationRegistry::Reload reload = [&]() -> QCoro::Task<void> {
    ++reloads;
    co_return;
  };
  // The counter's address serves as the registration key, and the same address must be given to
  // unregister.
  registry->registerCallback(&reloads, reload);
  if (registry->generation() != noted) registry->checkAfterLoading(reload);
  ASSERT_TRUE(processEventsUntil([&] { return reloads == 1; }));
  EXPECT_EQ(reloads, 1);
  // The callback refers to locals of this test while the registry belongs to the container, so it
  // has to be removed before they go out of scope.
  registry->unregister(&reloads);
}

}  // namespace
}  // namespace ombrix::test
