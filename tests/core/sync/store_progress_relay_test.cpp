#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "base/async/clock.h"
#include "core/sync/store_progress_relay.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using std::chrono::milliseconds;

// Once the storing has started, a step whose work tells nothing still moves
// the count on at every tick of the relay's clock: never back and never to
// the step's end, which only the work's own end of the step passes. Ticks
// tell nothing while the parse goes on, nor once the relay is closed.
TEST(StoreProgressRelay, SilentStepsMoveOnWithTheClock) {
  constexpr int64_t kRows = 100000;
  FakeClock clock;
  QObject anchor;
  auto alive = std::make_shared<bool>(true);
  int64_t parsed = -1;
  std::vector<int64_t> stored;
  StoreProgressRelay::Callbacks callbacks;
  callbacks.onParsed = [&](int64_t rows, const std::string&) { parsed = rows; };
  callbacks.onStored = [&](int64_t done, int64_t total) {
    EXPECT_EQ(total, kRows);
    stored.push_back(done);
  };
  StoreProgressRelay relay(
      4, &anchor, alive, callbacks, [] { return kRows; }, "films", milliseconds(250), &clock);

  clock.advance(milliseconds(1000));
  QCoreApplication::processEvents();
  EXPECT_EQ(parsed, -1);
  EXPECT_TRUE(stored.empty());

  relay.progress()->stepDone();
  ASSERT_TRUE(test::processEventsUntil([&] { return !stored.empty(); }));
  EXPECT_EQ(parsed, kRows);
  relay.stagingFinished(kRows);
  for (int tick = 0; tick < 40; ++tick) clock.advance(milliseconds(250));
  // The first tick only sees the step begin; every later one tells more.
  ASSERT_EQ(stored.size(), 40u);
  EXPECT_EQ(stored.front(), kRows / 4);
  EXPECT_TRUE(std::adjacent_find(stored.begin(), stored.end(), std::greater_equal<>()) ==
              stored.end());
  EXPECT_LT(stored.back(), kRows / 2);

  relay.progress()->stepDone();
  ASSERT_TRUE(test::processEventsUntil([&] { return stored.back() == kRows / 2; }));
  relay.finished();
  EXPECT_EQ(stored.back(), kRows);
  const size_t told = stored.size();
  clock.advance(milliseconds(2000));
  relay.progress()->stepDone();
  QCoreApplication::processEvents();
  EXPECT_EQ(stored.size(), told);
}

}  // namespace
}  // namespace ombrix
