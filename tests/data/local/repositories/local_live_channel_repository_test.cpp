#include <gtest/gtest.h>

#include "catalogue_read_fixture.h"
#include "data/local/repositories/local_live_channel_repository.h"

namespace ombrix {
namespace {

using test::await;
using test::CatalogueFixture;
using test::idsOf;

LocalChannelsRowPatch live(const std::string& id, const std::string& source, int64_t order,
                           const std::string& quality, const std::string& group = "news") {
  auto c = CatalogueFixture::item(id, source, "live", id, order);
  c.quality = quality;
  c.liveGroupKey = group;
  return c;
}

TEST(LiveGrouping, RepresentativeByPriorityThenOrderThenQualityThenId) {
  CatalogueFixture f;
  LocalLiveChannelRepository repo(*f.db);
  f.insert({live("a-hd", "A", 5, "HD"), live("a-4k", "A", 3, "4K"),
            live("b-hevc", "o'neil", 3, "HEVC"), live("b-fhd", "o'neil", 3, "FHD"),
            live("solo", "A", 1, "", ""), live("b-z", "o'neil", 9, "", "z")});
  for (const char* id : {"a-hd", "a-4k", "b-hevc", "b-fhd", "solo", "b-z"}) f.link(id, "cat");

  // No priorities: the smallest source_order (3) wins, then the live quality rank
  // (plain FHD before HEVC before 4K).
  auto groups = await(repo.findLiveCategoryGrouped("cat", true, 10, 0, std::nullopt));
  ASSERT_EQ(idsOf(groups), (std::vector<std::string>{"solo", "b-fhd", "b-z"}));
  EXPECT_EQ(groups[1].variantCount, 4);
  EXPECT_EQ(groups[0].variantCount, 1);  // empty group key: a group of its own
  EXPECT_FALSE(groups[1].totalGroups);

  // A source id with an apostrophe is bound, not spliced into the SQL.
  auto preferA = await(repo.findLiveCategoryGrouped("cat", true, 10, 0, SourcePriority{{"A", 1}}));
  EXPECT_EQ(idsOf(preferA)[1], "a-4k");
  auto preferB = await(
      repo.findLiveCategoryGrouped("cat", true, 10, 0, SourcePriority{{"o'neil", 1}, {"A", 2}}));
  EXPECT_EQ(idsOf(preferB)[1], "b-fhd");
  EXPECT_EQ(
      LocalLiveChannelRepository::sourcePriorityOrderExpr(SourcePriority{{"b", 1}, {"a", 2}}, 4)
          .sql,
      "CASE source_id WHEN ?4 THEN 1 WHEN ?5 THEN 2 ELSE 999999 END ASC, source_order ASC");

  EXPECT_EQ(await(repo.countLiveCategoryGroups("cat", true)), 3);
  EXPECT_EQ(await(repo.countLiveCategoryGroups("cat", false)), 6);
  auto ungrouped = await(repo.findLiveCategoryGrouped("cat", false, 10, 0, std::nullopt));
  EXPECT_EQ(ungrouped.size(), 6u);
  for (const auto& g : ungrouped) EXPECT_EQ(g.variantCount, 1);

  EXPECT_EQ(idsOf(await(repo.liveQualityVariantsAcrossSources("news", {"A", "o'neil"}))),
            (std::vector<std::string>{"a-4k", "b-fhd", "b-hevc", "a-hd"}));
  EXPECT_TRUE(await(repo.liveQualityVariantsByGroup("", "A")).empty());
  EXPECT_EQ(await(repo.findByLiveGroupKey("news"))->sourceOrder, 3);
  EXPECT_EQ(await(repo.findByLiveGroupKey("solo"))->id, "solo");  // lower-cased cleaned name
  EXPECT_FALSE(await(repo.findByLiveGroupKey("")));
}

TEST(LiveGrouping, AcrossCategoriesCountsAChannelOnceWithTotals) {
  CatalogueFixture f;
  LocalLiveChannelRepository repo(*f.db);
  f.insert({live("x1", "A", 1, "", "x"), live("x2", "A", 2, "", "x"), live("y", "A", 3, "", "y")});
  f.link("x1", "c1", 5);
  f.link("x1", "c2", 1);
  f.link("x2", "c2");
  f.link("y", "c1", 0);
  auto groups = await(repo.findLiveGroupedAcrossCategories({"c1", "c2"}, true, 10, std::nullopt));
  ASSERT_EQ(idsOf(groups), (std::vector<std::string>{"y", "x1"}));
  EXPECT_EQ(groups[1].variantCount, 2);
  EXPECT_EQ(groups[0].totalGroups, 2);
  EXPECT_TRUE(
      await(repo.findLiveGroupedAcrossCategories({"c1"}, true, 10, std::nullopt, 5)).empty());
}

TEST(LiveGrouping, ManagedListMatchesPercentAndUnderscoreLiterally) {
  CatalogueFixture f;
  LocalLiveChannelRepository repo(*f.db);
  auto a = live("a", "A", 1, "", "a");
  a.searchName = "100% news";
  auto b = live("b", "A", 2, "", "b");
  b.searchName = "1000 news";
  auto h = live("h", "A", 3, "", "h");
  h.searchName = "my_tv";
  h.isHidden = true;
  auto u = live("u", "A", 4, "", "u");
  u.searchName = "myxtv";
  f.insert({a, b, h, u});
  for (const char* id : {"a", "b", "h", "u"}) f.link(id, "c");
  EXPECT_EQ(idsOf(await(repo.browseManagedLiveChannels({"c"}, 0, "100%"))),
            (std::vector<std::string>{"a"}));
  EXPECT_EQ(idsOf(await(repo.browseManagedLiveChannels({"c"}, 0, "MY_"))),
            (std::vector<std::string>{"h"}));
  EXPECT_EQ(await(repo.browseManagedLiveChannels({"c"}, 0, "   ")).size(), 4u);
  EXPECT_EQ(await(repo.liveChannels(10, std::nullopt, 0, std::nullopt, std::vector<std::string>{}))
                .size(),
            0u);
  EXPECT_EQ(await(repo.liveChannels(10, std::string("c"))).size(), 3u);
}

}  // namespace
}  // namespace ombrix
