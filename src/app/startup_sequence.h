#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QColor>
#include <QCoro/QCoroTask>

#include "base/time/date_time.h"

namespace ombrix {

inline constexpr uint32_t kDefaultSplashBackground = 0xFF090A0C;

// The splash colour: the page background of the default profile's visual
// theme (resolved for the season of `startDate`) in its theme mode ("light";
// "system" follows `platformDark`; anything else is dark). Never fails: no
// valid default profile or any read failure gives 0xFF090A0C (a failure
// prints "[startup] splash background unavailable: …").
QCoro::Task<QColor> loadStartupSplashBackground(bool platformDark, DateTime startDate);

// The preparations that run behind the splash. An empty step has nothing to
// do on this platform and counts as done.
struct StartupPreparations {
  std::function<QCoro::Task<void>()> enterEdgeToEdge;
  std::function<QCoro::Task<void>()> probeTv;            // fixes the playback profile
  std::function<QCoro::Task<void>()> loadStartupCache;   // tokens, default profile, hints
  std::function<QCoro::Task<void>()> initHttpCache;      // backend response cache
  std::function<QCoro::Task<void>()> initSourceDns;      // DNS-aware source connections
  std::function<QCoro::Task<void>()> initNotifications;  // failure only printed
  std::function<void()> addMemoryPressureObserver;
};

// The desktop preparations: the TV probe through PlatformUtils and the
// start-up cache; the other steps have nothing to do on desktop Linux and
// stay empty.
StartupPreparations desktopStartupPreparations();

// Switches to edge-to-edge, then runs the five preparations at once and
// waits for all of them; the first failure is raised after all finished.
// Only then the memory-pressure observer is added.
QCoro::Task<void> initializeApp(StartupPreparations preparations);

}  // namespace ombrix
