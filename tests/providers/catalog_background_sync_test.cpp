#include "providers/catalog_background_sync_cells.h"

#include <gtest/gtest.h>

#include <QThread>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "base/async/async.h"
#include "core/api/backend_client.h"
#include "core/preferences/token_storage.h"
#include "core/sources/source_share_access.h"
#include "core/startup/startup_cache.h"
#include "core/sync/catalog_background_sync.h"
#include "core/sync/catalog_background_sync_settings.h"
#include "data/local/local_db_test_support.h"
#include "data/local/repositories/local_catalogue_sync_runtime_repository.h"
#include "providers/api_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "runtime/platform/named_port_registry.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"
#include "support/xtream_panels.h"
#include "xtream_panel.h"

namespace ombrix::test {
namespace {

// The background task against the stand-in backend and panel, run on a
// worker thread of its own, as the platform's scheduler would.
class CatalogBackgroundSync : public ::testing::Test {
 protected:
  // The stores are replaced by in-memory ones before anything is read from them. The tokens are
  // kept aside and not saved, so a test starts signed out until it calls `signIn()`.
  void SetUp() override {
    TokenStorage::resetForTesting();
    StartupCache::resetForTesting();
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    SourceShareAccess::instance().reset();
    server = startStandinBackend(standinTestOptions("secret"));
    const RegisteredAccount account = registerAccount(server->baseUrl(), "bea@example.com");
    userId = account.userId;
    tokens = {account.accessToken, account.refreshToken};
    profileId = standin::insertProfile(server->db(), userId, {{"name", "Bea"}}, 1000);
    // Drops the requests of the registration, so that the log starts empty.
    server->clearCalls();
  }
  // The registered port refers to `uiWorker` and this fixture. Left in the process-wide registry,
  // it would let a later message reach destroyed objects.
  void TearDown() override {
    NamedPortRegistry::instance().removePort(kCatalogPublicationPortName);
    server->stop();
    StartupCache::resetForTesting();
    TokenStorage::resetForTesting();
  }

  void signIn() { await(TokenStorage::saveTokens(tokens.first, tokens.second)); }
  // The interval of one day makes a source that was never synced due at once.
  std::string xtreamSource(const tools::XtreamPanel& panel, const std::string& name) {
    return standin::insertSource(server->db(), userId,
                                 {{"name", name},
                                  {"xtream_host", panel.baseUrl()},
                                  {"xtream_username", "demo"},
                                  {"xtream_password", "demo"},
                                  {"auto_sync_every_days", 1}});
  }
  // The ids of the profile's sources in the backend's order.
  std::vector<std::string> listedSources() {
    // Uses the kept tokens directly, so it works before `signIn()`. Tests need this order to know
    // which source the task takes second.
    http::HttpClient client(http::HttpClientOptions{server->baseUrl()});
    http::HttpRequest request = http::HttpRequest::get("/profiles/" + profileId + "/sources");
    request.headers.set("Authorization", "Bearer " + tokens.first);
    const auto body = await(client.send(request)).json();
    std::vector<std::string> ids;
    for (const auto& s : body["sources"]) ids.push_back(s["id"].get<std::string>());
    return ids;
  }
  // Serves as the sign that the task took up a source: 0 means it was never started. The count
  // grows over several runs unless the calls are cleared.
  size_t credentialRequests(const std::string& sourceId) {
    return server->count("GET", "/profiles/" + profileId + "/sources/" + sourceId + "/credentials");
  }

