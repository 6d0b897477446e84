/*
 * Supplies what the sync tests share: a loopback backend with default answers, and a fixture that
 * joins a temporary database, its repositories and an orchestrator. A test first points the
 * backend's credentials at a panel or playlist, then runs sync(), then inspects the database, the
 * progress events, the debug lines or the recorded requests. Server handlers read the credentials
 * and hidden categories while a test may change them, so those answers are guarded by a mutex.
 */
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/preferences/token_storage.h"
#include "core/sources/source_share_access.h"
#include "core/sync/sync_orchestrator.h"
#include "data/local/app_database.h"
#include "data/local/local_db_test_support.h"
#include "data/local/repositories/local_category_repository.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/repositories/local_source_sync_state_repository.h"
#include "fixtures/test_http_server.h"
#include "runtime/http/http_client.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/test_support.h"
#include "xtream_panel.h"

namespace ombrix::test {

// The backend routes a sync calls, answered by a loopback server: the
// source's credentials point at `panelUrl` (or a playlist for M3U).
class SyncBackend {
 public:
  // Registers the default answers. A test that needs something else registers the same method and
  // path again, and the tests rely on the later handler taking over.
  SyncBackend() {
    server.on("GET", "/api/profiles/p1/sources/*", [this](const RecordedRequest& r) {
      if (r.path.find("/credentials") == std::string::npos) return Reply::withStatus(404);
      while (hold && !server.stopping()) server.sleepFor(std::chrono::milliseconds(5));
      std::lock_guard lock(mutex);
      return Reply::json(credentials);
    });
    server.on("GET", "/api/profiles/p1/hidden-categories", [this](const RecordedRequest&) {
      std::lock_guard lock(mutex);
      return Reply::json(hidden, hiddenStatus);
    });
    // One pattern serves the push, the TMDB lookup and other posts below a source, so the path
    // decides. The defaults report nothing added and nothing resolved.
    server.on("POST", "/api/profiles/p1/sources/*", [this](const RecordedRequest& r) {
      if (r.path.find("/user_catalog/sync_v3") != std::string::npos) {
        return Reply::json({{"added", 0}, {"refreshed", 0}});
      }
      if (r.path.find("/tmdb-resolve") != std::string::npos)
        return Reply::json({{"resolved", nlohmann::json::array()}});
      return Reply::json(nlohmann::json::object());
    });
    http::HttpClientOptions options;
    // The base URL includes "/api", so paths given to the client start after it, while the routes
    // above and the recorded requests contain it.
    options.baseUrl = server.baseUrl() + "/api";
    client = std::make_unique<http::HttpClient>(options);
  }

  // Sets no source_type, which leaves the source to be treated as a panel.
  void xtream(const std::string& panelUrl, const std::string& user = "demo",
              const std::string& pass = "demo") {
    std::lock_guard lock(mutex);
    credentials = {{"xtream_host", panelUrl}, {"xtream_username", user}, {"xtream_password", pass}};
  }
  void m3u(const std::string& url) {
    std::lock_guard lock(mutex);
    credentials = {{"source_type", "m3u"}, {"url", url}};
  }
  // Returns the parsed bodies of the catalogue pushes recorded so far. It reads the server's
  // record at each call, so tests can poll it until a push has arrived.
  std::vector<nlohmann::json> pushes() const {
    std::vector<nlohmann::json> out;
    for (const auto& r : server.requests()) {
      if (r.path.find("/user_catalog/sync_v3") != std::string::npos)
        out.push_back(nlohmann::json::parse(r.body));
    }
    return out;
  }
  size_t credentialRequests() const {
    size_t n = 0;
    for (const auto& r : server.requests())
      if (r.path.find("/credentials") != std::string::npos) ++n;
    return n;
  }

