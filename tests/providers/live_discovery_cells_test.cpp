/*
 * Checks that the live player's record service stamps viewing history with the container's clock,
 * by recording two channels five minutes apart and listening to the local history.
 */
#include <gtest/gtest.h>

#include "base/async/clock.h"
#include "core/player/live_player_services.h"
#include "providers/live_discovery_cells.h"
#include "providers/live_player_cells.h"
#include "support/app_database_override.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;

TEST(LiveDiscoveryCells, PlayerRecordsTheChannelAtTheContainerClock) {
  test::TempDir dir;
  const DateTime start = DateTime::utc(2026, 3, 10, 19, 0);
  // The clock runs in local time, yet the entries must equal the UTC start.
  FakeClock clock(start.toLocal());
  state::ProviderContainer container({test::appDatabaseIn(dir.path())}, clock);
  std::vector<std::vector<LiveHistoryEntry>> seen;
  auto listening = container.listen(liveDiscoveryLocalHistoryProvider("p1"), [&](const auto& next) {
    if (next.hasValue()) seen.push_back(next.requireValue());
  });

  const LivePlayerServices services = livePlayerServices(container);
  await(services.recordRecentChannel("c1", "p1", "s1"));
  clock.advance(std::chrono::minutes(5));
  await(services.recordRecentChannel("c2", "p1", "s1"));

  // An update may hold only the first entry, so the test waits for both.
  ASSERT_TRUE(test::processEventsUntil([&] { return !seen.empty() && seen.back().size() == 2; }));
  EXPECT_EQ(seen.back()[0], (LiveHistoryEntry{"c2", "s1", start.add(std::chrono::minutes(5))}));
  EXPECT_EQ(seen.back()[1], (LiveHistoryEntry{"c1", "s1", start}));
  const auto days = await(container.read(liveDiscoveryViewingDaysProvider("p1").future()));
  // Both views fall on one day, so two results mean one per channel and not one per day.
  EXPECT_EQ(LiveDiscoveryHistory::liveViewingDayCounts(days, clock.now()).size(), 2u);
  listening.close();
  await(container.dispose());
}

}  // namespace
}  // namespace ombrix
