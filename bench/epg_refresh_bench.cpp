// End-to-end guide refresh of a large guide: a ≈ 1 GB XMLTV file (2,700
// channels × 14 days, ≈ 2.7M programmes) served over loopback HTTP, downloaded
// to disk, parsed by the worker, staged in the guide scratch database and
// published into a fresh database by the guide refresh service, as the
// application does. Reports the wall time, the time of each stage (from the
// service's console lines) and the process's peak RSS
// (VmHWM, reset before the refresh). The guide is generated once into
// $TMPDIR/ombrix-bench-epg (set OMBRIX_BENCH_EPG_CHANNELS to try smaller).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <QCoreApplication>
#include <QEventLoop>

#include "bench_support.h"
#include "bench_timing.h"
#include "core/epg/local_epg_refresh_service.h"
#include "data/local/app_database.h"
#include "data/local/repositories/local_epg_repository.h"
#include "data/local/repositories/local_epg_scratch_stage.h"
#include "fixtures/test_http_server.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "xmltv_guide_gen.h"

namespace {

using ombrix::bench::runToEnd;

using namespace ombrix;

double peakRssMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

void BM_EpgRefreshLargeGuide(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "ombrix-bench-epg";
  std::filesystem::create_directories(dir);
  const char* env = std::getenv("OMBRIX_BENCH_EPG_CHANNELS");
  const int channels = env ? std::atoi(env) : 2700;
  const auto guide = dir / ("guide-" + std::to_string(channels) + ".xml");
  const int64_t now = DateTime::systemNow().secondsSinceEpoch();
  const int64_t start = now - int64_t{10} * 86400 - now % 86400;
  if (!std::filesystem::exists(guide))
    bench::writeGuide(guide.string(), channels, 14, start, 10, 1);
  test::TestHttpServer server;
  server.file("/guide.xml", guide, "application/xml");

  int64_t programmes = 0;
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(dir / "run");
    AppDatabaseOptions o;
    o.documentsDirectory = dir / "run" / "data";
    AppDatabase db(o);
    LocalEpgRepository repo(db);
    http::HttpClient http;
    InMemoryKeyValueStore prefs;
    LocalEpgRefreshService::Dependencies deps{db, repo, http, prefs};
    const std::string url = server.url("/guide.xml");
    deps.epgUrlFor = [url](std::string) -> QCoro::Task<std::optional<std::string>> {
      co_return url;
    };
    deps.onEpgPreview =
        [](std::string, std::vector<LocalEpgProgramsRowPatch>) -> QCoro::Task<void> { co_return; };
    deps.onEpgRefresh = []() -> QCoro::Task<void> { co_return; };
    deps.workDirectory = (dir / "run" / "work").string();
    deps.scratch = LocalEpgScratchStage::factory();
    std::string complete;
    const auto began = std::chrono::steady_clock::now();
    deps.console = [&complete, began](const std::string& line) {
      const auto at = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - began)
                          .count();
      std::fprintf(stderr, "%8lld ms  %s\n", static_cast<long long>(at), line.c_str());
      if (line.find(": complete in ") != std::string::npos ||
          line.find("failed") != std::string::npos) {
        complete = line;
      }
    };
    LocalEpgRefreshService service(deps);
    runToEnd(db.select("SELECT 1"));
    std::ofstream("/proc/self/clear_refs") << "5";
    state.ResumeTiming();
    const auto outcome = runToEnd(service.refreshWithOutcome("bench", "p", nullptr, true));
    state.PauseTiming();
    peak = peakRssMiB();
    if (outcome != LocalEpgRefreshOutcome::refreshed) state.SkipWithError(complete.c_str());
    programmes = runToEnd(repo.countBySource("bench"));
    runToEnd(db.close());
    state.ResumeTiming();
  }
  state.counters["programmes"] = static_cast<double>(programmes);
  state.counters["xml_MB"] = static_cast<double>(std::filesystem::file_size(guide)) / 1e6;
  state.counters["peak_rss_MiB"] = peak;
}
BENCHMARK(BM_EpgRefreshLargeGuide)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
