/*
 * Keeps one process-wide count of active players and tells listeners when isPlayerActive()
 * changes. The same single tracker forwards the application's state changes to
 * noteLifecycleChange().
 */
#include "core/lifecycle/app_lifecycle_tracker.h"

#include <QGuiApplication>

namespace ombrix {

AppLifecycleTracker& AppLifecycleTracker::instance() {
  // Never deleted, so it stays usable during shutdown. The connection is attempted only on the
  // first call, so the QGuiApplication must exist by then.
  static AppLifecycleTracker* tracker = [] {
    auto* t = new AppLifecycleTracker();
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      QObject::connect(app, &QGuiApplication::applicationStateChanged, app,
                       [t](Qt::ApplicationState) { t->noteLifecycleChange(); });
    }
    return t;
  }();
  return *tracker;
}

void AppLifecycleTracker::setPlayerActive(bool active) {
  const bool before = isPlayerActive();
  // Surplus deactivations stop at 0, so they cannot cancel a later activation.
  players_ = active ? players_ + 1 : std::max(0, players_ - 1);
  if (before != isPlayerActive()) {
    // Iterating over a copy lets a listener add or remove listeners; one removed meanwhile is
    // still called in this round.
    auto copy = listeners_;
    for (auto& [id, l] : copy) l(isPlayerActive());
  }
}

int AppLifecycleTracker::addPlayerListener(std::function<void(bool)> listener) {
  listeners_[++nextId_] = std::move(listener);
  return nextId_;
}

void AppLifecycleTracker::removePlayerListener(int id) { listeners_.erase(id); }

}  // namespace ombrix
