// Full catalogue sync of a large generated Xtream panel (60k live channels,
// 200k films, 40k series) from the stand-in panel on loopback into an empty
// database, then the re-sync of the unchanged panel. Reports the wall time of
// each and the process's peak RSS. Targets: under 15 s, under 3 s, under 400 MB.
// The panel runs as a program of its own, as a real panel would: its generated
// catalogue is not counted in this process's memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QProcess>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "core/platform/in_memory_key_value_store.h"
#include "core/platform/in_memory_secure_storage.h"
#include "core/preferences/token_storage.h"
#include "core/sync/sync_orchestrator.h"
#include "data/local/app_database.h"
#include "data/local/repositories/local_category_repository.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/repositories/local_source_sync_state_repository.h"
#include "fixtures/test_http_server.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace ombrix;

// The stand-in panel program on a free loopback port, for the life of the
// benchmark.
class PanelProcess {
 public:
  PanelProcess() {
    process_.setProgram(QStringLiteral(OMBRIX_XTREAM_PANEL_PROGRAM));
    process_.setArguments({"--port", "0", "--live", "60000", "--movies", "200000", "--series",
                           "40000", "--categories", "40"});
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    if (!process_.waitForStarted(10000)) throw std::runtime_error("xtream-panel did not start");
    // "xtream-panel: http://127.0.0.1:PORT (user demo)"
    while (!process_.canReadLine()) {
      if (!process_.waitForReadyRead(60000)) throw std::runtime_error("xtream-panel is silent");
    }
    const QString line = QString::fromUtf8(process_.readLine()).trimmed();
    const auto start = line.indexOf("http://");
    baseUrl_ = line.mid(start, line.indexOf(' ', start) - start).toStdString();
  }
  ~PanelProcess() {
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished(5000);
  }
  const std::string& baseUrl() const { return baseUrl_; }

 private:
  QProcess process_;
  std::string baseUrl_;
};

PanelProcess* gPanel = nullptr;

PanelProcess& panel() { return *gPanel; }

struct Setup {
  test::TempDir dir;
  test::TestHttpServer backend;
  std::unique_ptr<http::HttpClient> client;
  std::unique_ptr<AppDatabase> db;
  std::unique_ptr<LocalChannelRepository> channels;
  std::unique_ptr<LocalCategoryRepository> categories;
  std::unique_ptr<LocalSourceSyncStateRepository> states;
  std::unique_ptr<SyncOrchestrator> orchestrator;

  Setup() {
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    backend.json("/api/profiles/p1/sources/bench/credentials", {{"xtream_host", panel().baseUrl()},
                                                                {"xtream_username", "demo"},
                                                                {"xtream_password", "demo"}});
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
    // OMBRIX_BENCH_TRACE=1 prints the sync's own lines with their time.
    static const bool trace = qEnvironmentVariableIsSet("OMBRIX_BENCH_TRACE");
    settings.debugPrint = [](const std::string& line) {
      if (!trace) return;
      static const auto start = std::chrono::steady_clock::now();
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
      std::fprintf(stderr, "%7lld ms %s\n", static_cast<long long>(ms), line.c_str());
    };
    orchestrator =
        std::make_unique<SyncOrchestrator>(*client, *db, *channels, *categories, *states, settings);
  }
  ~Setup() {
    orchestrator.reset();
    test::await(db->close());
  }
  SyncResult sync() {
    CancelToken token;
    return test::await(orchestrator->syncSource("bench", token, "p1"));
  }
};

double peakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_FullSyncIntoEmptyDatabase(benchmark::State& state) {
  int64_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto setup = std::make_unique<Setup>();
    state.ResumeTiming();
    rows = setup->sync().items;
    state.PauseTiming();
    setup.reset();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["peak_rss_MiB"] = peakRssMiB();
}
BENCHMARK(BM_FullSyncIntoEmptyDatabase)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_UnchangedResync(benchmark::State& state) {
  Setup setup;
  setup.sync();
  // The first sync's deferred TMDB work ends before the re-sync is timed.
  const bool settled = test::processEventsUntil(
      [&] {
        auto& q = setup.orchestrator->foregroundQueue();
        return q.running() == 0 && q.waiting() == 0;
      },
      std::chrono::minutes(5));
  if (!settled) state.SkipWithError("the first sync's deferred work did not end");
  int64_t rows = 0;
  for (auto _ : state) rows = setup.sync().items;
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["peak_rss_MiB"] = peakRssMiB();
}
BENCHMARK(BM_UnchangedResync)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  PanelProcess panelProcess;
  gPanel = &panelProcess;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