  TestHttpServer server;
  std::unique_ptr<http::HttpClient> client;
  std::mutex mutex;
  nlohmann::json credentials = nlohmann::json::object();
  nlohmann::json hidden = {{"hidden", nlohmann::json::array()}};
  int hiddenStatus = 200;
  std::atomic<bool> hold{false};  // credentials requests wait while set
};

// A fresh database, an orchestrator over it, and the debug lines it printed.
class SyncFixture : public ::testing::Test {
 protected:
  // Token storage and share access are process-wide, so they are reset before anything is built;
  // otherwise a preference or an ended share from one test would reach the next.
  void SetUp() override {
    TokenStorage::resetForTesting();
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    SourceShareAccess::instance().reset();
    db = dbFixture.open();
    channels = std::make_unique<LocalChannelRepository>(*db);
    categories = std::make_unique<LocalCategoryRepository>(*db);
    states = std::make_unique<LocalSourceSyncStateRepository>(*db);
    orchestrator = makeOrchestrator();
  }
  void TearDown() override {
    // The orchestrator refers to the database and repositories, so it has to go before the
    // database is closed.
    orchestrator.reset();
    await(db->close());
    TokenStorage::resetForTesting();
  }

  // Builds an orchestrator over the fixture's own backend and database, with the few settings
  // tests vary. A clock passed in must outlive the result, because the settings keep a plain
  // pointer to it.
  std::unique_ptr<SyncOrchestrator> makeOrchestrator(
      Clock* clock = nullptr,
      int64_t m3uScratchMinimumRows = SyncOrchestratorSettings::kM3uScratchMinimumRows,
      std::chrono::milliseconds storeProgressInterval = std::chrono::milliseconds(250),
      std::optional<CatalogueSideBuild::Options> m3uSideBuild = {}) {
    SyncOrchestratorSettings settings;
    settings.clock = clock;
    settings.m3uScratchMinimumRows = m3uScratchMinimumRows;
    settings.storeProgressInterval = storeProgressInterval;
    if (m3uSideBuild) settings.m3uSideBuild = *m3uSideBuild;
    // The work folder lies inside the test's temporary directory, where tests can check that a run
    // has cleaned up after itself.
    settings.workspaceRoot = (dbFixture.dir.path() / "work").string();
    settings.debugPrint = [this](const std::string& line) {
      // Lines may be added while a test searches them, so the readers below take the same lock.
      std::lock_guard lock(linesMutex);
      lines.push_back(line);
    };
    return std::make_unique<SyncOrchestrator>(*backend.client, *db, *channels, *categories, *states,
                                              settings);
  }

  // Runs a full sync and collects its events.
  SyncResult sync(SyncRunOptions options = {}, const std::string& sourceId = "src") {
    auto sub = orchestrator->progress().listen(
        {[this](const SyncProgressEvent& e) { events.push_back(e); }, {}, {}});
    CancelToken token;
    return await(orchestrator->syncSourceTypes(sourceId, token, "p1", std::move(options)));
  }

  // Reads the first column of the first row, so the query must return at least one row, as a count
  // or a maximum does.
  int64_t scalar(const std::string& sql) { return await(db->select(sql))[0][0].asInt(); }
  bool printed(const std::string& part) {
    std::lock_guard lock(linesMutex);
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  size_t countPrinted(const std::string& part) {
    std::lock_guard lock(linesMutex);
    size_t n = 0;
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) ++n;
    return n;
  }

  // Members are destroyed in reverse order, so the temporary directory declared here outlasts the
  // database opened in it.
  LocalDbFixture dbFixture;
  SyncBackend backend;
  std::unique_ptr<AppDatabase> db;
  std::unique_ptr<LocalChannelRepository> channels;
  std::unique_ptr<LocalCategoryRepository> categories;
  std::unique_ptr<LocalSourceSyncStateRepository> states;
  std::unique_ptr<SyncOrchestrator> orchestrator;
  std::vector<SyncProgressEvent> events;
  std::mutex linesMutex;
  std::vector<std::string> lines;
};

}  // namespace ombrix::test
