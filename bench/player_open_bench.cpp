// Launching a stand-in film (the demo media, served over loopback) through
// PlayLauncher::launch into a player screen on libmpv: to the player layer
// shown (target: under 100 ms median) and to the first decoded frame
// (target: under 500 ms median). The baseline, in the same run, is libmpv
// opening the same address alone up to its first frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include "bench_support.h"
#include "bench_timing.h"
#include "core/player/mpv_player.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/play_launcher.h"
#include "core/player/player_screen_state.h"
#include "fixtures/test_http_server.h"
#include "player_bench_support.h"

namespace {

using namespace ombrix;
using ombrix::bench::freshDir;
using ombrix::bench::runToEnd;
using namespace ombrix::bench;

// The demo film, made once with the panel's media script.
struct Film {
  std::filesystem::path dir = freshDir("ombrix-bench-player-open");
  test::TestHttpServer server;
  std::string url;
  Film() {
    const std::string script = OMBRIX_SOURCE_DIR "/tools/xtream-panel/make-demo-media";
    const std::string command = "bash '" + script + "' --quick '" + dir.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("make-demo-media failed");
    server.on("GET", "/movie/demo/demo/1.mp4", [this](const test::RecordedRequest&) {
      test::Reply reply = test::Reply::bytes(test::BodySource::file(dir / "film.mp4"), "video/mp4");
      reply.ranges = true;
      return reply;
    });
    url = server.url("/movie/demo/demo/1.mp4");
  }
};

void BM_LaunchFilmToFirstFrame(benchmark::State& state) {
  Film film;
  PlayLauncherServices services = filmLaunchServices();
  const Channel channel{.id = "film-1",
                        .sourceId = "panel",
                        .name = "Film",
                        .streamUrl = film.url,
                        .type = "movie",
                        .createdAt = DateTime()};
  double shownMs = 0;
  for (auto _ : state) {
    PersistentPlayerPresentation presentation;
    PlayerScreenState* screen = nullptr;
    QObject view;
    LaunchContext context = playerLaunchContext(view, presentation, screen);
    QElapsedTimer clock;
    qint64 shownAt = -1;
    QObject::connect(&presentation, &PersistentPlayerPresentation::changed, &view, [&] {
      if (shownAt < 0 && presentation.shown()) shownAt = clock.nsecsElapsed();
    });
    clock.start();
    runToEnd(PlayLauncher::launch(context, services, channel, PlaybackRequest(), "Film"));
    spinUntil([&] { return screen && screen->hasStartedPlayback(); });
    state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    shownMs += static_cast<double>(shownAt) / 1e6;
    if (!screen || !screen->hasStartedPlayback()) state.SkipWithError("the film never played");
    runToEnd(presentation.close());
    QCoreApplication::processEvents();
  }
  state.counters["layer_shown_ms"] =
      benchmark::Counter(shownMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LaunchFilmToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Baseline: libmpv opening the same address alone, to its first frame.
void BM_EngineOpenToFirstFrameBaseline(benchmark::State& state) {
  Film film;
  for (auto _ : state) {
    auto player = headlessPlayer();
    bool playing = false;
    QObject context;
    QObject::connect(player.get(), &UnifiedPlayer::positionChanged, &context,
                     [&](Duration) { playing = true; });
    QElapsedTimer clock;
    clock.start();
    runToEnd(player->open(film.url, StreamHeaders{}));
    spinUntil([&] { return playing; });
    state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    runToEnd(player->dispose());
  }
}
BENCHMARK(BM_EngineOpenToFirstFrameBaseline)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
