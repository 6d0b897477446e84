// Live HLS with the playback statistics panel open: a live channel of the
// stand-in panel (the demo environment's media, served by the panel program
// over loopback) plays in a player screen on libmpv while the panel refreshes
// every 700 ms. Targets: resident memory grows less than 10 MB after the
// first minute, and each refresh takes under 2 ms of UI-thread time. The
// baseline, in the same run, is the same channel played as long with the
// panel closed.
//
// It plays in real time: `--minutes=N` plays N minutes per run (default 20,
// so a full run takes 40 minutes); the growth is taken after the first
// minute, or after a fifth of a shorter run.
//
// UI-thread time per refresh = (the UI thread's CPU time with the panel open
// - the same without it) / the refreshes made; beside it, the largest UI
// CPU time of single refreshes started by hand every 10 s, counted from the
// call to the rows' arrival (an upper bound: other events of that window
// count too). The event loop sleeps between events, so idle time counts for
// nothing.
//
// Beside each growth the bench prints the engine's demuxer cache at both ends
// and the growth over the second half of the run. The cache's back buffer is
// bounded in bytes ("demuxer-max-back-bytes", 8 MiB for the adaptive live
// plan, counted with the engine's per-packet overhead). The demo feed (about
// 1 Mb/s) fills it in about a minute, as a real channel does sooner; the
// tests' quick media (about 130 kb/s in small packets) would take three to
// four minutes, so its growth after the first minute would be that filling,
// at about twice the bytes the engine counts, not the panel's or the
// player's own. The second half shows what playback still adds once full.
//
// `--trace` prints, every 30 s of each run, where the resident memory lives
// (by mapping, and the allocator's own count) beside the engine's demuxer
// cache, to tell the stream's buffers from the process's own growth.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <nlohmann/json.hpp>

#include "base/async/async.h"
#include "bench_support.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_screen_state.h"
#include "core/player/player_statistics.h"
#include "core/player/unified_player.h"
#include "memory_trace.h"
#include "panel_process.h"
#include "player_bench_support.h"

