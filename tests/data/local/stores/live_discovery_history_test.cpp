#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "data/local/local_db_test_support.h"
#include "data/local/repositories/local_app_meta_repository.h"
#include "data/local/stores/live_discovery_history.h"

namespace ombrix {
namespace {

using test::await;

std::vector<std::string> recentPairs(const std::vector<LiveHistoryEntry>& entries) {
  std::vector<std::string> out;
  out.reserve(entries.size());
  for (const auto& e : entries) out.push_back(e.sourceId + "/" + e.channelId);
  return out;
}

TEST(LiveDiscoveryHistory, RecordKeepsEachChannelOnceNewestFirstWithItsViewingDays) {
  test::LocalDbFixture f;
  auto db = f.open();
  LocalAppMetaRepository meta(*db);
  DateTime now = DateTime::local(2026, 3, 10, 20);
  LiveDiscoveryHistory history(meta, [&] { return now; });

  await(history.record("a", "p1", "s1"));
  now = now.add(std::chrono::minutes(5));
  await(history.record("b", "p1", "s1"));
  now = now.add(std::chrono::minutes(5));
  await(history.record("a", "p1", "s2"));  // same id, another source: its own entry
  now = now.add(std::chrono::hours(24));
  await(history.record("a", "p1", "s1"));  // moves to the front, a second viewing day
  await(history.record("", "p1", "s1"));
  EXPECT_EQ(recentPairs(await(history.recent("p1"))),
            (std::vector<std::string>{"s1/a", "s2/a", "s1/b"}));
  const auto days = await(history.viewingDays("p1"));
  EXPECT_EQ(std::count_if(days.begin(), days.end(),
                          [](const auto& e) { return e.sourceId == "s1" && e.channelId == "a"; }),
            2);
  EXPECT_TRUE(await(history.recent("p2")).empty());

  for (int i = 0; i < 40; ++i) {
    now = now.add(std::chrono::minutes(1));
    await(history.record("c" + std::to_string(i), "p1", "s1"));
  }
  const auto recent = await(history.recent("p1"));
  ASSERT_EQ(recent.size(), LiveDiscoveryHistory::kRecentLimit);
  EXPECT_EQ(recent.front().channelId, "c39");
  for (const auto& e : await(history.viewingDays("p1"))) EXPECT_NE(e.channelId, "b");
  await(db->close());
}

TEST(LiveDiscoveryHistory, MalformedRowsReadAsEmptyOrSkipTheirBadEntries) {
  EXPECT_TRUE(LiveDiscoveryHistory::decode(std::string("{\"a\":1}")).empty());
  EXPECT_TRUE(LiveDiscoveryHistory::decode(std::string("not json")).empty());
  const auto entries = LiveDiscoveryHistory::decode(std::string(
      R"([["s1","a","2026-03-10T19:00:00.000Z"],["s1",2,"2026-03-10T19:00:00.000Z"],["s1","b","soon"]])"));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].channelId, "a");
  EXPECT_EQ(LiveDiscoveryHistory::encode(entries), R"([["s1","a","2026-03-10T19:00:00.000Z"]])");
}

// Local days in a zone with daylight saving; times are set on a fake clock.
class LiveDiscoveryHistoryDays : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    setenv("TZ", "Europe/Paris", 1);
    tzset();
  }
  void TearDown() override {
    await(db->close());
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

  std::string rowText(const std::string& key) { return await(meta.get(key)).value_or("<none>"); }

  std::optional<std::string> saved_;
  test::LocalDbFixture f;
  std::unique_ptr<AppDatabase> db = f.open();
  LocalAppMetaRepository meta{*db};
  DateTime now;  // set by each test, once the zone is in place
  LiveDiscoveryHistory history{meta, [this] { return now; }};
};

TEST_F(LiveDiscoveryHistoryDays, CountsLocalDaysAcrossTheClockChange) {
  // 23:30 and 00:30 lie on two local days (the clocks go forward that night);
  // three watches on the second day count once.
  now = DateTime::local(2026, 3, 28, 23, 30);
  await(history.record("a", "p1", "s1"));
  now = DateTime::local(2026, 3, 29, 0, 30);
  await(history.record("a", "p1", "s1"));
  for (int hour : {9, 15, 22}) {
    now = DateTime::local(2026, 3, 29, hour);
    await(history.record("b", "p1", "s1"));
  }
  now = DateTime::local(2026, 3, 30, 9);
  await(history.record("c", "p1", "s1"));
  now = DateTime::local(2026, 3, 31, 9);
  await(history.record("c", "p1", "s1"));
  now = DateTime::local(2026, 4, 1, 9);
  await(history.record("c", "p1", "s1"));

  const auto counts =
      LiveDiscoveryHistory::liveViewingDayCounts(await(history.viewingDays("p1")), now);
  EXPECT_EQ(counts.at({"s1", "a"}), 2);
  EXPECT_EQ(counts.at({"s1", "b"}), 1);
  EXPECT_EQ(counts.at({"s1", "c"}), 3);
  EXPECT_FALSE(counts.contains({"s2", "a"}));
  // Stored in UTC: 00:30 in Paris after the change is 23:30 Z the day before.
  EXPECT_NE(rowText("cache:live-view-days:p1").find("\"2026-03-28T23:30:00.000Z\""),
            std::string::npos);
}

