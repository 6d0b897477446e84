// Full catalogue sync of a large generated Xtream panel (60k live channels,
// 200k films, 40k series) from the stand-in panel on loopback into an empty
// database, then the re-sync of the unchanged panel. Reports the wall time of
// each and the process's peak RSS. Targets: under 15 s, under 3 s, under 400 MB.
// The panel runs as a program of its own, as a real panel would: its generated
// catalogue is not counted in this process's memory. OMBRIX_BENCH_PANEL=
// "LIVE,MOVIES,SERIES" changes the sizes.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <memory>

#include "base/io/freed_memory.h"
#include "panel_process.h"
#include "sync_bench_setup.h"

namespace {

using namespace ombrix;

using bench::PanelProcess;

PanelProcess* gPanel = nullptr;

PanelProcess& panel() { return *gPanel; }

struct Setup : bench::SyncBenchSetup {
  Setup()
      : SyncBenchSetup(nlohmann::json::object({{"xtream_host", panel().baseUrl()},
                                               {"xtream_username", "demo"},
                                               {"xtream_password", "demo"}})) {}
};

using bench::peakRssMiB;

void BM_FullSyncIntoEmptyDatabase(benchmark::State& state) {
  int64_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto setup = std::make_unique<Setup>();
    bench::resetPeakRss();
    state.ResumeTiming();
    rows = setup->sync().items;
    state.PauseTiming();
    setup.reset();
    // The torn-down database's page caches stay resident in the allocator:
    // handed back, so that the re-sync benchmark after this one starts from
    // its own first sync, as a re-sync in a fresh process does.
    giveBackFreedMemory();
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
  // The process's peak so far is an earlier benchmark's (the full sync's when
  // both run): this benchmark's own starts here.
  bench::resetPeakRss();
  Setup setup;
  setup.sync();
  // The first sync's deferred TMDB work ends before the re-sync is timed.
  if (!setup.settle()) state.SkipWithError("the first sync's deferred work did not end");
  // The peak so far is the first sync's; the re-sync's own is measured from
  // here.
  const double beforeMiB = peakRssMiB();
  bench::resetPeakRss();
  int64_t rows = 0;
  for (auto _ : state) rows = setup.sync().items;
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["resync_peak_rss_MiB"] = peakRssMiB();
  state.counters["peak_rss_MiB"] = std::max(beforeMiB, peakRssMiB());
}
BENCHMARK(BM_UnchangedResync)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  const QStringList sizes = bench::panelSizes({"60000", "200000", "40000"});
  PanelProcess panelProcess(
      {"--live", sizes[0], "--movies", sizes[1], "--series", sizes[2], "--categories", "40"});
  gPanel = &panelProcess;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