namespace {

using namespace ombrix;
using namespace ombrix::bench;

double uiThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

PanelProcess& statsPanel() {
  static std::filesystem::path media =
      makeDemoMedia("ombrix-bench-player-statistics", /*quick=*/false);
  static PanelProcess process(
      QStringList{"--live", "1", "--media", QString::fromStdString(media.string())});
  return process;
}

// The bytes the engine holds in its demuxer cache (packets ahead of and
// behind the playing position, with its own per-packet overhead), in MiB.
double engineCacheMiB(UnifiedPlayer& engine) {
  const std::optional<std::string> state = runToEnd(engine.getProperty("demuxer-cache-state"));
  if (!state) return 0;
  const nlohmann::json parsed = nlohmann::json::parse(*state, nullptr, false);
  if (!parsed.is_object() || !parsed.contains("total-bytes")) return 0;
  return parsed["total-bytes"].get<double>() / (1024.0 * 1024.0);
}

struct RunResult {
  double rssAfterWarmUp = 0;
  double rssAtHalf = 0;
  double rssAtEnd = 0;
  double cacheAfterWarmUp = 0;
  double cacheAtEnd = 0;
  double uiCpuMs = 0;  // from the warm-up sample to the end
  int refreshes = 0;   // started after the warm-up
  double largestSampledRefreshMs = 0;
  double largestSampledRefreshWallMs = 0;
};

// One trace line: the memory sample now, the engine's cache when it answers.
QCoro::Task<void> traceLine(std::shared_ptr<UnifiedPlayer> engine, qint64 elapsedMs,
                            MemorySample sample) {
  auto reading = engine->getProperty("demuxer-cache-state");
  std::optional<std::string> cache = co_await std::move(reading);
  std::printf("  %4llds %s; demuxer cache %s\n", static_cast<long long>(elapsedMs / 1000),
              describe(sample).c_str(), cache ? cache->c_str() : "-");
  std::fflush(stdout);
}

RunResult playLive(int seconds, int warmUp, bool statistics, bool trace) {
  PersistentPlayerPresentation presentation;
  PlayerScreenState* screen = nullptr;
  std::shared_ptr<UnifiedPlayer> engine;
  bool framed = false;
  QObject context;
  PlayerScreen inputs;
  inputs.isLive = true;
  Channel channel;
  channel.id = "live-1";
  channel.sourceId = "panel";
  channel.name = "Channel 1";
  channel.type = "live";
  channel.streamUrl = statsPanel().baseUrl() + "/live/demo/demo/1.m3u8";
  inputs.liveChannels = std::vector<Channel>{channel};
  inputs.streamUrl = channel.streamUrl;
  inputs.channelId = channel.id;
  inputs.title = channel.name;
  PlayerScreenServices s;
  s.presentation = &presentation;
  s.createPlayer = [&] {
    engine = std::shared_ptr<UnifiedPlayer>(headlessPlayer());
    QObject::connect(engine.get(), &UnifiedPlayer::positionChanged, &context,
                     [&](Duration) { framed = true; });
    return engine;
  };
  runToEnd(presentation.open([&]() -> std::unique_ptr<QObject> {
    auto made = std::make_unique<PlayerScreenState>(inputs, s);
    screen = made.get();
    made->start();
    return made;
  }));
  spinUntil([&] { return framed; });
  if (!framed) throw std::runtime_error("the live channel never played");

  RunResult r;
  bool counting = false;
  if (statistics) screen->statistics()->toggle();
  QElapsedTimer clock;
  clock.start();
  double cpuAtWarmUp = 0;
  qint64 nextSample = 10'000;
  qint64 nextTrace = 0;
  // The loop sleeps while nothing happens; this tick wakes it to check time.
  QTimer tick;
  tick.start(100);
  auto waitForEvents = [] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); };
  while (clock.elapsed() < static_cast<qint64>(seconds) * 1000) {
    waitForEvents();
    if (trace && clock.elapsed() >= nextTrace) {
      nextTrace += 30'000;
      detach(traceLine(engine, clock.elapsed(), sampleMemory()), "Trace");
    }
    if (!counting && clock.elapsed() >= static_cast<qint64>(warmUp) * 1000) {
      counting = true;
      r.rssAfterWarmUp = residentMiB();
      r.cacheAfterWarmUp = engineCacheMiB(*engine);
      cpuAtWarmUp = uiThreadCpuMs();
    }
    if (r.rssAtHalf == 0 && clock.elapsed() >= static_cast<qint64>(seconds) * 500)
      r.rssAtHalf = residentMiB();
    if (statistics && counting && clock.elapsed() >= nextSample) {
      nextSample = clock.elapsed() + 10'000;
      bool done = false;
      QElapsedTimer wall;
      wall.start();
      const double before = uiThreadCpuMs();
      auto refreshing = [](PlayerStatistics& stats, bool& flag) -> QCoro::Task<void> {
        co_await stats.refresh();
        flag = true;
      }(*screen->statistics(), done);
      while (!done) waitForEvents();
      r.largestSampledRefreshMs = std::max(r.largestSampledRefreshMs, uiThreadCpuMs() - before);
      r.largestSampledRefreshWallMs =
          std::max(r.largestSampledRefreshWallMs, static_cast<double>(wall.nsecsElapsed()) / 1e6);
      r.refreshes += 1;
    }
  }
  r.uiCpuMs = uiThreadCpuMs() - cpuAtWarmUp;
  // The panel's timer starts one refresh every 700 ms.
  if (statistics) {
    r.refreshes +=
        static_cast<int>((seconds - warmUp) * 1000 / PlayerStatistics::kRefreshInterval.count());
  }
  r.rssAtEnd = residentMiB();
  r.cacheAtEnd = engineCacheMiB(*engine);
  runToEnd(presentation.close());
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int minutes = 20;
  bool trace = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--minutes=", 0) == 0) minutes = std::max(1, std::atoi(arg.c_str() + 10));
    if (arg == "--trace") trace = true;
  }
  const int seconds = minutes * 60;
  const int warmUp = seconds >= 300 ? 60 : seconds / 5;
  std::printf("live HLS for %d min per run, growth after %d s\n", minutes, warmUp);
  // The baseline first: the measured run then finds the process warmed up.
  const RunResult closed = playLive(seconds, warmUp, false, trace);
  const RunResult open = playLive(seconds, warmUp, true, trace);
  auto growth = [](const char* what, const RunResult& r) {
    std::printf(
        "%s: RSS %.1f -> %.1f MiB (growth %.1f); meanwhile the engine's demuxer cache "
        "%.1f -> %.1f MiB; growth over the second half %.1f\n",
        what, r.rssAfterWarmUp, r.rssAtEnd, r.rssAtEnd - r.rssAfterWarmUp, r.cacheAfterWarmUp,
        r.cacheAtEnd, r.rssAtEnd - r.rssAtHalf);
  };
  const double perRefresh =
      open.refreshes > 0 ? (open.uiCpuMs - closed.uiCpuMs) / open.refreshes : 0;
  growth("statistics panel open (growth target < 10)", open);
  growth("baseline, panel closed", closed);
  std::printf("UI-thread CPU after warm-up: open %.0f ms, closed %.0f ms, %d refreshes\n",
              open.uiCpuMs, closed.uiCpuMs, open.refreshes);
  std::printf("UI-thread time per refresh: %.3f ms (target < 2)\n", perRefresh);
  std::printf("largest single refresh by hand: %.3f ms UI CPU (upper bound), %.1f ms wall\n",
              open.largestSampledRefreshMs, open.largestSampledRefreshWallMs);
  const bool pass = open.rssAtEnd - open.rssAfterWarmUp < 10 && perRefresh < 2;
  std::printf("%s\n", pass ? "PASS" : "FAIL");
  return pass ? 0 : 1;
}
