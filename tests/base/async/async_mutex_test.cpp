/*
 * Checks that an asynchronous mutex admits one holder at a time, serves waiters in the order they
 * asked, passes on an action's exception and tolerates a repeated release. The actions suspend
 * into the event loop while they hold the lock, which gives a competing task the chance to break
 * in if the mutex let it. test::await drives each task to its end, so the checks after it see the
 * finished state.
 */
#include "base/async/async_mutex.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTimer>

#include "support/test_support.h"

namespace ombrix {
namespace {

// Suspends once and resumes from the event loop, so that other work may run between.
struct YieldToEventLoop {
  // Answering false forces a real suspension each time; otherwise the action would run through
  // without giving others a turn.
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    // The queued call resumes the coroutine from a later turn of the event loop, so an application
    // object must exist and events must be processed.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
  }
  void await_resume() const noexcept {}
};

TEST(AsyncMutex, ProtectRunsActionsInCallOrderAlsoWhenOneThrows) {
  AsyncMutex mutex;
  std::vector<std::string> log;
  auto step = [&](std::string name, bool fail) -> QCoro::Task<int> {
    log.push_back(name + ":start");
    co_await YieldToEventLoop{};
    log.push_back(name + ":end");
    // Thrown after the end entry, so B still adds two lines to the log. That is why A returns 2
    // and C returns 6.
    if (fail) throw std::runtime_error(name + " failed");
    co_return static_cast<int>(log.size());
  };
  // All three are requested before the first is awaited, so B and C have to queue behind A.
  auto a = mutex.protect([&] { return step("A", false); });
  auto b = mutex.protect([&] { return step("B", true); });
  auto c = mutex.protect([&] { return step("C", false); });
  EXPECT_EQ(test::await(std::move(a)), 2);
  EXPECT_THROW(
      {
        try {
          test::await(std::move(b));
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "B failed");
          // Rethrown so that EXPECT_THROW still sees the exception after its text has been
          // compared.
          throw;
        }
      },
      std::runtime_error);
  EXPECT_EQ(test::await(std::move(c)), 6);
  EXPECT_EQ(log,
            (std::vector<std::string>{"A:start", "A:end", "B:start", "B:end", "C:start", "C:end"}));
  EXPECT_FALSE(mutex.isLocked());
}

TEST(AsyncMutex, SecondReleaseDoesNotAdmitTwoTakers) {
  AsyncMutex mutex;
  auto first = test::await(mutex.acquire());
  int holders = 0;
  int maxHolders = 0;
  // Hands the release to the test instead of calling it, so the lock stays held after the
  // coroutine ends.
  auto taker = [&](AsyncMutex& m) -> QCoro::Task<AsyncMutex::Release> {
    auto r = co_await m.acquire();
    ++holders;
    maxHolders = std::max(maxHolders, holders);
    co_return r;
  };
  auto second = taker(mutex);
  auto third = taker(mutex);
  first();
  // If it counted, it would free the lock that has just passed to the second taker and admit the
  // third beside it.
  first();  // no effect
  auto r2 = test::await(std::move(second));
  // A waiter is resumed from the event queue: once a marker queued now has
  // run, a wrongly woken third holder would have run too.
  bool drained = false;
  QTimer::singleShot(0, [&] { drained = true; });
  ASSERT_TRUE(test::processEventsUntil([&] { return drained; }));
  EXPECT_EQ(holders, 1);
  EXPECT_TRUE(mutex.isLocked());
  // Lowered before the release, since the third taker raises it on entry and maxHolders would
  // otherwise reach 2.
  --holders;
  r2();
  auto r3 = test::await(std::move(third));
  EXPECT_EQ(maxHolders, 1);
  r3();
  r3();
  EXPECT_FALSE(mutex.isLocked());
}

TEST(AsyncMutex, WaitersAreServedFirstInFirstOut) {
  AsyncMutex mutex;
  std::vector<int> order;
  auto hold = test::await(mutex.acquire());
  auto taker = [&](AsyncMutex& m, int id) -> QCoro::Task<void> {
    auto r = co_await m.acquire();
    order.push_back(id);
    r();
  };
  std::vector<QCoro::Task<void>> tasks;
  // QCoro tasks start running when called, so the loop order is the order in which they queue for
  // the lock.
  for (int i = 0; i < 5; ++i) tasks.push_back(taker(mutex, i));
  hold();
  for (auto& t : tasks) test::await(std::move(t));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

}  // namespace
}  // namespace ombrix
