// M3U source sync of a large playlist (300,000 entries, about 64 MB) served
// on loopback by the stand-in panel in a process of its own: the full sync
// into an empty database, then the re-sync of the unchanged playlist. Reports
// the wall time, the time of each phase (download, parse, upsert, push) and
// the peak RSS of each run. Targets: full sync under 5 s, unchanged re-sync
// under 0.5 s, peak RSS under 400 MB. The full sync also runs through the
// scratch file's publication, the other road a first load may take.
// BM_M3uChangedResync re-syncs after every entry changed (each renamed and
// moved to another group, as a provider's re-labelled export): its time and
// peak RSS, with its own first sync's beside them (first_sync_ms,
// first_peak_rss_MiB) and those of each phase (<phase>_ms,
// <phase>_peak_rss_MiB, and first_<phase>_… for the first sync); target
// within 2x of the first sync.
//
// OMBRIX_BENCH_PLAYLIST=FILE syncs that playlist (e.g. the side-by-side
// harness's playlist.m3u); without it, a playlist of the same shape is
// generated into a temporary file.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "../tools/m3u_playlist_gen/playlist_generator.h"
#include "base/io/freed_memory.h"
#include "panel_process.h"
#include "support/test_support.h"
#include "sync_bench_setup.h"

namespace {

using namespace ombrix;
using bench::PanelProcess;

PanelProcess* gPanel = nullptr;
// The playlist the shared panel serves.
std::string gPlaylist;

struct Setup : bench::SyncBenchSetup {
  // `throughScratchFile`: a first load takes the scratch file's publication
  // instead of the sync's own road, the write by difference.
  explicit Setup(bool throughScratchFile = false)
      : SyncBenchSetup(nlohmann::json::object(
                           {{"source_type", "m3u"}, {"url", gPanel->baseUrl() + "/playlist.m3u"}}),
                       [throughScratchFile](SyncOrchestratorSettings& settings) {
                         if (throughScratchFile) settings.m3uScratchMinimumRows = 0;
                       }) {}
};

// Times the phases of one sync from its progress events; with `peaks`, also
// the peak RSS of each phase (the peak is reset as each phase begins).
class PhaseClock {
 public:
  explicit PhaseClock(SyncOrchestrator& orchestrator, bool peaks = false)
      : peaks_(peaks),
        subscription_(orchestrator.progress().listen(
            {[this](const SyncProgressEvent& e) { mark(e.phase); }, {}, {}})) {}

  // The milliseconds from each phase's first event to the next phase's, and
  // the peaks (`prefix` before their names).
  void report(benchmark::State& state, const std::string& prefix = "") {
    mark(SyncPhase::complete);
    for (size_t i = 0; i + 1 < order_.size(); ++i) {
      const auto ms =
          std::chrono::duration<double, std::milli>(order_[i + 1].second - order_[i].second)
              .count();
      const std::string name = prefix + std::string(toString(order_[i].first));
      state.counters[name + "_ms"] = ms;
      if (peaks_) state.counters[name + "_peak_rss_MiB"] = peakOf_[i];
    }
  }
  // The highest of the phases' peaks.
  double peak() const {
    double highest = 0;
    for (const double p : peakOf_) highest = std::max(highest, p);
    return highest;
  }

