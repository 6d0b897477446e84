/*
 * Runs the seasonal dispatcher against an in-memory store and checks what it shows and what it
 * remembers. A dispatch takes the notifications due on a date, leaves out those the user already
 * has a receipt for, hands the rest to the delivery callback one by one and saves a receipt once
 * the callback answers true. The store is shared by the receipts and the tests, which read the
 * saved keys directly or make writes fail. Dispatches on one dispatcher are queued, and the
 * receipts of one are what keep the next from repeating it.
 */
#include "core/notifications/seasonal_theme_notification_dispatcher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/errors/errors.h"
#include "runtime/platform/async_gate.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;

// Two notifications are due on this day, christmas before newYear, so a test can see what happens
// between two deliveries of one dispatch.
const DateTime kThirdOfJanuary = DateTime::local(2026, 1, 3, 9, 30);

struct DispatcherTest : ::testing::Test {
  // Must stay ahead of receipts, which is built from its raw pointer: initialisers run in
  // declaration order and destruction runs backwards.
  std::shared_ptr<InMemoryKeyValueStore> store = std::make_shared<InMemoryKeyValueStore>();
  std::shared_ptr<SharedPreferencesSeasonalThemeNotificationReceiptStore> receipts =
      std::make_shared<SharedPreferencesSeasonalThemeNotificationReceiptStore>(store.get());
  SeasonalThemeNotificationDispatcher dispatcher{receipts};

  // A delivery that shows everything and records what it showed.
  SeasonalThemeDeliver recording(std::vector<std::string>& shown, bool answer = true) {
    // Not a coroutine itself. Captures of a coroutine lambda live in the lambda object and can be
    // gone when it resumes, so the values are passed on as parameters, which the coroutine frame
    // keeps. The vector is held by reference and must outlive the dispatch.
    return [&shown, answer](SeasonalThemeNotification n) -> QCoro::Task<bool> {
      return deliverTo(&shown, n, answer);
    };
  }
  static QCoro::Task<bool> deliverTo(std::vector<std::string>* shown, SeasonalThemeNotification n,
                                     bool answer) {
    // With answer false the pointer is not touched, so it may be null in that case.
    if (answer) shown->push_back(n.receiptKey());
    co_return answer;
  }
};

// The two parts are separate JSON strings in an array, so a colon or quote inside an id cannot
// shift the border between user and season.
TEST_F(DispatcherTest, ReceiptKeyIsTheCompactJsonOfUserAndSeason) {
  EXPECT_EQ(SharedPreferencesSeasonalThemeNotificationReceiptStore::keyFor("u-1", "newYear:2025"),
            R"(seasonal_theme_notification:["u-1","newYear:2025"])");
  // Quotes and backslashes in an id stay inside their JSON string.
  EXPECT_EQ(SharedPreferencesSeasonalThemeNotificationReceiptStore::keyFor(R"(a"b\c)", "x:1"),
            R"(seasonal_theme_notification:["a\"b\\c","x:1"])");
}

// The key holds the season and not the day of delivery: 3 January 2026 and 28 December 2025 both
// give christmas:2025 and newYear:2025, so the receipts written first cover the other date as
// well.
TEST_F(DispatcherTest, OneReceiptPerUserAndSeason) {
  std::vector<std::string> shown;
  await(dispatcher.dispatch("u1", kThirdOfJanuary, recording(shown)));
  EXPECT_EQ(shown, (std::vector<std::string>{"christmas:2025", "newYear:2025"}));
  EXPECT_EQ(store->get(R"(seasonal_theme_notification:["u1","christmas:2025"])"), "true");
  EXPECT_EQ(store->get(R"(seasonal_theme_notification:["u1","newYear:2025"])"), "true");

  // Told in January: not told again in December of the same season, nor again now.
  await(dispatcher.dispatch("u1", DateTime::local(2025, 12, 28), recording(shown)));
  await(dispatcher.dispatch("u1", kThirdOfJanuary, recording(shown)));
  EXPECT_EQ(shown.size(), 2u);

  // Another user of the device is told once too.
  await(dispatcher.dispatch("u2", kThirdOfJanuary, recording(shown)));
  // Two notifications for each of the two users.
  EXPECT_EQ(shown.size(), 4u);
}

// A false answer means not shown, so saving a receipt would lose the notification for good. The
// second dispatch finds both still due.
TEST_F(DispatcherTest, ADeclinedDeliveryLeavesNoReceiptAndIsOfferedAgain) {
  std::vector<std::string> shown;
  await(dispatcher.dispatch("u1", kThirdOfJanuary, recording(shown, false)));
  EXPECT_TRUE(store->snapshot().empty());
  await(dispatcher.dispatch("u1", kThirdOfJanuary, recording(shown)));
  EXPECT_EQ(shown.size(), 2u);
}

