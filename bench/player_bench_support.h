#pragma once

// What the player benchmarks share: a headless engine, launcher services
// that resolve nothing locally, and a launch context whose player route
// opens a player screen in a presentation.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include "bench_support.h"
#include "core/player/mpv_player.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/play_launcher.h"
#include "core/player/player_screen_state.h"

namespace ombrix::bench {

// The quick demo media set ("make-demo-media --quick"), made into a fresh
// temporary folder `name`.
// The demo media in a fresh folder: the tests' tiny quick set, or with
// `quick` false the demo environment's own set (live feeds at 640x360, about
// 1 Mb/s), which a long live run needs to look like a real channel.
inline std::filesystem::path makeDemoMedia(const char* name, bool quick) {
  std::filesystem::path dir = freshDir(name);
  const std::string script = OMBRIX_SOURCE_DIR "/tools/xtream-panel/make-demo-media";
  const std::string command =
      "bash '" + script + "' " + (quick ? "--quick " : "") + "'" + dir.string() + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("make-demo-media failed");
  return dir;
}

inline std::filesystem::path makeQuickDemoMedia(const char* name) {
  return makeDemoMedia(name, true);
}

// The process's resident memory in MiB (0 when it cannot be read).
inline double residentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

// Runs the event loop until `done` holds (or 10 s pass).
inline void spinUntil(const std::function<bool()>& done) {
  QElapsedTimer limit;
  limit.start();
  while (!done() && limit.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

inline std::unique_ptr<MpvPlayer> headlessPlayer() {
  return createPlayer({.videoOutput = false, .audioOutput = false, .logLevel = "error"});
}

// A film's launch: no local rows, one profile, every source usable.
inline PlayLauncherServices filmLaunchServices() {
  PlayLauncherServices services;
  services.findRowsByIds = [](std::vector<std::string>) -> QCoro::Task<std::vector<LocalChannel>> {
    co_return std::vector<LocalChannel>{};
  };
  services.currentProfileId = []() -> QCoro::Task<std::string> { co_return std::string("p"); };
  services.separateLiveChannels = []() -> QCoro::Task<bool> { co_return false; };
  services.canUseSource = [](const std::string&) { return true; };
  return services;
}

// A launch context on `view` whose pushed request opens a player screen on a
// headless engine in `presentation`; `screen` points at it once made.
inline LaunchContext playerLaunchContext(QObject& view, PersistentPlayerPresentation& presentation,
                                         PlayerScreenState*& screen) {
  LaunchContext context;
  context.view = &view;
  context.pushPlayer = [&presentation, &screen](PlaybackRequest request) -> QCoro::Task<void> {
    PlayerScreen inputs = PlayerScreen::fromRequest(request);
    PlayerScreenServices s;
    s.presentation = &presentation;
    s.createPlayer = [] { return std::shared_ptr<UnifiedPlayer>(headlessPlayer()); };
    auto opening = presentation.open([&screen, inputs, s]() -> std::unique_ptr<QObject> {
      auto made = std::make_unique<PlayerScreenState>(inputs, s);
      screen = made.get();
      made->start();
      return made;
    });
    co_await std::move(opening);
  };
  return context;
}

}  // namespace ombrix::bench