  // Runs the task on a worker thread with its own event loop; the caller's
  // thread keeps serving its events (`whileRunning` is polled meanwhile).
  bool runTask(const std::function<void()>& whileRunning = {}) {
    // Starts at zero for each run, so a test reads whether this run built its container overrides
    // at all.
    overridesBuilt = 0;
    AppDatabaseOptions o;
    // The worker opens its own connection under the fixture's directory, so the test can read the
    // synced rows afterwards through `dbFixture`.
    o.documentsDirectory = dbFixture.dir.path() / "data";
    o.temporaryDirectory = dbFixture.dir.path() / "tmp";
    o.telemetry = &dbFixture.telemetry;
    const std::string baseUrl = server->baseUrl();
    CatalogBackgroundSyncEnvironment environment;
    environment.overrides = [this, o, baseUrl] {
      ++overridesBuilt;
      std::vector<state::ProviderOverride> overrides;
      overrides.push_back(appDatabaseProvider.overrideWith(
          [o](state::Ref& ref) { return openAppDatabase(ref, o); }));
      BackendClientOptions clientOptions;
      clientOptions.baseUrl = baseUrl;
      overrides.push_back(
          backendClientProvider.overrideWithValue(std::make_shared<BackendClient>(clientOptions)));
      return overrides;
    };
    environment.print = [this](const std::string& line) {
      // Lines are added on the worker thread and searched on the test thread, hence the lock here
      // and in `printed()`.
      std::lock_guard lock(linesMutex);
      lines.push_back(line);
    };

    QThread worker;
    // Has no parent, since a QObject with a parent cannot be moved to another thread. Living on
    // the worker, it makes the queued call run there, and it is deleted once the thread finishes.
    auto* context = new QObject;
    context->moveToThread(&worker);
    QObject::connect(&worker, &QThread::finished, context, &QObject::deleteLater);
    std::atomic<bool> done{false};
    std::atomic<bool> answer{false};
    worker.start();
    QMetaObject::invokeMethod(
        context,
        [&] {
          // The environment and flags are passed as parameters, not captured: a coroutine keeps
          // its parameters in its frame, while captures would die with the temporary lambda at the
          // first suspension.
          detach(
              [](CatalogBackgroundSyncEnvironment env, std::atomic<bool>& result,
                 std::atomic<bool>& finished) -> QCoro::Task<void> {
                auto running = runCatalogBackgroundSync(std::move(env));
                // Stored before `finished`, so whoever sees the end also sees the answer.
                result = co_await std::move(running);
                finished = true;
              }(environment, answer, done),
              "test_background_sync");
        },
        Qt::QueuedConnection);
    EXPECT_TRUE(processEventsUntil(
        [&] {
          if (whileRunning) whileRunning();
          return done.load();
        },
        std::chrono::seconds(60)));
    // A QThread must not be destroyed while it runs, so its loop is ended and joined first.
    worker.quit();
    worker.wait();
    return answer;
  }

  // Counts the empty messages the "UI worker" receives on the publication port.
  void listenForPublications() {
    // The callback is tied to `uiWorker`, which lives on the test thread, so messages are counted
    // once that thread processes its events.
    ASSERT_TRUE(NamedPortRegistry::instance().registerPort(kCatalogPublicationPortName, &uiWorker,
                                                           [this] { ++publications; }));
  }
  bool printed(const std::string& part) {
    std::lock_guard lock(linesMutex);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }

