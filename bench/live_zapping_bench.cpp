// Zapping through live channels of the stand-in panel (the quick demo
// media, served over loopback by the panel program) in a player screen on
// libmpv. Targets: from a channel-down key to the first decoded frame of the
// next channel, the 250 ms wait for further presses included, median under
// 700 ms and 95th percentile under 1 s; a switch started at once (as the
// channel list starts it) under 450 ms median; after 200 switches the
// resident memory within 20 MB of its value after the first 10. The
// baseline, in the same run, is libmpv opening one channel's address alone
// up to its first frame.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <fstream>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include "bench_support.h"
#include "bench_timing.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_input.h"
#include "core/player/player_live_recovery.h"
#include "core/player/player_live_zapping.h"
#include "core/player/player_screen_state.h"
#include "core/player/unified_player.h"
#include "panel_process.h"
#include "player_bench_support.h"

namespace {

using namespace ombrix;
using namespace ombrix::bench;

constexpr int kChannels = 4;

// The panel program with the quick demo media, made once.
PanelProcess& panel() {
  static std::filesystem::path media = makeQuickDemoMedia("ombrix-bench-live-zapping");
  static PanelProcess process(QStringList{"--live", QString::number(kChannels), "--media",
                                          QString::fromStdString(media.string())});
  return process;
}

std::string liveUrl(int id) {
  return panel().baseUrl() + "/live/demo/demo/" + std::to_string(id) + ".ts";
}

// A live screen over the panel's channels, playing the first.
struct Zapper {
  PersistentPlayerPresentation presentation;
  PlayerScreenState* screen = nullptr;
  std::shared_ptr<UnifiedPlayer> engine;
  uint64_t armedGeneration = 0;
  bool started = false;  // the engine began loading the armed channel
  bool framed = false;
  QObject context;

  Zapper() {
    PlayerScreen inputs;
    inputs.isLive = true;
    std::vector<Channel> list;
    for (int i = 1; i <= kChannels; ++i) {
      Channel c;
      c.id = "live-" + std::to_string(i);
      c.sourceId = "panel";
      c.name = "Channel " + std::to_string(i);
      c.type = "live";
      c.streamUrl = liveUrl(i);
      list.push_back(std::move(c));
    }
    inputs.liveChannels = list;
    inputs.streamUrl = list[0].streamUrl;
    inputs.channelId = list[0].id;
    inputs.title = list[0].name;
    PlayerScreenServices s;
    s.presentation = &presentation;
    s.createPlayer = [this] {
      engine = std::shared_ptr<UnifiedPlayer>(headlessPlayer());
      // The engine's load of a new address begins with buffering; positions
      // after that are the new channel's frames.
      QObject::connect(engine.get(), &UnifiedPlayer::bufferingChanged, &context, [this](bool on) {
        if (on && screen && screen->openGeneration() >= armedGeneration) started = true;
      });
      QObject::connect(engine.get(), &UnifiedPlayer::positionChanged, &context, [this](Duration) {
        if (started) framed = true;
      });
      return engine;
    };
    runToEnd(presentation.open([this, inputs, s]() -> std::unique_ptr<QObject> {
      auto made = std::make_unique<PlayerScreenState>(inputs, s);
      screen = made.get();
      made->start();
      return made;
    }));
    armedGeneration = 1;
    started = true;
    spinUntil([&] { return framed; });
    if (!framed) throw std::runtime_error("the first channel never played");
  }
  ~Zapper() {
    try {
      runToEnd(presentation.close());
    } catch (...) {  // closing at the end of a run: nothing left to report
    }
  }

