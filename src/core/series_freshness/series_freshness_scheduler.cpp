/*
 * Repeats an asynchronous refresh on a clock timer: start arms a timer, its callback launches
 * runOnce, and runOnce arms the next timer once the refresh has ended. The shared State is held
 * weakly by the timer callback and strongly by a running coroutine, so it outlives the scheduler
 * when a refresh is still in flight. start and stop may change its flags during that wait, and
 * runOnce reads them afterwards.
 */
#include "core/series_freshness/series_freshness_scheduler.h"

#include <QDebug>
#include <QTimer>

#include "base/async/async.h"
#include "base/errors/describe_exception.h"
#include "base/logging/log_categories.h"
#include "runtime/logging/log_redaction.h"

namespace ombrix {

SeriesFreshnessForegroundScheduler::SeriesFreshnessForegroundScheduler(Refresh refresh,
                                                                       Clock& clock)
    : state_(std::make_shared<State>()) {
  state_->refresh = std::move(refresh);
  state_->clock = &clock;
}

SeriesFreshnessForegroundScheduler::~SeriesFreshnessForegroundScheduler() { stop(); }

Millis SeriesFreshnessForegroundScheduler::delayAfter(const std::optional<DateTime>& next,
                                                      const DateTime& now) {
  if (!next) return kMinimumDelay;
  // No time, or one already past, gives 30 minutes; 9 hours is cut to 6; 2 hours stays 2 hours.
  const auto delay = std::chrono::duration_cast<Millis>(next->difference(now));
  if (delay <= Millis::zero()) return kMinimumDelay;
  if (delay > kMaximumDelay) return kMaximumDelay;
  return delay;
}

void SeriesFreshnessForegroundScheduler::start() {
  if (!state_->stopped) return;
  state_->stopped = false;
  // The running refresh arms the next timer itself; arming one here as well could let two
  // refreshes overlap.
  if (state_->running) {
    state_->rerunRequested = true;
    return;
  }
  schedule(state_, Millis::zero());
}

void SeriesFreshnessForegroundScheduler::stop() {
  state_->stopped = true;
  state_->rerunRequested = false;
  state_->timer.reset();
}

void SeriesFreshnessForegroundScheduler::schedule(const std::shared_ptr<State>& state,
                                                  Millis delay) {
  // The state owns the timer, so a strong reference in its callback would form a cycle.
  state->timer = state->clock->schedule(delay, [weak = std::weak_ptr(state)] {
    if (auto s = weak.lock()) detach(runOnce(s), "series-freshness-scheduler");
  });
}

QCoro::Task<void> SeriesFreshnessForegroundScheduler::runOnce(std::shared_ptr<State> state) {
  // Forget the timer; it is dropped once its own callback has returned.
  std::shared_ptr<ClockTimer> fired(state->timer.release());
  QTimer::singleShot(0, [fired] {});
  state->running = true;
  Millis delay = kMinimumDelay;
  try {
    auto refreshing = state->refresh();
    const std::optional<DateTime> next = co_await std::move(refreshing);
    delay = delayAfter(next, state->clock->now());
  } catch (...) {
    qCWarning(lcSeriesFreshness).noquote()
        << QString::fromStdString("[SeriesFreshness] Foreground refresh failed: " +
                                  redactLogText(describeException(std::current_exception())));
  }
  state->running = false;
  // The rerun mark must be read before it is cleared below.
  if (!state->stopped) schedule(state, state->rerunRequested ? Millis::zero() : delay);
  state->rerunRequested = false;
}

}  // namespace ombrix
