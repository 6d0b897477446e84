/*
 * Checks how live channels are gathered into groups by their group key, which row represents a
 * group, where the group is placed and how pages are cut. The tests insert channels, link them to
 * categories with an optional user order, and read them through the repository. Small hand-made
 * cases state the rules, and the larger ones compare the repository with a plain SQL query over
 * the same rows. The last two tests turn to the managed list, which is not grouped and also shows
 * hidden channels.
 */
#include <gtest/gtest.h>

#include <QString>

#include "catalogue_read_fixture.h"
#include "data/local/repositories/catalogue_sql.h"
#include "data/local/repositories/local_live_channel_repository.h"

namespace ombrix {
namespace {

using test::await;
using test::CatalogueFixture;
using test::idsOf;

LocalChannelsRowPatch live(const std::string& id, const std::string& source, int64_t order,
                           const std::string& quality, const std::string& group = "news") {
  // The id is passed a second time as the fourth argument, which is why "solo", a row with an
  // empty group key, can later be looked up by the key "solo".
  auto c = CatalogueFixture::item(id, source, "live", id, order);
  c.quality = quality;
  c.liveGroupKey = group;
  return c;
}

TEST(LiveGrouping, RepresentativeByPriorityThenOrderThenQualityThenId) {
  CatalogueFixture f;
  LocalLiveChannelRepository repo(*f.db);
  // The group "news" spans two sources. Three of its rows tie at source_order 3, so the choice
  // among them falls to source priority and then to quality.
  f.insert({live("a-hd", "A", 5, "HD"), live("a-4k", "A", 3, "4K"),
            live("b-hevc", "o'neil", 3, "HEVC"), live("b-fhd", "o'neil", 3, "FHD"),
            live("solo", "A", 1, "", ""), live("b-z", "o'neil", 9, "", "z")});
  for (const char* id : {"a-hd", "a-4k", "b-hevc", "b-fhd", "solo", "b-z"}) f.link(id, "cat");

  // No priorities: the smallest source_order (3) wins, then the live quality rank
  // (plain FHD before HEVC before 4K).
  auto groups = await(repo.findLiveCategoryGrouped("cat", true, 10, 0, std::nullopt));
  // No link has a user order, so groups are placed by their smallest source_order: 1 for solo, 3
  // for news, 9 for z.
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
  // The second argument is the number of the first placeholder. The caller keeps ?1 to ?3 for
  // itself and appends the returned arguments after its own.
  EXPECT_EQ(
      LocalLiveChannelRepository::sourcePriorityOrderExpr(SourcePriority{{"b", 1}, {"a", 2}}, 4)
          .sql,
      "CASE source_id WHEN ?4 THEN 1 WHEN ?5 THEN 2 ELSE 999999 END ASC, source_order ASC");

  // Grouped, the six channels make news, solo and z. Ungrouped, each channel counts by itself.
  EXPECT_EQ(await(repo.countLiveCategoryGroups("cat", true)), 3);
  EXPECT_EQ(await(repo.countLiveCategoryGroups("cat", false)), 6);
  auto ungrouped = await(repo.findLiveCategoryGrouped("cat", false, 10, 0, std::nullopt));
  EXPECT_EQ(ungrouped.size(), 6u);
  for (const auto& g : ungrouped) EXPECT_EQ(g.variantCount, 1);

  // Lists variants in an order of its own: a-4k comes before b-fhd here, while for equal
  // source_order the representative above is the plain FHD row.
  EXPECT_EQ(idsOf(await(repo.liveQualityVariantsAcrossSources("news", {"A", "o'neil"}))),
            (std::vector<std::string>{"a-4k", "b-fhd", "b-hevc", "a-hd"}));
  // An empty key finds nothing, although solo has one. Otherwise unrelated channels without a key
  // would appear as variants of each other.
  EXPECT_TRUE(await(repo.liveQualityVariantsByGroup("", "A")).empty());
  // A row without a group key is the group of its own id.
  EXPECT_EQ(idsOf(await(repo.liveQualityVariantsAcrossSources("solo", {"A", "o'neil"}))),
            (std::vector<std::string>{"solo"}));
  // solo belongs to source A, so looking in the other source gives an empty list.
  EXPECT_EQ(idsOf(await(repo.liveQualityVariantsByGroup("solo", "o'neil"))),
            std::vector<std::string>{});
  EXPECT_EQ(idsOf(await(repo.liveQualityVariantsByGroup("news", "o'neil"))),
            (std::vector<std::string>{"b-fhd", "b-hevc"}));
  EXPECT_EQ(await(repo.findByLiveGroupKey("news"))->sourceOrder, 3);
  EXPECT_EQ(await(repo.findByLiveGroupKey("solo"))->id, "solo");  // lower-cased cleaned name
  EXPECT_FALSE(await(repo.findByLiveGroupKey("")));
}

TEST(LiveGrouping, AcrossCategoriesCountsAChannelOnceWithTotals) {
  CatalogueFixture f;
  LocalLiveChannelRepository repo(*f.db);
  f.insert({live("x1", "A", 1, "", "x"), live("x2", "A", 2, "", "x"), live("y", "A", 3, "", "y")});
  // x1 is in both categories with user orders 5 and 1, and the smaller one counts. x2 has no user
  // order.
  f.link("x1", "c1", 5);
  f.link("x1", "c2", 1);
  f.link("x2", "c2");
  f.link("y", "c1", 0);
  auto groups = await(repo.findLiveGroupedAcrossCategories({"c1", "c2"}, true, 10, std::nullopt));
  // y has position 0 and group x position 1, so y comes first although its source_order is the
  // largest.
  ASSERT_EQ(idsOf(groups), (std::vector<std::string>{"y", "x1"}));
  // Group x has three links but two channels; x1 must not be counted once per category.
  EXPECT_EQ(groups[1].variantCount, 2);
  EXPECT_EQ(groups[0].totalGroups, 2);
  // Offset 5 lies past the only page, which gives an empty list and no error.
  EXPECT_TRUE(
      await(repo.findLiveGroupedAcrossCategories({"c1"}, true, 10, std::nullopt, 5)).empty());
}

// The grouped reads against the plain window query over the same rows: ties
// in source_order and place, missing and empty group keys, hidden and
// non-live rows, priorities and pages past either end.
TEST(LiveGrouping, GroupedReadsPickAndPlaceAsTheWindowQueryDoes) {
  CatalogueFixture f;
  LocalLiveChannelRepository repo(*f.db);
  const std::vector<std::string> sources{"A", "B", "o'neil"};
  const std::vector<std::string> qualities{"", "HD", "4K", "uhd HEVC", "HEVC", "2160p", "FHD"};
  std::vector<LocalChannelsRowPatch> rows;
  // A fixed seed makes a run repeatable. The compiler may choose the order in which the arguments
  // below call next(), so the rows can differ between compilers; that does no harm, as both sides
  // of each comparison read the same rows.
  uint32_t seed = 7;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    // Takes the upper bits, because the low bits of such a generator repeat after short cycles.
    // The unsigned multiplication wraps by definition.
    return (seed >> 16) % n;
  };
  for (int i = 0; i < 160; ++i) {
    // The loop index at the end keeps ids unique when the random number repeats. The number in
    // front makes id order differ from insertion order, so a tie decided by insertion order would
    // show.
    auto c = CatalogueFixture::item("ch-" + std::to_string(next(1000)) + "-" + std::to_string(i),
                                    sources[next(3)], next(9) == 0 ? "movie" : "live",
                                    "n" + std::to_string(i), next(6));
    c.quality = qualities[next(qualities.size())];
    const uint32_t group = next(14);
    // Of 14 outcomes, 0 to 9 give a shared key, 10 an empty key, and 11 to 13 leave the field
    // untouched.
    if (group < 10) c.liveGroupKey = "g" + std::to_string(group);
    if (group == 10) c.liveGroupKey = "";
    c.isHidden = next(12) == 0;
    rows.push_back(std::move(c));
  }
  f.insert(rows);
  for (const auto& row : rows) {
    for (const char* category : {"c1", "c2", "c3"}) {
      if (next(3) != 0) continue;
      const uint32_t place = next(8);
      // 0 and 1 become a null user order and 2 to 7 are kept, which gives many ties and many
      // nulls.
      f.link(row.id.value(), category, place < 2 ? std::nullopt : std::optional<int64_t>(place));
    }
  }