TEST_F(LiveDiscoveryHistoryDays, WindowStartsAtLocalMidnightTwentySevenDaysBack) {
  // Today is 10 April (summer time); the window opens at midnight of 14 March
  // (winter time), not 27 × 24 hours before today's midnight.
  const DateTime today = DateTime::local(2026, 4, 10, 12);
  const std::vector<LiveHistoryEntry> entries = {
      {"in", "s1", DateTime::local(2026, 3, 14, 0, 30).toUtc()},
      {"out", "s1", DateTime::local(2026, 3, 13, 23, 30).toUtc()},
      {"later", "s1", today.add(std::chrono::minutes(1)).toUtc()},  // after now
      {"in", "s1", DateTime::local(2026, 4, 10, 8).toUtc()},
  };
  const auto counts = LiveDiscoveryHistory::liveViewingDayCounts(entries, today);
  EXPECT_EQ(counts.size(), 1u);
  EXPECT_EQ(counts.at({"s1", "in"}), 2);

  // A record drops what fell out of the window and what lies after now.
  await(meta.put("cache:live-recent:p1", LiveDiscoveryHistory::encode(entries)));
  await(meta.put("cache:live-view-days:p1", LiveDiscoveryHistory::encode(entries)));
  now = today;
  await(history.record("new", "p1", "s1"));
  std::vector<std::string> kept;
  for (const auto& e : await(history.viewingDays("p1"))) kept.push_back(e.channelId);
  EXPECT_EQ(kept, (std::vector<std::string>{"new", "in", "in"}));
}

TEST_F(LiveDiscoveryHistoryDays, RemoveDropsTheChannelUnderEverySourceAndWritesOnlyOnChange) {
  now = DateTime::local(2026, 3, 28, 23, 30);
  await(history.record("a", "p1", "s1"));
  await(history.record("b", "p1", "s1"));
  await(history.record("a", "p1", "s2"));
  await(history.remove("a", "p1"));
  EXPECT_EQ(recentPairs(await(history.recent("p1"))), (std::vector<std::string>{"s1/b"}));
  EXPECT_EQ(recentPairs(await(history.viewingDays("p1"))), (std::vector<std::string>{"s1/b"}));

  // A channel in neither row leaves the stored text as it was.
  const std::string odd = R"([["s1","b","2026-03-28T22:30:00.000Z"],42])";
  await(meta.put("cache:live-recent:p1", odd));
  await(history.remove("zzz", "p1"));
  EXPECT_EQ(rowText("cache:live-recent:p1"), odd);
}

TEST_F(LiveDiscoveryHistoryDays, EmptyIdsWriteNothing) {
  await(history.record("a", "", "s1"));
  await(history.record("a", "p1", ""));
  await(history.record("", "p1", "s1"));
  EXPECT_EQ(rowText("cache:live-recent:p1"), "<none>");
  EXPECT_EQ(rowText("cache:live-recent:"), "<none>");
  EXPECT_EQ(rowText("cache:live-view-days:p1"), "<none>");
}

TEST_F(LiveDiscoveryHistoryDays, WatchEmitsTheRowNowAndOnEveryChangeOfItsText) {
  now = DateTime::local(2026, 3, 28, 23, 30);
  std::vector<std::vector<std::string>> seen;
  auto subscription = history.watch("p1").listen(
      {[&](const std::vector<LiveHistoryEntry>& entries) { seen.push_back(recentPairs(entries)); },
       {},
       {}});
  ASSERT_TRUE(test::processEventsUntil([&] { return seen.size() == 1; }));
  EXPECT_TRUE(seen.front().empty());
  await(history.record("a", "p1", "s1"));
  ASSERT_TRUE(test::processEventsUntil([&] { return seen.size() == 2; }));
  EXPECT_EQ(seen.back(), (std::vector<std::string>{"s1/a"}));
  // A write of another key, or of the same text, emits nothing new.
  await(meta.put("cache:other", "1"));
  await(meta.put("cache:live-recent:p1", rowText("cache:live-recent:p1")));
  await(history.remove("a", "p1"));
  ASSERT_TRUE(test::processEventsUntil([&] { return seen.size() >= 3 && seen.back().empty(); }));
  EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
}  // namespace ombrix