  // One switch to the next channel; the time to its first frame in ms.
  double zap(bool debounced) {
    spinUntil([&] { return !screen->liveZapping()->switchInFlight(); });
    framed = false;
    started = false;
    armedGeneration = screen->openGeneration() + 1;
    QElapsedTimer clock;
    clock.start();
    if (debounced) {
      screen->input()->handleKeyPress(Qt::Key_Down, false);
    } else {
      const size_t next = (screen->liveChannelIndex() + 1) % kChannels;
      screen->liveZapping()->switchToChannelNow(next);
    }
    spinUntil([&] { return framed; });
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    return framed ? ms : -1;
  }
};

void reportPercentiles(benchmark::State& state, std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  if (samples.empty()) return;
  state.counters["median_ms"] = samples[samples.size() / 2];
  state.counters["p95_ms"] = samples[std::min(samples.size() - 1, samples.size() * 95 / 100)];
}

void zapRun(benchmark::State& state, bool debounced) {
  Zapper zapper;
  std::vector<double> samples;
  for (auto _ : state) {
    const double ms = zapper.zap(debounced);
    if (ms < 0) {
      state.SkipWithError("a channel never played");
      break;
    }
    samples.push_back(ms);
    state.SetIterationTime(ms / 1000.0);
  }
  reportPercentiles(state, samples);
}

void BM_ChannelDownKeyToFirstFrame(benchmark::State& state) { zapRun(state, true); }
BENCHMARK(BM_ChannelDownKeyToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(40);

void BM_ImmediateSwitchToFirstFrame(benchmark::State& state) { zapRun(state, false); }
BENCHMARK(BM_ImmediateSwitchToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(40);

void BM_ResidentMemoryOver200Switches(benchmark::State& state) {
  for (auto _ : state) {
    Zapper zapper;
    double after10 = 0;
    for (int i = 1; i <= 200; ++i) {
      if (zapper.zap(false) < 0) {
        state.SkipWithError("a channel never played");
        return;
      }
      if (i == 10) after10 = residentMiB();
    }
    state.counters["rss_after_10_mib"] = after10;
    state.counters["rss_after_200_mib"] = residentMiB();
    state.counters["rss_growth_mib"] = residentMiB() - after10;
  }
}
BENCHMARK(BM_ResidentMemoryOver200Switches)->Unit(benchmark::kSecond)->Iterations(1);

// Baseline: one libmpv engine loading the next channel's address, to its
// first frame (what a switch costs the engine itself).
void BM_EngineReopenLiveToFirstFrameBaseline(benchmark::State& state) {
  auto player = headlessPlayer();
  bool started = false;
  bool framed = false;
  QObject context;
  QObject::connect(player.get(), &UnifiedPlayer::bufferingChanged, &context,
                   [&](bool on) { started = started || on; });
  QObject::connect(player.get(), &UnifiedPlayer::positionChanged, &context,
                   [&](Duration) { framed = framed || started; });
  runToEnd(player->open(liveUrl(1), StreamHeaders{}));
  started = true;
  spinUntil([&] { return framed; });
  std::vector<double> samples;
  int channel = 1;
  for (auto _ : state) {
    started = false;
    framed = false;
    QElapsedTimer clock;
    clock.start();
    runToEnd(player->open(liveUrl(channel++ % kChannels + 1), StreamHeaders{}));
    spinUntil([&] { return framed; });
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    samples.push_back(ms);
    state.SetIterationTime(ms / 1000.0);
  }
  reportPercentiles(state, samples);
  runToEnd(player->dispose());
}
BENCHMARK(BM_EngineReopenLiveToFirstFrameBaseline)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(40);

// Baseline: libmpv opening one channel's address alone, to its first frame.
void BM_EngineOpenLiveToFirstFrameBaseline(benchmark::State& state) {
  std::vector<double> samples;
  int channel = 0;
  for (auto _ : state) {
    auto player = headlessPlayer();
    bool playing = false;
    QObject context;
    QObject::connect(player.get(), &UnifiedPlayer::positionChanged, &context,
                     [&](Duration) { playing = true; });
    QElapsedTimer clock;
    clock.start();
    runToEnd(player->open(liveUrl(channel++ % kChannels + 1), StreamHeaders{}));
    spinUntil([&] { return playing; });
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    samples.push_back(ms);
    state.SetIterationTime(ms / 1000.0);
    runToEnd(player->dispose());
  }
  reportPercentiles(state, samples);
}
BENCHMARK(BM_EngineOpenLiveToFirstFrameBaseline)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