  // A template with %k for the partition, %o for the source order and %u for the user order. The
  // id ends the ordering, so exactly one row per partition gets _rn = 1.
  const std::string windows =
      "ROW_NUMBER() OVER (PARTITION BY %k ORDER BY %o, " +
      std::string(LocalLiveChannelRepository::kLiveQualityRankSql) +
      ", c.id ASC) AS _rn, COUNT(*) OVER (PARTITION BY %k) AS _vcount, MIN(%u) OVER (PARTITION "
      "BY %k) AS _sort_order, MIN(c.source_order) OVER (PARTITION BY %k) AS _source_order";
  auto windowsFor = [&](bool grouped, const std::string& order, const std::string& userOrder) {
    // QString::replace changes every occurrence, and %k stands here four times. Later replacements
    // also scan text put in earlier, so an inserted expression must not contain %o or %u itself.
    QString text = QString::fromStdString(windows);
    text.replace("%k", LocalLiveChannelRepository::partitionExpression(grouped));
    text.replace("%o", QString::fromStdString(order));
    text.replace("%u", QString::fromStdString(userOrder));
    return text.toStdString();
  };
  // SQLite sorts nulls first in ascending order, so NULLS LAST is needed to put groups without a
  // user order behind those with one.
  const std::string placement =
      " WHERE _rn = 1 ORDER BY _sort_order NULLS LAST, _source_order ASC, id ASC";

