#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"

namespace ombrix {

// Runs the series-freshness refresh while the application is open: at
// start, then at the time each refresh asks for, kept between 30 minutes
// (no time, a past one, or a failure) and 6 hours. One refresh at a time;
// `stop` lets a running refresh finish and arms nothing after it.
//
// Thread affinity: the UI thread; the clock outlives it.
class SeriesFreshnessForegroundScheduler {
 public:
  static constexpr std::chrono::minutes kMinimumDelay{30};
  static constexpr std::chrono::hours kMaximumDelay{6};

  using Refresh = std::function<QCoro::Task<std::optional<DateTime>>()>;

  explicit SeriesFreshnessForegroundScheduler(Refresh refresh, Clock& clock = Clock::system());
  ~SeriesFreshnessForegroundScheduler();
  SeriesFreshnessForegroundScheduler(const SeriesFreshnessForegroundScheduler&) = delete;
  SeriesFreshnessForegroundScheduler& operator=(const SeriesFreshnessForegroundScheduler&) = delete;

  // Stopped: clears the mark and runs at once, or right after a running
  // refresh. Running already: nothing.
  void start();
  void stop();

  bool isStopped() const { return state_->stopped; }
  bool isRunning() const { return state_->running; }
  bool hasPendingTimer() const { return static_cast<bool>(state_->timer); }

  // The wait before the next run after a refresh answered `next` at `now`.
  static Millis delayAfter(const std::optional<DateTime>& next, const DateTime& now);

 private:
  struct State {
    Refresh refresh;
    Clock* clock;
    std::unique_ptr<ClockTimer> timer;
    bool stopped = true;
    bool running = false;
    bool rerunRequested = false;
  };
  static void schedule(const std::shared_ptr<State>& state, Millis delay);
  static QCoro::Task<void> runOnce(std::shared_ptr<State> state);

  std::shared_ptr<State> state_;
};

}  // namespace ombrix
