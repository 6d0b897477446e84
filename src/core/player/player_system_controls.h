#pragma once

#include <coroutine>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

namespace ombrix {

// One system level (volume or brightness) on the native channel
// "ombrix/player_system". Only the cancellation of pending writes is used:
// `cancel` bumps the write generation, forgets the pending level and
// completes every waiting caller with none, so a write scheduled before it
// never reaches the channel nor changes the level.
class SystemLevel {
 public:
  explicit SystemLevel(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  std::optional<double> level() const { return level_; }
  int generation() const { return generation_; }
  std::optional<double> pendingLevel() const { return pending_; }

  // Schedules a write; completes with the written level, or none when it was
  // cancelled. `deliver` (the channel) runs only when the write is performed.
  QCoro::Task<std::optional<double>> write(double level);
  // Performs the pending write of the current generation (the debounce end).
  void flush(const std::function<void(double)>& deliver);
  void cancel();

 private:
  struct Waiter {
    std::coroutine_handle<> handle;
    std::optional<double>* result;
  };
  std::string name_;
  std::optional<double> level_;
  int generation_ = 0;
  std::optional<double> pending_;
  std::vector<Waiter> waiters_;
};

// The application's end of the system volume and brightness channel.
class PlayerSystemControls {
 public:
  static SystemLevel& volume();
  static SystemLevel& brightness();
  // Cancels the pending brightness and volume writes.
  static void cancelPendingWrites();
  // Cancels the pending brightness write.
  static void restoreBrightness();
};

// The state of the haptic ticks of a volume or brightness slider.
struct PlayerLevelHaptics {
  std::optional<double> currentLevel;
  std::optional<double> lastLevel;
  std::optional<int> signalledEdge;  // 0 lower edge, 1 upper edge
  std::optional<double> lastTick;

  // Clamps to 0..1 and stores the level as current and last; the edge is 0
  // at 0, 1 at 1, none between; the tick marker is cleared.
  void reset(std::optional<double> level);
};

}  // namespace ombrix