TEST_F(DispatcherTest, NothingInSeasonReadsNoReceipt) {
  int delivered = 0;
  await(dispatcher.dispatch("u1", DateTime::local(2026, 2, 20),
                            [&delivered](SeasonalThemeNotification) -> QCoro::Task<bool> {
                              ++delivered;
                              return deliverTo(nullptr, {}, false);
                            }));
  EXPECT_EQ(delivered, 0);
}

// The receipt is written after each delivery and not at the end. Christmas is shown, its receipt
// is refused, and the error stops the dispatch before newYear is offered. The retry shows both, so
// the total is 1 + 2 = 3.
TEST_F(DispatcherTest, AReceiptTheStoreRefusesFailsTheDispatchWithAStateError) {
  store->failWrites(true);
  std::vector<std::string> shown;
  try {
    await(dispatcher.dispatch("u1", kThirdOfJanuary, recording(shown)));
    FAIL() << "the dispatch succeeded";
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "Could not save seasonal notification receipt");
  }
  // Shown, but without a receipt: the next dispatch may show it again.
  EXPECT_EQ(shown, (std::vector<std::string>{"christmas:2025"}));
  store->failWrites(false);
  await(dispatcher.dispatch("u1", kThirdOfJanuary, recording(shown)));
  EXPECT_EQ(shown.size(), 3u);
}

// Two dispatches that overlap run one after the other: the second reads the
// first's receipts, so nothing is shown twice; a failed one does not block
// the next.
TEST_F(DispatcherTest, OverlappingDispatchesRunOneAfterTheOther) {
  // Holds the first dispatch inside its first delivery until the test opens it, which creates the
  // overlap on purpose instead of relying on timing.
  auto gate = std::make_shared<AsyncGate>();
  std::vector<std::string> shown;
  std::vector<std::string> order;
  auto held = [&, gate](SeasonalThemeNotification n) -> QCoro::Task<bool> {
    order.push_back("first " + n.receiptKey());
    // This inner lambda is a coroutine that suspends on the gate, so it captures nothing and
    // receives all it needs as parameters.
    return [](std::shared_ptr<AsyncGate> g, std::vector<std::string>* out,
              SeasonalThemeNotification note) -> QCoro::Task<bool> {
      co_await waitFor(g);
      out->push_back(note.receiptKey());
      co_return true;
    }(gate, &shown, n);
  };
  auto second = [&](SeasonalThemeNotification n) -> QCoro::Task<bool> {
    order.push_back("second " + n.receiptKey());
    return deliverTo(&shown, n, true);
  };
  bool firstDone = false, secondDone = false;
  // Raises a flag when a dispatch ends, so that both can be under way at once and be waited for
  // together; awaiting the first one here would never return, as the gate is still closed.
  auto run = [](QCoro::Task<void> t, bool* done) -> QCoro::Task<void> {
    co_await std::move(t);
    *done = true;
  };
  auto first = run(dispatcher.dispatch("u1", kThirdOfJanuary, held), &firstDone);
  auto next = run(dispatcher.dispatch("u1", kThirdOfJanuary, second), &secondDone);
  // Gives the second dispatch several chances to run. The single entry in order shows that it is
  // waiting its turn and not merely unscheduled.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(order, (std::vector<std::string>{"first christmas:2025"}));
  gate->open();
  ASSERT_TRUE(test::processEventsUntil([&] { return firstDone && secondDone; }));
  // No entry starts with "second": by the time that dispatch runs, both receipts exist and its
  // delivery is not called.
  EXPECT_EQ(order, (std::vector<std::string>{"first christmas:2025", "first newYear:2025"}));
  EXPECT_EQ(shown, (std::vector<std::string>{"christmas:2025", "newYear:2025"}));

  // A dispatch that fails leaves the queue free for the next one.
  auto failing = [](SeasonalThemeNotification) -> QCoro::Task<bool> {
    // The co_return after the throw makes this a coroutine, so the exception travels in the task
    // and surfaces where it is awaited, not at the call.
    return []() -> QCoro::Task<bool> {
      throw std::runtime_error("delivery broke");
      co_return false;
    }();
  };
  EXPECT_THROW(await(dispatcher.dispatch("u9", kThirdOfJanuary, failing)), std::runtime_error);
  await(dispatcher.dispatch("u9", kThirdOfJanuary, recording(shown)));
  EXPECT_EQ(shown.size(), 4u);
}

}  // namespace
}  // namespace ombrix