  // No priorities and an empty set are separate cases, labelled 99 and 0. The last one leaves two
  // sources tied at the fallback value.
  const std::vector<std::optional<SourcePriority>> priorities{
      std::nullopt, SourcePriority{}, SourcePriority{{"B", 1}, {"o'neil", 2}},
      SourcePriority{{"A", 3}}};
  // In SQLite a limit of -1 means no limit and a negative offset counts as 0, and the repository
  // has to agree. Offset 400 is past the end, since there are only 160 channels.
  const std::vector<std::pair<int64_t, int64_t>> pages{{-1, 0}, {10, 0}, {10, 5},  {7, 400},
                                                       {0, 0},  {5, -3}, {1000, 3}};
  for (const bool grouped : {true, false}) {
    for (const auto& priority : priorities) {
      for (const auto& [limit, offset] : pages) {
        const std::string label = std::string(grouped ? "grouped" : "separate") + " limit " +
                                  std::to_string(limit) + " offset " + std::to_string(offset) +
                                  " priorities " + std::to_string(priority ? priority->size() : 99);
        // Category, limit and offset take ?1 to ?3, so the priority placeholders start at 4 and
        // their arguments must be appended in that order. The read across two categories has one
        // argument more and starts at 5.
        SqlPiece one = LocalLiveChannelRepository::sourcePriorityOrderExpr(priority, 4);
        db::SqlArgs oneArgs{std::string("c1"), limit, offset};
        oneArgs.insert(oneArgs.end(), one.args.begin(), one.args.end());
        const auto expectedOne = LocalLiveChannelRepository::groupsOf(await(f.db->select(
            "SELECT * FROM (SELECT c.*, " + windowsFor(grouped, one.sql, "lcc.user_order") +
                " FROM local_channels c INNER JOIN local_channel_categories lcc ON "
                "lcc.channel_id = c.id WHERE lcc.category_id = ?1 AND c.type = 'live' AND "
                "c.is_hidden = 0)" +
                placement + " LIMIT ?2 OFFSET ?3",
            oneArgs)));
        const auto oneRead =
            await(repo.findLiveCategoryGrouped("c1", grouped, limit, offset, priority));
        EXPECT_EQ(idsOf(oneRead), idsOf(expectedOne)) << label;
        // The id check above does not stop the test when it fails, so the loop runs to the shorter
        // length to avoid reading past an end.
        for (size_t i = 0; i < std::min(oneRead.size(), expectedOne.size()); ++i) {
          EXPECT_EQ(oneRead[i].variantCount, expectedOne[i].variantCount) << label << " #" << i;
          EXPECT_EQ(oneRead[i].channel, expectedOne[i].channel) << label << " #" << i;
          EXPECT_FALSE(oneRead[i].totalGroups) << label;
        }

        SqlPiece across = LocalLiveChannelRepository::sourcePriorityOrderExpr(priority, 5);
        db::SqlArgs acrossArgs{std::string("c2"), std::string("c3"), limit, offset};
        acrossArgs.insert(acrossArgs.end(), across.args.begin(), across.args.end());
        // The inner GROUP BY reduces a channel in both categories to one row with its smallest
        // user order, so it is counted once. The total is taken after _rn = 1 but before LIMIT, so
        // it counts all groups and not those on the page.
        const auto expectedAcross = LocalLiveChannelRepository::groupsOf(await(f.db->select(
            "SELECT *, COUNT(*) OVER () AS _total_groups FROM (SELECT c.*, " +
                windowsFor(grouped, across.sql, "c._user_order") +
                " FROM (SELECT lc.*, MIN(lcc.user_order) AS _user_order FROM local_channels lc "
                "INNER JOIN local_channel_categories lcc ON lcc.channel_id = lc.id WHERE "
                "lcc.category_id IN (?1, ?2) AND lc.type = 'live' AND lc.is_hidden = 0 GROUP BY "
                "lc.id) c)" +
                placement + " LIMIT ?3 OFFSET ?4",
            acrossArgs)));
        const auto acrossRead = await(
            repo.findLiveGroupedAcrossCategories({"c2", "c3"}, grouped, limit, priority, offset));
        EXPECT_EQ(idsOf(acrossRead), idsOf(expectedAcross)) << label;
        for (size_t i = 0; i < std::min(acrossRead.size(), expectedAcross.size()); ++i) {
          EXPECT_EQ(acrossRead[i].variantCount, expectedAcross[i].variantCount) << label;
          EXPECT_EQ(acrossRead[i].totalGroups, expectedAcross[i].totalGroups) << label;
        }
      }
    }
  }
}

TEST(LiveGrouping, ManagedListMatchesPercentAndUnderscoreLiterally) {
  CatalogueFixture f;
  LocalLiveChannelRepository repo(*f.db);
  auto a = live("a", "A", 1, "", "a");
  a.searchName = "100% news";
  // With % as a wildcard, "100%" would also match "1000 news". In the same way "myxtv" is there to
  // be wrongly matched by "MY_" if the underscore were one.
  auto b = live("b", "A", 2, "", "b");
  b.searchName = "1000 news";
  auto h = live("h", "A", 3, "", "h");
  h.searchName = "my_tv";
  h.isHidden = true;
  auto u = live("u", "A", 4, "", "u");
  u.searchName = "myxtv";
  u.userRename = "";
  auto r = live("r", "A", 5, "", "r");
  r.searchName = "other";
  r.userRename = "My Rename";
  f.insert({a, b, h, u, r});
  for (const char* id : {"a", "b", "h", "u", "r"}) f.link(id, "c");
  // r is found through its user rename; its search name "other" does not contain the text.
  EXPECT_EQ(idsOf(await(repo.browseManagedLiveChannels({"c"}, 0, "Renam"))),
            (std::vector<std::string>{"r"}));
  EXPECT_EQ(idsOf(await(repo.browseManagedLiveChannels({"c"}, 0, "100%"))),
            (std::vector<std::string>{"a"}));
  // Finds h although it is hidden and its name is in lower case.
  EXPECT_EQ(idsOf(await(repo.browseManagedLiveChannels({"c"}, 0, "MY_"))),
            (std::vector<std::string>{"h"}));
  // A search of blanks is no search: all five channels come back, the hidden one included.
  EXPECT_EQ(await(repo.browseManagedLiveChannels({"c"}, 0, "   ")).size(), 5u);
  // An empty category list means no channels, not a list without a category filter.
  EXPECT_EQ(await(repo.liveChannels(10, std::nullopt, 0, std::nullopt, std::vector<std::string>{}))
                .size(),
            0u);
  // Unlike the managed list, this read leaves out the hidden h.
  EXPECT_EQ(await(repo.liveChannels(10, std::string("c"))).size(), 4u);
}

// Pages of 100 over three categories: equal positions across categories
// (ties fall by id), user orders (a channel in two categories by its
// smaller one), a search. The pages join into the whole ordered list, each
// channel once and read whole.
TEST(LiveGrouping, ManagedPagesJoinIntoTheWholeOrderedList) {
  CatalogueFixture f;
  LocalLiveChannelRepository repo(*f.db);
  std::vector<LocalChannelsRowPatch> rows;
  for (int i = 0; i < 260; ++i) {
    // i % 90 gives up to three channels the same source_order, for example ch0, ch90 and ch180, so
    // the id has to settle their order.
    auto row = live("ch" + std::to_string(i), "A", i % 90, i % 4 == 0 ? "4K" : "HD");
    row.searchName = (i % 3 == 0 ? "sport " : "news ") + std::to_string(i);
    rows.push_back(std::move(row));
  }
  f.insert(std::move(rows));
  for (int i = 0; i < 260; ++i) {
    const std::string id = "ch" + std::to_string(i);
    // Every seventh channel has a user order, which falls below zero after i = 200: ch203 gets -3
    // and comes before channels with no user order.
    const std::optional<int64_t> userOrder =
        i % 7 == 0 ? std::optional<int64_t>(200 - i) : std::nullopt;
    f.link(id, "c" + std::to_string(i % 3), userOrder);
    // Every tenth channel joins a second category. ch70 has 130 in c1 and 20 in c2, so its
    // position is 20. ch10 has null in c1 and 10 in c2, and MIN skips the null.
    if (i % 10 == 0) f.link(id, "c" + std::to_string((i + 1) % 3), int64_t{i % 50});
  }
  const std::vector<std::string> members{"c0", "c1", "c2"};
  for (const std::string query : {"", "spo"}) {
    std::string sql =
        "SELECT c.* FROM local_channels c JOIN local_channel_categories lcc ON lcc.channel_id = "
        "c.id WHERE lcc.category_id IN ('c0', 'c1', 'c2') AND c.type = 'live'";
    if (!query.empty()) sql += " AND c.search_name LIKE '%" + query + "%'";
    // A channel is placed by its smallest user order, or by source_order when it has none. GROUP
    // BY keeps a channel of two categories to one row.
    const std::vector<LocalChannel> expected = catalogue_sql::channelsOf(
        await(f.db->select(sql + " GROUP BY c.id ORDER BY COALESCE(MIN(lcc.user_order), "
                                 "c.source_order), c.source_order, c.id")));
    // Makes sure the comparison is not between near-empty lists: 260 channels match without a
    // search and 87 with "spo".
    ASSERT_GT(expected.size(), 80u) << query;
    std::vector<LocalChannel> paged;
    // The step has to equal the repository's page size: a larger one would skip rows and a smaller
    // one repeat them. Without a search the pages hold 100, 100 and 60 rows, and the empty fourth
    // ends the loop.
    for (int64_t offset = 0;; offset += 100) {
      std::vector<LocalChannel> page =
          await(repo.browseManagedLiveChannels(members, offset, query));
      if (page.empty()) break;
      for (LocalChannel& row : page) paged.push_back(std::move(row));
    }
    EXPECT_EQ(paged, expected) << query;
  }
}

}  // namespace
}  // namespace ombrix
