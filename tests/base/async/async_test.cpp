/*
 * Checks the fake clock's timers and delays, cancellation, background work and time limits, mostly
 * without real waiting. Time moves only when a test calls advance(), which fires due timers and
 * resumes delays on the way, so the results can be checked right after it. Cancellation and
 * background work finish through the event loop and are waited for there.
 */
#include <gtest/gtest.h>

#include <QThread>

#include "base/async/async.h"
#include "base/async/clock.h"
#include "support/test_support.h"

using namespace ombrix;
using namespace std::chrono_literals;

TEST(FakeClock, FiresDueTimersInOrderAndResumesDelays) {
  FakeClock clock;
  std::vector<std::string> seen;
  auto a = clock.schedule(200ms, [&] { seen.push_back("a"); });
  auto b = clock.schedule(100ms, [&] { seen.push_back("b"); });
  // The last argument makes the timer repeat: it is due at 150 ms, 300 ms and so on.
  auto r = clock.schedule(
      150ms, [&] { seen.push_back("r"); }, true);
  bool delayed = false;
  // Coroutine lambdas are kept in a variable: their captures must outlive the call.
  auto body = [&]() -> QCoro::Task<void> {
    co_await clock.delay(250ms);
    delayed = true;
  };
  auto t = body();
  // At 199 ms, b (100) and r (150) have fired, while a is due one millisecond later.
  clock.advance(199ms);
  EXPECT_EQ(seen, (std::vector<std::string>{"b", "r"}));
  // Reaches 300 ms: a fires at 200, the delay ends at 250 and r fires for the second time.
  clock.advance(101ms);
  EXPECT_EQ(seen, (std::vector<std::string>{"b", "r", "a", "r"}));
  EXPECT_TRUE(delayed);
  // Dropping the handle ends the repetition, so a whole further second adds nothing to the list.
  r.reset();
  clock.advance(1s);
  EXPECT_EQ(seen.size(), 4u);
}

TEST(FakeClock, CancelledDelayThrowsWithReason) {
  FakeClock clock;
  CancelToken token;
  std::string error;
  auto body = [&]() -> QCoro::Task<void> {
    try {
      co_await clock.delay(10s, token);
    } catch (const CancelledException& e) {
      error = e.reason();
    }
  };
  auto t = body();
  token.cancel("new query");
  ASSERT_TRUE(test::processEventsUntil([&] { return !error.empty(); }));
  EXPECT_EQ(error, "new query");
  // The cancelled delay must also take its ten-second timer off the clock.
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(Async, RunInBackgroundResumesOnCallerThreadAndCarriesErrors) {
  auto* caller = QThread::currentThread();
  auto body = [&]() -> QCoro::Task<int> {
    const int v = co_await runInBackground([&] {
      EXPECT_NE(QThread::currentThread(), caller);
      return 41;
    });
    // After the await the coroutine is back on the thread that started it, so it may touch that
    // thread's objects again.
    EXPECT_EQ(QThread::currentThread(), caller);
    co_return v + 1;
  };
  EXPECT_EQ(test::await(body()), 42);
  EXPECT_THROW(test::await(runInBackground([]() -> int { throw std::runtime_error("boom"); })),
               std::runtime_error);
}

TEST(Async, WithTimeoutRaisesWhenTheLimitPassesFirst) {
  FakeClock clock;
  std::string outcome;
  auto slow = [&]() -> QCoro::Task<int> {
    co_await clock.delay(5s);
    co_return 1;
  };
  auto body = [&]() -> QCoro::Task<void> {
    try {
      co_await withTimeout(slow(), 1s, "too slow", clock);
      outcome = "value";
    } catch (const TimeoutException& e) {
      outcome = e.what();
    }
  };
  auto t = body();
  clock.advance(1s);
  EXPECT_EQ(outcome, "too slow");
  // Passes the five-second mark at which slow() still finishes; its value must not replace the
  // outcome already reported.
  clock.advance(10s);  // the late result is dropped quietly
  EXPECT_EQ(outcome, "too slow");
}