  LocalDbFixture dbFixture;
  std::unique_ptr<standin::StandinBackend> server;
  std::string userId, profileId;
  std::pair<std::string, std::string> tokens;
  std::atomic<int> overridesBuilt{0};
  std::mutex linesMutex;
  std::vector<std::string> lines;
  QObject uiWorker;
  int publications = 0;
};

// Both halves miss one condition: first the sign-in, then an enabled source. The task reports
// success each time, sends no request and does not even build its overrides.
TEST_F(CatalogBackgroundSync, SignedOutOrNothingRegisteredDoesNothing) {
  tools::XtreamPanel panel(tinyPanel());
  const std::string sourceId = xtreamSource(panel, "One");
  await(CatalogBackgroundSyncSettings::setEnabled(sourceId, profileId, true));
  server->clearCalls();
  EXPECT_TRUE(runTask());
  EXPECT_TRUE(server->calls().empty());
  EXPECT_EQ(overridesBuilt, 0);

  signIn();
  await(CatalogBackgroundSyncSettings::setEnabled(sourceId, profileId, false));
  EXPECT_TRUE(runTask());
  EXPECT_TRUE(server->calls().empty());
  EXPECT_EQ(overridesBuilt, 0);
}

// The request to stop travels through the database, which the UI side and the worker open
// separately. It takes effect between sources: the first has been synced, the third is never
// started, and the work done is still published once.
TEST_F(CatalogBackgroundSync, AForegroundRequestStopsItBeforeTheNextSource) {
  tools::XtreamPanel panel(tinyPanel());
  for (const char* name : {"One", "Two", "Three"}) {
    const std::string id = xtreamSource(panel, name);
    await(CatalogBackgroundSyncSettings::setEnabled(id, profileId, true));
  }
  const std::vector<std::string> order = listedSources();
  ASSERT_EQ(order.size(), 3u);
  // The second source's credentials answer late: the UI asks for the
  // foreground meanwhile.
  standin::Fault late;
  // Keeps the task busy with the second source for 1.5 s, which leaves the polling below time to
  // set the mark.
  late.delay = std::chrono::milliseconds(1500);
  late.times = 1;
  server->script("GET", "/profiles/" + profileId + "/sources/" + order[1] + "/credentials", late);
  signIn();
  listenForPublications();

  auto uiDatabase = dbFixture.open();
  LocalCatalogueSyncRuntimeRepository uiRuntime(*uiDatabase);
  bool marked = false;
  EXPECT_TRUE(runTask([&] {
    // Waits for the second source's credentials request, then marks once; setting `marked` first
    // makes later polls return early.
    if (marked || credentialRequests(order[1]) == 0) return;
    marked = true;
    await(uiRuntime.markForeground(userId, profileId));
  }));
  EXPECT_TRUE(marked);
  EXPECT_EQ(credentialRequests(order[0]), 1u);
  EXPECT_EQ(credentialRequests(order[2]), 0u);
  ASSERT_TRUE(processEventsUntil([&] { return publications == 1; }));
  EXPECT_EQ(overridesBuilt, 1);
  await(uiDatabase->close());
}

// All three sources are enabled on the device, yet one is synced: the second has no interval and
// the third exists in the device copy alone. The backend's list decides, not the copy.
TEST_F(CatalogBackgroundSync, OnlyTheBackendsDueSourcesAreSynced) {
  tools::XtreamPanel panel(tinyPanel());
  const std::string listed = xtreamSource(panel, "Listed");
  const std::string noInterval = standin::insertSource(
      server->db(), userId,
      {{"xtream_host", panel.baseUrl()}, {"xtream_username", "demo"}, {"xtream_password", "demo"}});
  // A source the device copy still holds, but the backend no longer lists.
  Source cachedOnly;
  cachedOnly.id = "8d3c0b0e-1c55-4b1e-9a55-9d1b0f8f0a11";
  cachedOnly.userId = userId;
  cachedOnly.name = "Gone";
  cachedOnly.isActive = true;
  cachedOnly.sourceType = SourceKind::xtream;
  cachedOnly.autoSyncEveryDays = 1;
  cachedOnly.createdAt = DateTime::utc(2026, 1, 1);
  // The copied entry is active and has an interval of one day, so it would count as due if the
  // task took its list from here.
  await(TokenStorage::sharedPrefs().set("sources_last_known_" + profileId,
                                        nlohmann::json::array({cachedOnly.toDeviceJson()}).dump()));
  for (const std::string& id : {listed, noInterval, cachedOnly.id})
    await(CatalogBackgroundSyncSettings::setEnabled(id, profileId, true));
  signIn();

  // Without a registered port (the application is closed) the publication
  // goes nowhere.
  EXPECT_TRUE(runTask());
  EXPECT_EQ(credentialRequests(listed), 1u);
  EXPECT_EQ(credentialRequests(noInterval), 0u);
  EXPECT_EQ(credentialRequests(cachedOnly.id), 0u);
  EXPECT_GT(
      dbFixture.scalar("SELECT count(*) FROM local_channels WHERE source_id = '" + listed + "'"),
      0);
  // Recorded as synced for the profile; a second run finds nothing due.
  EXPECT_NE(
      TokenStorage::sharedPrefs().get("profile_source_synced_pairs").value_or("").find(listed),
      std::string::npos);
  listenForPublications();
  EXPECT_TRUE(runTask());
  // Still 1 over both runs: the one-day interval has not passed since the first.
  EXPECT_EQ(credentialRequests(listed), 1u);
  // A marker queued after the run arrives after any message the run sent.
  bool markerSeen = false;
  QMetaObject::invokeMethod(
      &uiWorker, [&] { markerSeen = true; }, Qt::QueuedConnection);
  ASSERT_TRUE(processEventsUntil([&] { return markerSeen; }));
  EXPECT_EQ(publications, 0);
}

// One source's credentials and one profile's list fail. Each failure is printed with the id it
// belongs to, the remaining source is still synced and published, and the task reports success.
TEST_F(CatalogBackgroundSync, FailuresArePrintedAndTheTaskStillSucceeds) {
  tools::XtreamPanel panel(tinyPanel());
  const std::string broken = xtreamSource(panel, "Broken");
  const std::string fine = xtreamSource(panel, "Fine");
  const std::vector<std::string> order = listedSources();
  standin::Fault refused;
  refused.status = 500;
  refused.body = {{"error", "boom"}};
  server->script("GET", "/profiles/" + profileId + "/sources/" + broken + "/credentials", refused);
  for (const std::string& id : order)
    await(CatalogBackgroundSyncSettings::setEnabled(id, profileId, true));
  // A second profile whose source list cannot be read.
  await(CatalogBackgroundSyncSettings::setEnabled(fine, "b7e1c2d4-0000-4000-8000-000000000001",
                                                  true));
  signIn();
  listenForPublications();
  EXPECT_TRUE(runTask());
  EXPECT_TRUE(printed("[catalog-background-sync] " + broken + ": "));
  EXPECT_TRUE(printed("[catalog-background-sync] profile b7e1c2d4-0000-4000-8000-000000000001: "));
  // Counts requests under the first profile's path, so enabling the source for the second profile
  // does not affect it.
  EXPECT_EQ(credentialRequests(fine), 1u);
  ASSERT_TRUE(processEventsUntil([&] { return publications == 1; }));
}

}  // namespace
}  // namespace ombrix::test
