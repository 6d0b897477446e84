#include <gtest/gtest.h>

#include "data/local/local_db_test_support.h"
#include "data/local/repositories/local_app_meta_repository.h"
#include "data/local/stores/live_discovery_history.h"

namespace ombrix {
namespace {

using test::await;

std::vector<std::string> recentPairs(const std::vector<LiveHistoryEntry>& entries) {
  std::vector<std::string> out;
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

}  // namespace
}  // namespace ombrix
