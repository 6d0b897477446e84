// The four statistics cells over the stand-in backend: their requests, the
// members they keep, and their failures.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backend/routes.h"
#include "backend/routes_stats.h"
#include "providers/profile_cells.h"
#include "providers/stats_cells.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using nlohmann::json;
using test::await;

// Reads the statistics cells through a provider container wired to the test backend, then compares
// the values they settle on and the requests the backend counted. SetUp inserts a profile and
// hands it to the container as the current one, so the tests can predict each request path from
// its id. Most reads go through settled, which listens only while it awaits. Canned replies have
// to be stored in the backend's database before the cell they concern is first read. TearDown
// awaits the container's disposal before the backend fixture goes down.
class StatsCells : public test::BackendTest {
 protected:
  void SetUp() override {
    test::BackendTest::SetUp();
    user = signUp("stats@example.com");
    profile.id = standin::insertProfile(backend->db(), user, {{"name", "Main"}}, 1000);
    profile.name = "Main";
    container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
        standinClientOverride(), currentProfileProvider.overrideWithData(profile)});
  }
  void TearDown() override {
    // The check covers a SetUp that stopped before the container was built, since TearDown still
    // runs then.
    if (container) await(container->dispose());
    container.reset();
    test::BackendTest::TearDown();
  }
  template <typename Cell>
  auto settled(const Cell& cell) {
    // The subscription lives until the function returns, so the cell has a listener while its
    // future is awaited and loses it right after. AchievementsGoWithTheirLastListener depends on
    // that release.
    auto listening = container->listen(cell, [](const auto&) {});
    return await(container->read(cell.future()));
  }
  // Counts by path without the query, so requests for 30d and 7d add up in one number. Where the
  // query matters, the tests ask answers instead.
  size_t statsCalls(const std::string& suffix = "") const {
    return backend->count("GET", "/profiles/" + profile.id + "/stats" + suffix);
  }

  std::string user;
  Profile profile;
  std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(StatsCells, EachCellAsksItsResourceWithItsQueryInOrder) {
  const ProfileStats stats = settled(profileStatsProvider(StatsKey{"en", "30d"}));
  EXPECT_GT(stats.totalWatchTimeSeconds, 0);
  // One entry for each day of the range.
  EXPECT_EQ(stats.watchTimeByDay.size(), 30u);
  EXPECT_FALSE(stats.mostWatchedChannels.empty());
  EXPECT_EQ(answers->count("/profiles/" + profile.id + "/stats?lang=en&range=30d"), 1u);

  const HeatmapData heatmap = settled(statsHeatmapProvider(12));
  // 12 weeks of 7 days make 84 days.
  EXPECT_EQ(heatmap.days.size(), 84u);
  EXPECT_EQ(answers->count("/stats/heatmap?weeks=12"), 1u);

  const RecapStats recap = settled(statsRecapProvider(RecapKey{"pt", "2025-12"}));
  EXPECT_TRUE(recap.dominantGenre);
  // The total is the length of the period, not the time watched: December has 31 days, so
  // 2,678,400 seconds.
  EXPECT_EQ(recap.periodTotalSeconds, 31 * 86400);
  EXPECT_EQ(answers->count("/stats/recap?lang=pt&period=2025-12"), 1u);

  const AchievementStatus achievements = settled(statsAchievementsProvider);
  EXPECT_FALSE(achievements.achievements.empty());
  EXPECT_EQ(statsCalls("/achievements"), 1u);
}

TEST_F(StatsCells, AMemberStaysUntilInvalidatedAndTheAccountChangeRefetchesAll) {
  // The two keys are built separately, so sharing a member shows that keys compare by value. Both
  // subscriptions are held to the end of the test.
  auto thirty = container->listen(profileStatsProvider(StatsKey{"en", "30d"}), [](const auto&) {});
  auto again = container->listen(profileStatsProvider(StatsKey{"en", "30d"}), [](const auto&) {});
  await(container->read(profileStatsProvider(StatsKey{"en", "30d"}).future()));
  EXPECT_EQ(statsCalls(), 1u) << "one member and one request for the same key";
  // Another range is another member and costs the second request; going back to 30d adds none.
  settled(profileStatsProvider(StatsKey{"en", "7d"}));
  settled(profileStatsProvider(StatsKey{"en", "30d"}));
  EXPECT_EQ(statsCalls(), 2u) << "a range already loaded shows without a request";

  container->invalidateGroup(statsRefreshGroup);
  // The 7d member has no listener left and is not read here, so the count goes from 2 to 3 and not
  // to 4.
  settled(profileStatsProvider(StatsKey{"en", "30d"}));
  EXPECT_EQ(statsCalls(), 3u) << "sign-in and sign-out fetch anew";
}

TEST_F(StatsCells, AchievementsGoWithTheirLastListener) {
  settled(statsAchievementsProvider);
  // The member need not vanish at the moment its listener does, so the test runs the event loop
  // until it is gone. Reading sooner could find the old member and make no second request.
  EXPECT_TRUE(
      test::processEventsUntil([&] { return !container->exists(statsAchievementsProvider); }));
  settled(statsAchievementsProvider);
  EXPECT_EQ(statsCalls("/achievements"), 2u);
}

TEST_F(StatsCells, FailuresFailTheMemberAndAchievementsTolerateOddLists) {
  // Replies are stored per resource and range, and each range is a member of its own, so the
  // failures in this test do not touch one another. A fractional 3.0 in max_streak is a type
  // error, not a value to round.
  standin::setStatsReply(backend->db(), "stats", "30d", json{{"max_streak", 3.0}});
  EXPECT_THROW(settled(profileStatsProvider(StatsKey{"en", "30d"})), TypeError);
  standin::setStatsReply(backend->db(), "stats", "90d", json{{"error", "down"}}, 500);
  EXPECT_THROW(settled(profileStatsProvider(StatsKey{"en", "90d"})), std::exception);
  // A recap has to be an object; a list in its place is a format error.
  standin::setStatsReply(backend->db(), "recap", "", json::array());
  EXPECT_THROW(settled(statsRecapProvider(RecapKey{"en", "2026-01"})), FormatException);
  EXPECT_GT(settled(profileStatsProvider(StatsKey{"en", "7d"})).totalWatchTimeSeconds, 0)
      << "another range still loads";

  standin::setStatsReply(backend->db(), "achievements", "", json{{"achievements", "none"}});
  // Text where the list belongs reads as no achievements, while the same kind of mistake in the
  // other cells fails them.
  EXPECT_TRUE(settled(statsAchievementsProvider).achievements.empty());
}

TEST_F(StatsCells, WithoutAProfileEveryCellFails) {
  // The container from SetUp is disposed of and awaited before the assignment below destroys it.
  await(container->dispose());
  container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
      standinClientOverride(),
      currentProfileProvider.overrideWith(
          [](state::Ref&) -> QCoro::Task<Profile> { throw StateError("No profile selected"); })});
  // The profile's own error reaches the reader with its type unchanged.
  EXPECT_THROW(settled(profileStatsProvider(StatsKey{"en", "30d"})), StateError);
  EXPECT_THROW(settled(statsAchievementsProvider), StateError);
  // The request path needs the profile's id, so without a profile nothing is sent.
  EXPECT_EQ(statsCalls(), 0u);
}

}  // namespace
}  // namespace ombrix
