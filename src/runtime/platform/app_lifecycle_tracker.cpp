/*
 * Translates Qt's application states into the program's own and republishes them with a change
 * counter, and counts active players into one active flag. The shared tracker connects to the
 * application's signal when first requested, and each Qt change then passes through
 * notifyLifecycle.
 */
#include "runtime/platform/app_lifecycle_tracker.h"

#include <QGuiApplication>

namespace ombrix {

namespace {
AppLifecycleState fromQt(Qt::ApplicationState state) {
  switch (state) {
    case Qt::ApplicationActive:
      return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
      return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
      return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended:
      return AppLifecycleState::paused;
  }
  return AppLifecycleState::resumed;
}
}  // namespace

std::string_view appLifecycleStateName(AppLifecycleState state) {
  switch (state) {
    case AppLifecycleState::resumed:
      return "resumed";
    case AppLifecycleState::inactive:
      return "inactive";
    case AppLifecycleState::hidden:
      return "hidden";
    case AppLifecycleState::paused:
      return "paused";
    case AppLifecycleState::detached:
      return "detached";
  }
  return "resumed";
}

AppLifecycleTracker::AppLifecycleTracker(AppLifecycleState initial, QObject* parent)
    : QObject(parent), state_(initial) {}

AppLifecycleTracker& AppLifecycleTracker::instance() {
  // Allocated without a parent and never deleted, so references stay valid through shutdown. The
  // signal is connected only if a QGuiApplication already exists at this first call; otherwise the
  // state starts as resumed and changes only through notifyLifecycle.
  static AppLifecycleTracker* tracker = [] {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* t = new AppLifecycleTracker(app ? fromQt(QGuiApplication::applicationState())
                                          : AppLifecycleState::resumed);
    if (app)
      QObject::connect(app, &QGuiApplication::applicationStateChanged, t,
                       [t](Qt::ApplicationState s) { t->notifyLifecycle(fromQt(s)); });
    return t;
  }();
  return *tracker;
}

void AppLifecycleTracker::notifyLifecycle(AppLifecycleState state) {
  // State and version are updated before the signal, so directly connected slots see the new
  // values. The version grows on every report, even when the state repeats.
  state_ = state;
  ++version_;
  emit lifecycleChanged(state);
}

void AppLifecycleTracker::setPlayerActive(bool active) {
  if (active)
    ++activePlayers_;
  else if (activePlayers_ > 0)
    --activePlayers_;
  // Signals only when the count moves between zero and nonzero: with two players started and one
  // stopped, the count goes 1, 2, 1 and only the first start emits. A surplus stop at zero is
  // ignored.
  const bool next = activePlayers_ > 0;
  if (next != playerActive_.load()) {
    playerActive_ = next;
    emit playerActivityChanged(next);
  }
}

}  // namespace ombrix
