/*
 * Drives the foreground scheduler with a fake clock and a scripted refresh, so hours of waiting
 * pass by advancing the clock. A test starts the scheduler, advances by zero to fire the first
 * timer, then pumps the Qt event loop to let the refresh coroutine end. What the refresh answers
 * sets the delay to the next run.
 */
#include "core/series_freshness/series_freshness_scheduler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "base/async/shared_completion.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using std::chrono::hours;
using std::chrono::minutes;

// A refresh the test answers: each run waits for its gate, then answers
// `next` (a time, none, or a failure).
struct RefreshScript {
  FakeClock clock{DateTime::utc(2026, 2, 1, 9).toLocal()};
  int runs = 0;
  bool gated = false;
  // Null until a gated run has reached its wait, so the tests take a non-null gate as the sign
  // that a run is under way.
  std::shared_ptr<SharedCompletion> gate;
  std::function<std::optional<DateTime>()> next = [] { return std::nullopt; };

  SeriesFreshnessForegroundScheduler::Refresh refresh() {
    // Captures this, so the script must outlive the scheduler and stay at its address; the tests
    // declare it first for that reason.
    return [this] { return run(); };
  }
  QCoro::Task<std::optional<DateTime>> run() {
    ++runs;
    // The flag is read once, at the start of a run. Clearing it later does not release a run that
    // is already waiting; only completing its gate does.
    if (gated) {
      gate = std::make_shared<SharedCompletion>();
      auto waiting = gate->wait();
      co_await std::move(waiting);
    }
    co_return next();
  }
  void settle() {
    // Several passes, because handling one event may post another.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
};

TEST(SeriesFreshnessForegroundScheduler, FirstRunStartsAtStart) {
  RefreshScript script;
  SeriesFreshnessForegroundScheduler scheduler(script.refresh(), script.clock);
  EXPECT_TRUE(scheduler.isStopped());
  scheduler.start();
  script.clock.advance(Millis::zero());
  script.settle();
  EXPECT_EQ(script.runs, 1);
  scheduler.start();  // already started: nothing
  script.clock.advance(Millis::zero());
  EXPECT_EQ(script.runs, 1);
}

// The wait is the answered time minus now, held between the two limits: 10 h becomes 6 h, 45 min
// stays, and a past time, no time or a thrown error gives 30 min.
TEST(SeriesFreshnessForegroundScheduler, AnswersAreKeptBetweenThirtyMinutesAndSixHours) {
  struct Case {
    const char* name;
    std::function<std::optional<DateTime>(const DateTime&)> next;
    Millis delay;
  };
  const std::vector<Case> cases = {
      {"10 h ahead", [](const DateTime& now) { return now.add(hours(10)); }, hours(6)},
      {"in the past", [](const DateTime& now) { return now.subtract(minutes(5)); }, minutes(30)},
      {"none", [](const DateTime&) { return std::optional<DateTime>(); }, minutes(30)},
      {"45 min ahead", [](const DateTime& now) { return now.add(minutes(45)); }, minutes(45)},
      {"failure",
       [](const DateTime&) -> std::optional<DateTime> { throw std::runtime_error("offline"); },
       minutes(30)},
  };
  for (const Case& c : cases) {
    RefreshScript script;
    script.next = [&script, &c] { return c.next(script.clock.now()); };
    SeriesFreshnessForegroundScheduler scheduler(script.refresh(), script.clock);
    scheduler.start();
    script.clock.advance(Millis::zero());
    script.settle();
    ASSERT_EQ(script.runs, 1) << c.name;
    // One millisecond short must not start a run and the last one must, which pins the delay
    // exactly.
    script.clock.advance(c.delay - Millis(1));
    script.settle();
    EXPECT_EQ(script.runs, 1) << c.name;
    script.clock.advance(Millis(1));
    script.settle();
    EXPECT_EQ(script.runs, 2) << c.name;
  }
}

TEST(SeriesFreshnessForegroundScheduler, StopThenStartDuringARunRerunsWhenItEnds) {
  RefreshScript script;
  script.gated = true;
  script.next = [&script] { return script.clock.now().add(hours(2)); };
  SeriesFreshnessForegroundScheduler scheduler(script.refresh(), script.clock);
  scheduler.start();
  script.clock.advance(Millis::zero());
  ASSERT_TRUE(test::processEventsUntil([&] { return script.gate != nullptr; }));
  EXPECT_TRUE(scheduler.isRunning());
  scheduler.stop();
  scheduler.start();
  // Cleared before the gate completes, so the rerun passes straight through instead of waiting at
  // a gate of its own.
  script.gated = false;
  script.gate->complete();
  ASSERT_TRUE(test::processEventsUntil([&] { return !scheduler.isRunning(); }));
  // No time passes here, so the second run comes from the restart and not from the answer two
  // hours ahead.
  script.clock.advance(Millis::zero());
  script.settle();
  EXPECT_EQ(script.runs, 2);

  // Stopped during a run: the run ends and nothing is armed after it.
  script.gated = true;
  // The completed gate of the first run is still set and would satisfy the wait below before the
  // third run has begun.
  script.gate.reset();
  script.clock.advance(hours(2));
  ASSERT_TRUE(test::processEventsUntil([&] { return script.gate != nullptr; }));
  scheduler.stop();
  script.gate->complete();
  ASSERT_TRUE(test::processEventsUntil([&] { return !scheduler.isRunning(); }));
  EXPECT_FALSE(scheduler.hasPendingTimer());
  // Seven hours exceed the longest delay of six, so a timer left armed would have raised the count
  // to four.
  script.clock.advance(hours(7));
  script.settle();
  EXPECT_EQ(script.runs, 3);
}

}  // namespace
}  // namespace ombrix
