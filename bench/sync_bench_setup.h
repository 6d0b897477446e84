#pragma once

// A sync of one source ("bench" of profile "p1") into a fresh database, for
// the sync benchmarks: a loopback backend answers the source's credentials,
// hidden categories and pushes; the orchestrator writes into a temporary
// folder. OMBRIX_BENCH_TRACE=1 prints the sync's own lines with their time;
// OMBRIX_BENCH_NO_MMAP and OMBRIX_BENCH_TEMP_FILE change the database's pragmas.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/preferences/token_storage.h"
#include "core/sync/sync_orchestrator.h"
#include "data/local/app_database.h"
#include "data/local/repositories/local_category_repository.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/repositories/local_source_sync_state_repository.h"
#include "fixtures/test_http_server.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/test_support.h"

namespace ombrix::bench {

struct SyncBenchSetup {
  test::TempDir dir;
  test::TestHttpServer backend;
  std::unique_ptr<http::HttpClient> client;
  std::unique_ptr<AppDatabase> db;
  std::unique_ptr<LocalChannelRepository> channels;
  std::unique_ptr<LocalCategoryRepository> categories;
  std::unique_ptr<LocalSourceSyncStateRepository> states;
  std::unique_ptr<SyncOrchestrator> orchestrator;
  // The last sync's own metric line ("SYNC_METRIC {...}"): its phases' times.
  nlohmann::json lastMetric;

  // `credentials`: the backend's answer for the source.
  // `adjust` (optional) changes the orchestrator's settings.
  explicit SyncBenchSetup(const nlohmann::json& credentials,
                          const std::function<void(SyncOrchestratorSettings&)>& adjust = {}) {
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    backend.json("/api/profiles/p1/sources/bench/credentials", credentials);
    backend.json("/api/profiles/p1/hidden-categories", {{"hidden", nlohmann::json::array()}});
    backend.on("POST", "/api/*", test::Reply::json({{"added", 0}, {"refreshed", 0}}));
    http::HttpClientOptions options;
    options.baseUrl = backend.baseUrl() + "/api";
    client = std::make_unique<http::HttpClient>(options);
    AppDatabaseOptions o;
    o.documentsDirectory = dir.path() / "data";
    o.temporaryDirectory = dir.path() / "tmp";
    if (qEnvironmentVariableIsSet("OMBRIX_BENCH_NO_MMAP")) o.pragmas.mmapBytes = 0;
    if (qEnvironmentVariableIsSet("OMBRIX_BENCH_TEMP_FILE")) o.pragmas.tempStoreInMemory = false;
    db = std::make_unique<AppDatabase>(o);
    channels = std::make_unique<LocalChannelRepository>(*db);
    categories = std::make_unique<LocalCategoryRepository>(*db);
    states = std::make_unique<LocalSourceSyncStateRepository>(*db);
    SyncOrchestratorSettings settings;
    settings.workspaceRoot = (dir.path() / "work").string();
    static const bool trace = qEnvironmentVariableIsSet("OMBRIX_BENCH_TRACE");
    settings.debugPrint = [this](const std::string& line) {
      constexpr std::string_view kMetric = "SYNC_METRIC ";
      if (line.rfind(kMetric, 0) == 0) {
        lastMetric = nlohmann::json::parse(line.substr(kMetric.size()), nullptr, false);
      }
      if (!trace) return;
      static const auto start = std::chrono::steady_clock::now();
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
      std::fprintf(stderr, "%7lld ms %s\n", static_cast<long long>(ms), line.c_str());
    };
    if (adjust) adjust(settings);
    orchestrator =
        std::make_unique<SyncOrchestrator>(*client, *db, *channels, *categories, *states, settings);
  }
  ~SyncBenchSetup() {
    orchestrator.reset();
    test::await(db->close());
  }
  SyncBenchSetup(const SyncBenchSetup&) = delete;
  SyncBenchSetup& operator=(const SyncBenchSetup&) = delete;

  SyncResult sync() {
    CancelToken token;
    return test::await(orchestrator->syncSource("bench", token, "p1"));
  }
  // Waits (up to 5 minutes) until the deferred work of earlier syncs ended.
  bool settle() {
    return test::processEventsUntil(
        [&] {
          auto& q = orchestrator->foregroundQueue();
          return q.running() == 0 && q.waiting() == 0;
        },
        std::chrono::minutes(5));
  }
};

// The process's peak resident memory so far, in MiB ("VmHWM").
inline double peakRssMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

// One of the kernel's memory counters of this process ("VmRSS:", "RssAnon:",
// "RssFile:" of /proc/self/status), in MiB; cheap enough to sample often.
inline double statusMiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(field.size())) / 1024.0;
  }
  return 0;
}

// The process's resident memory now, in MiB ("VmRSS").
inline double currentRssMiB() { return statusMiB("VmRSS:"); }

// Starts a new peak (Linux: the "5" of /proc/self/clear_refs), so that the
// next peakRssMiB covers only what follows.
inline void resetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace ombrix::bench
