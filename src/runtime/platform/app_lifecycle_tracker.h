#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include <QObject>

namespace ombrix {

enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

// "resumed", "inactive", "hidden", "paused", "detached".
std::string_view appLifecycleStateName(AppLifecycleState state);

// The process-wide lifecycle state: the one place that turns the platform's
// application-state changes into lifecycle changes (`lifecycleChanged`), the
// lifecycle version the backend client stamps into its requests, and whether
// any player is active.
//
// Thread affinity: the UI thread; `appLifecycleVersion` and
// `currentPlayerActivity` may be read from any thread.
class AppLifecycleTracker : public QObject {
  Q_OBJECT

 public:
  // A standalone tracker starting in `initial` (tests); see `instance()`.
  explicit AppLifecycleTracker(AppLifecycleState initial = AppLifecycleState::resumed,
                               QObject* parent = nullptr);

  // Created at first use, following the application's state changes.
  static AppLifecycleTracker& instance();

  AppLifecycleState state() const { return state_; }
  uint64_t appLifecycleVersion() const { return version_.load(); }
  bool playerActive() const { return playerActive_.load(); }
  int activePlayerCount() const { return activePlayers_; }

  // True when a player becomes active, false when it stops.
  void setPlayerActive(bool active);

  // A lifecycle change reported by the platform.
  void notifyLifecycle(AppLifecycleState state);

 signals:
  void lifecycleChanged(ombrix::AppLifecycleState state);
  void playerActivityChanged(bool active);

 private:
  AppLifecycleState state_;
  std::atomic<uint64_t> version_{0};
  int activePlayers_ = 0;
  std::atomic<bool> playerActive_{false};
};

}  // namespace ombrix
