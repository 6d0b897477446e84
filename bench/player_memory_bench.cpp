// Memory of a film played in full: a 5-minute 1080p film (made with ffmpeg
// at start, served over loopback) launched into a player screen on libmpv
// and played to its end. Targets: at most 300 MB resident memory above the
// idle process, and under 5 MB of drift between the end of the first minute
// and the end of the film. The baseline, in the same run, is libmpv playing
// the same address alone for the same time.
//
// It plays in real time: a run takes about ten minutes. `--seconds=N` plays
// N seconds instead (the drift is then taken after a fifth of them).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include "bench_support.h"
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

struct Film {
  std::filesystem::path dir = freshDir("ombrix-bench-player-memory");
  test::TestHttpServer server;
  std::string url;
  explicit Film(int seconds) {
    const std::string path = (dir / "film1080.mp4").string();
    const std::string length = std::to_string(seconds);
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "
        "testsrc2=size=1920x1080:rate=25:duration=" +
        length + " -f lavfi -i sine=frequency=440:duration=" + length +
        " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -b:v 4M -g 50 -c:a aac -b:a 96k "
        "-movflags +faststart '" +
        path + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("ffmpeg failed");
    server.on("GET", "/movie/demo/demo/1080.mp4", [path](const test::RecordedRequest&) {
      test::Reply reply = test::Reply::bytes(test::BodySource::file(path), "video/mp4");
      reply.ranges = true;
      return reply;
    });
    url = server.url("/movie/demo/demo/1080.mp4");
  }
};

struct Samples {
  double idle = 0;
  double peak = 0;
  double afterWarmUp = 0;
  double atEnd = 0;
};

// Spins the event loop for `seconds`, sampling memory every second; the
// warm-up sample is taken at `warmUp` seconds.
Samples playFor(double idle, int seconds, int warmUp) {
  Samples s;
  s.idle = idle;
  QElapsedTimer clock;
  clock.start();
  qint64 nextSample = 0;
  while (clock.elapsed() < static_cast<qint64>(seconds) * 1000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (clock.elapsed() >= nextSample) {
      const double now = residentMiB();
      s.peak = std::max(s.peak, now);
      if (s.afterWarmUp == 0 && clock.elapsed() >= static_cast<qint64>(warmUp) * 1000)
        s.afterWarmUp = now;
      nextSample += 1000;
    }
  }
  s.atEnd = residentMiB();
  return s;
}

void report(const char* name, const Samples& s) {
  std::printf(
      "%-28s idle %7.1f MiB  peak %7.1f MiB  added %7.1f MiB  drift after warm-up %6.1f MiB\n",
      name, s.idle, s.peak, s.peak - s.idle, s.atEnd - s.afterWarmUp);
}

Samples launcherRun(const Film& film, int seconds, int warmUp) {
  PlayLauncherServices services = filmLaunchServices();
  const Channel channel{.id = "film-1080",
                        .sourceId = "panel",
                        .name = "Film",
                        .streamUrl = film.url,
                        .type = "movie",
                        .createdAt = DateTime()};
  PersistentPlayerPresentation presentation;
  PlayerScreenState* screen = nullptr;
  QObject view;
  LaunchContext context = playerLaunchContext(view, presentation, screen);
  const double idle = residentMiB();
  runToEnd(PlayLauncher::launch(context, services, channel, PlaybackRequest(), "Film"));
  Samples s = playFor(idle, seconds, warmUp);
  if (!screen || !screen->hasStartedPlayback()) std::fprintf(stderr, "the film never played\n");
  runToEnd(presentation.close());
  QCoreApplication::processEvents();
  return s;
}

Samples engineRun(const Film& film, int seconds, int warmUp) {
  const double idle = residentMiB();
  auto player = headlessPlayer();
  runToEnd(player->open(film.url, StreamHeaders{}));
  Samples s = playFor(idle, seconds, warmUp);
  runToEnd(player->dispose());
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int seconds = 300;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--seconds=", 0) == 0) seconds = std::max(10, std::atoi(arg.c_str() + 10));
  }
  const int warmUp = seconds >= 300 ? 60 : seconds / 5;
  Film film(seconds);
  std::printf(
      "%d s of a 1080p film, drift measured after %d s (targets: added <= 300 MiB, "
      "drift < 5 MiB)\n",
      seconds, warmUp);
  report("PlayLauncher + player", launcherRun(film, seconds, warmUp));
  report("baseline: libmpv alone", engineRun(film, seconds, warmUp));
  return 0;
}
