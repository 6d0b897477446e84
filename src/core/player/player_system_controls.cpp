/*
 * Holds a level as pending until flush delivers it or cancel drops it, and then resumes the
 * coroutines that wait in write. Volume and brightness are each one instance shared by the whole
 * process.
 */
#include "core/player/player_system_controls.h"

#include <algorithm>

namespace ombrix {

QCoro::Task<std::optional<double>> SystemLevel::write(double level) {
  // A newer level replaces the pending one: after 0.3 and then 0.5, flush delivers 0.5 and both
  // callers receive 0.5.
  pending_ = level;
  std::optional<double> result;
  struct Awaiter {
    SystemLevel* self;
    std::optional<double>* result;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { self->waiters_.push_back({h, result}); }
    void await_resume() const noexcept {}
  };
  co_await Awaiter{this, &result};
  co_return result;
}

void SystemLevel::flush(const std::function<void(double)>& deliver) {
  if (!pending_) return;
  const double level = *pending_;
  pending_.reset();
  if (deliver) deliver(level);
  level_ = level;
  // The list is emptied before resuming, since a resumed caller may call write again and add
  // itself.
  auto waiters = std::exchange(waiters_, {});
  for (auto& w : waiters) {
    *w.result = level;
    w.handle.resume();
  }
}

void SystemLevel::cancel() {
  ++generation_;
  pending_.reset();
  auto waiters = std::exchange(waiters_, {});
  for (auto& w : waiters) {
    *w.result = std::nullopt;
    w.handle.resume();
  }
}

SystemLevel& PlayerSystemControls::volume() {
  static SystemLevel level("Volume");
  return level;
}

SystemLevel& PlayerSystemControls::brightness() {
  static SystemLevel level("Brightness");
  return level;
}

void PlayerSystemControls::cancelPendingWrites() {
  brightness().cancel();
  volume().cancel();
}

void PlayerSystemControls::restoreBrightness() { brightness().cancel(); }

// The clamp comes first, so 1.2 becomes 1.0 and marks the upper edge.
void PlayerLevelHaptics::reset(std::optional<double> level) {
  if (level) level = std::clamp(*level, 0.0, 1.0);
  currentLevel = level;
  lastLevel = level;
  signalledEdge.reset();
  if (level == 0.0) signalledEdge = 0;
  if (level == 1.0) signalledEdge = 1;
  lastTick.reset();
}

}  // namespace ombrix