 private:
  void mark(SyncPhase phase) {
    if (!order_.empty() && order_.back().first == phase) return;
    for (const auto& [p, _] : order_)
      if (p == phase) return;
    if (peaks_ && !order_.empty()) {
      peakOf_.push_back(bench::peakRssMiB());
      bench::resetPeakRss();
    }
    order_.emplace_back(phase, std::chrono::steady_clock::now());
  }
  bool peaks_;
  std::vector<std::pair<SyncPhase, std::chrono::steady_clock::time_point>> order_;
  std::vector<double> peakOf_;  // the peak of order_[i], once the next phase began
  state::StreamSubscription subscription_;
};

// A first load of the playlist: the sync's own road (`scratch_file:0`), or
// through the scratch file's publication (`scratch_file:1`), the same run's
// figure of the other road.
void BM_M3uFullSyncIntoEmptyDatabase(benchmark::State& state) {
  int64_t rows = 0;
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto setup = std::make_unique<Setup>(state.range(0) == 1);
    auto phases = std::make_unique<PhaseClock>(*setup->orchestrator);
    bench::resetPeakRss();
    state.ResumeTiming();
    rows = setup->sync().items;
    state.PauseTiming();
    peak = bench::peakRssMiB();
    phases->report(state);
    // Its subscription ends before the engine whose stream it listens to.
    phases.reset();
    setup.reset();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["peak_rss_MiB"] = peak;
}
BENCHMARK(BM_M3uFullSyncIntoEmptyDatabase)
    ->ArgName("scratch_file")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_M3uUnchangedResync(benchmark::State& state) {
  Setup setup;
  setup.sync();
  if (!setup.settle()) state.SkipWithError("the first sync's deferred work did not end");
  int64_t rows = 0;
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    PhaseClock phases(*setup.orchestrator);
    bench::resetPeakRss();
    state.ResumeTiming();
    rows = setup.sync().items;
    state.PauseTiming();
    peak = bench::peakRssMiB();
    phases.report(state);
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["peak_rss_MiB"] = peak;
}
BENCHMARK(BM_M3uUnchangedResync)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A copy of `playlist` in which every entry changed: each display name gets
// a suffix and each group another name, so that every item is rewritten and
// every link moves to another category.
std::string changedCopyOf(const std::string& playlist, const std::filesystem::path& into) {
  std::ifstream in(playlist, std::ios::binary);
  std::ofstream out(into, std::ios::binary);
  const std::string group = "group-title=\"";
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("#EXTINF", 0) == 0) {
      if (const size_t at = line.find(group); at != std::string::npos) {
        line.insert(at + group.size(), "Moved | ");
      }
      if (const size_t comma = line.rfind(','); comma != std::string::npos) {
        const bool cr = !line.empty() && line.back() == '\r';
        line.insert(line.size() - (cr ? 1 : 0), " (2)");
      }
    }
    out << line << '\n';
  }
  return into.string();
}

void BM_M3uChangedResync(benchmark::State& state) {
  test::TempDir dir;
  const std::string changed = changedCopyOf(gPlaylist, dir / "changed.m3u");
  // A panel of its own: the shared one stays as the other benchmarks use it.
  auto serving =
      std::make_unique<PanelProcess>(QStringList{"--live", "1", "--movies", "0", "--series", "0",
                                                 "--playlist", QString::fromStdString(gPlaylist)});
  const std::string baseUrl = serving->baseUrl();
  bench::SyncBenchSetup setup(
      nlohmann::json::object({{"source_type", "m3u"}, {"url", baseUrl + "/playlist.m3u"}}));
  bench::resetPeakRss();
  const auto firstStart = std::chrono::steady_clock::now();
  {
    PhaseClock phases(*setup.orchestrator, true);
    setup.sync();
    state.counters["first_sync_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - firstStart)
            .count();
    phases.report(state, "first_");
    state.counters["first_peak_rss_MiB"] = phases.peak();
  }
  if (!setup.settle()) state.SkipWithError("the first sync's deferred work did not end");
  serving.reset();
  serving = std::make_unique<PanelProcess>(
      QStringList{"--live", "1", "--movies", "0", "--series", "0", "--playlist",
                  QString::fromStdString(changed), "--port",
                  QString::fromStdString(baseUrl.substr(baseUrl.rfind(':') + 1))});
  // What the first sync freed is handed back, as a re-sync in a fresh
  // process starts without it.
  giveBackFreedMemory();
  bench::resetPeakRss();
  int64_t rows = 0;
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    PhaseClock phases(*setup.orchestrator, true);
    state.ResumeTiming();
    rows = setup.sync().items;
    state.PauseTiming();
    phases.report(state);
    peak = phases.peak();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["peak_rss_MiB"] = peak;
}
BENCHMARK(BM_M3uChangedResync)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Appends to a file, for the generator.
struct FileSink {
  std::FILE* file;
  void append(const char* data, size_t size) { std::fwrite(data, 1, size, file); }
};

}  // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): a failing set-up ends the benchmark
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  std::string playlist = qEnvironmentVariable("OMBRIX_BENCH_PLAYLIST").toStdString();
  std::unique_ptr<test::TempDir> generated;
  if (playlist.empty()) {
    generated = std::make_unique<test::TempDir>();
    playlist = (generated->path() / "playlist.m3u").string();
    FileSink sink{std::fopen(playlist.c_str(), "wb")};
    if (!sink.file) return 1;
    bench_data::generatePlaylist(sink, 300000, 20240101ULL);
    std::fclose(sink.file);
  }
  gPlaylist = playlist;
  std::fprintf(stderr, "playlist: %s (%.1f MB)\n", playlist.c_str(),
               static_cast<double>(std::filesystem::file_size(playlist)) / 1e6);
  PanelProcess panelProcess({"--live", "1", "--movies", "0", "--series", "0", "--playlist",
                             QString::fromStdString(playlist)});
  gPanel = &panelProcess;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
