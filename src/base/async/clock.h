#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "base/async/cancel_token.h"
#include "base/time/date_time.h"

namespace ombrix {

using Millis = std::chrono::milliseconds;

// A scheduled callback; destroying the handle cancels it.
class ClockTimer {
 public:
  virtual ~ClockTimer() = default;
};

// The source of time for every delay, TTL and schedule. Production code takes
// a `Clock&` (usually `Clock::system()`); tests pass a `FakeClock` and move
// time by hand instead of sleeping.
//
// Thread affinity: `schedule` and `delay` are called on a thread with a Qt
// event loop; callbacks run on that thread.
class Clock {
 public:
  virtual ~Clock() = default;

  // Wall-clock time as a local value.
  virtual DateTime now() const = 0;
  // Monotonic time, for measuring intervals.
  virtual std::chrono::steady_clock::time_point monotonic() const = 0;

  // Runs `callback` after `delay` (and then every `delay` when repeating).
  [[nodiscard]] virtual std::unique_ptr<ClockTimer> schedule(Millis delay,
                                                             std::function<void()> callback,
                                                             bool repeating = false) = 0;

  // Completes after `d`. With a token, throws `CancelledException` as soon as
  // the token is cancelled (also when it was cancelled before the call).
  QCoro::Task<void> delay(Millis d);
  QCoro::Task<void> delay(Millis d, CancelToken token);

  static Clock& system();
};

// Test clock: time moves only through `advance`/`setNow`, which fire every due
// callback in time order (a callback scheduled for the same instant runs in
// scheduling order). Coroutines waiting on `delay` resume inside `advance`.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(DateTime start = DateTime::utc(2026, 1, 1).toLocal());
  ~FakeClock() override;

  DateTime now() const override;
  std::chrono::steady_clock::time_point monotonic() const override;
  std::unique_ptr<ClockTimer> schedule(Millis delay, std::function<void()> callback,
                                       bool repeating = false) override;

  void advance(Millis d);
  void setNow(DateTime t);  // moves wall time only; may go backwards, fires nothing
  size_t pendingTimers() const;
  // How many timer callbacks have run so far (a repeating timer counts each
  // time it fires).
  size_t firedTimers() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace ombrix
