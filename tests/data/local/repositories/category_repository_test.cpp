/*
 * Runs the category repository against a database opened anew for each test, with live items of
 * two sources and three categories as the common start. The tests write links through
 * replaceCategoryLinks or addCategoryLinks, then read the tables with plain SQL, so that what is
 * stored is checked apart from the repository's own reads. Tests that need to count work or change
 * triggers call replaceCategoryLinksOn inside a write of their own. Several tests empty
 * local_browse_dirty_categories just before the step they measure, because earlier writes leave
 * notes there too.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>

#include "catalogue_fixture.h"
#include "data/local/browse_category_previews.h"

namespace ombrix {
namespace {

using test::await;

// Sets the two keys only, so a link built here carries no custom position.
LocalChannelCategoriesRowPatch link(const std::string& channel, const std::string& category) {
  LocalChannelCategoriesRowPatch l;
  l.channelId = channel;
  l.categoryId = category;
  return l;
}

// Members are built in the order they are declared: the database is opened from f, and both
// repositories are built on the open database, so db has to stay between them.
struct CategoryRepositoryTest : ::testing::Test {
  test::LocalDbFixture f;
  std::unique_ptr<AppDatabase> db = f.open();
  LocalChannelRepository channels{*db};
  LocalCategoryRepository repo{*db};
  void SetUp() override {
    std::vector<LocalChannelsRowPatch> rows{test::item("a", "1", "live", "A"),
                                            test::item("b", "2", "live", "B")};
    await(channels.diffApply(rows, "src"));
    // An item of a second source, written with SQL so that it stays outside the diffApply of
    // "src". Tests link it to the categories of "src" to see that replacing that source's links
    // leaves it alone.
    await(db->execute(
        "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
        "cleaned_name, source_order) VALUES ('other', 'src2', '1', 'live', 'O', 'O', 0)"));
    std::vector<LocalCategoriesRowPatch> cats;
    // c1 and c2 share display order 1, so only the name can decide between them: the expected
    // order is c3 (0), then c2 "Alpha", then c1 "Zeta".
    for (auto [id, name, order] : {std::tuple{"c1", "Zeta", 1}, std::tuple{"c2", "Alpha", 1},
                                   std::tuple{"c3", "First", 0}}) {
      auto c = LocalCategoriesRowPatch::insert(id, "src", name, "live");
      c.displayOrder = order;
      cats.push_back(c);
    }
    await(repo.bulkUpsert(cats));
  }
  // Sorted by both keys, so that comparisons don't depend on the order in which the links were
  // written.
  std::vector<std::pair<std::string, std::string>> links() {
    auto rs =
        await(db->select("SELECT channel_id, category_id FROM local_channel_categories "
                         "ORDER BY 1, 2"));
    std::vector<std::pair<std::string, std::string>> out;
    for (size_t i = 0; i < rs.size(); ++i) out.emplace_back(rs[i][0].asText(), rs[i][1].asText());
    return out;
  }
  void TearDown() override { await(db->close()); }
};

TEST_F(CategoryRepositoryTest, ReplacingLinksKeepsSurvivorsWithTheirOrderAndSparesOtherSources) {
  std::vector<LocalChannelCategoriesRowPatch> first{link("a", "c1"), link("b", "c1"),
                                                    link("other", "c1")};
  await(repo.replaceCategoryLinks("src", first, true));
  std::vector<std::pair<std::string, int64_t>> order{{"b", 0}, {"a", 1}};
  // Puts "b" before "a", the reverse of their ids, so the positions can't be mistaken for a
  // default order.
  await(repo.setUserOrder({"c1"}, order));

  // Same links twice: nothing changes; then "a" moves from c1 to c2.
  await(repo.replaceCategoryLinks("src", first, false));
  // The links passed in carry no positions, so 1 and 0 can only be the stored ones: a surviving
  // link has to be left in place, not deleted and inserted again.
  EXPECT_EQ(await(repo.userOrderForCategory("c1")),
            (std::map<std::string, int64_t>{{"a", 1}, {"b", 0}}));
  std::vector<LocalChannelCategoriesRowPatch> moved{link("a", "c2"), link("b", "c1")};
  // "other" is missing from this list and yet keeps its link, since only links of the source's own
  // items are removed.
  await(repo.replaceCategoryLinks("src", moved, false));
  EXPECT_EQ(links(), (std::vector<std::pair<std::string, std::string>>{
                         {"a", "c2"}, {"b", "c1"}, {"other", "c1"}}));
  // The position belongs to the link, not to the item: "a" loses its 1 along with the c1 link and
  // starts in c2 without one, while "b" keeps 0.
  EXPECT_EQ(await(repo.userOrderForCategory("c1")), (std::map<std::string, int64_t>{{"b", 0}}));
  EXPECT_TRUE(await(repo.userOrderForCategory("c2")).empty());

  // No links: every link of the source's items goes, whatever sourceWasEmpty says.
  await(repo.replaceCategoryLinks("src", std::vector<LocalChannelCategoriesRowPatch>{}, true));
  EXPECT_EQ(links(), (std::vector<std::pair<std::string, std::string>>{{"other", "c1"}}));
}

TEST_F(CategoryRepositoryTest, ListsNamesAndDeletesBySource) {
  std::vector<LocalChannelCategoriesRowPatch> all{link("a", "c1"), link("a", "c2"),
                                                  link("a", "c3")};
  await(repo.addCategoryLinks(all));
  // A repeated id gives one entry with each name once, and an id without links gives no entry at
  // all, not an empty list.
  auto names = await(repo.getCategoryNamesByChannelIds({"a", "a", "zzz"}));
  EXPECT_EQ(names,
            (std::map<std::string, std::vector<std::string>>{{"a", {"First", "Alpha", "Zeta"}}}));
  EXPECT_TRUE(await(repo.getCategoryNamesByChannelIds({})).empty());
  std::set<std::string> none;
  auto listed = await(repo.listBySource("src", none));
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[1].name, "Alpha");
  std::set<std::string> exclude{"c3"};
  EXPECT_EQ(await(repo.listBySource("src", exclude)).size(), 2u);
  std::set<std::string> cats{"c1", "c2"};
  // "a" is linked to both categories but comes back once.
  EXPECT_EQ(await(repo.getChannelIdsByCategoryIds(cats)), (std::set<std::string>{"a"}));

  std::set<std::string> keepAll{"c1", "c2", "c3"};
  // The result is the number of categories deleted. Of the three, keeping all deletes 0, keeping
  // c2 deletes 2, and an empty keep set then deletes the last one.
  EXPECT_EQ(await(repo.deleteBySourceWhereNotIn("src", keepAll)), 0);
  std::set<std::string> keep{"c2"};
  EXPECT_EQ(await(repo.deleteBySourceWhereNotIn("src", keep)), 2);
  EXPECT_EQ(await(repo.deleteBySourceWhereNotIn("src", none)), 1);
}

TEST_F(CategoryRepositoryTest, StaleCategoriesAreDeletedInSlices) {
  std::vector<LocalCategoriesRowPatch> many;
  many.reserve(1200);
  for (int i = 0; i < 1200; ++i) {
    many.push_back(LocalCategoriesRowPatch::insert("m" + std::to_string(i), "src", "M", "movie"));
  }
  await(repo.bulkUpsert(many));
  std::set<std::string> keep{"c1"};
  // 1200 new categories and the three from SetUp make 1203, less the one kept. The count has to
  // add up over all slices, and over both types, as the new ones are "movie" and the others
  // "live".
  EXPECT_EQ(await(repo.deleteBySourceWhereNotIn("src", keep)), 1202);
}

// A re-sync after every item of a source moved to another category (a
// provider that regrouped its playlist): the stale links go and the new ones
// come with work in proportion to the links, each difference found through
// the keys of the other side; the categories either touched are noted once
// for their previews, and the link triggers note later writes again.
TEST_F(CategoryRepositoryTest, MovingEveryLinkCostsInProportionAndNotesTheTouchedCategories) {
  // Hides the fixture's links() within this test. Item i goes to group i % 20, so the old and the
  // new set have the same items and 20 categories each, with no link in common.
  const auto links = [](const std::string& source, int n, const std::string& group) {
    std::vector<LocalChannelCategoriesRowPatch> out;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      out.push_back(link(source + "-" + std::to_string(i), group + "-" + std::to_string(i % 20)));
    }
    return out;
  };
  // The virtual machine's steps (in hundreds) of the moving write.
  const auto movingWork = [&](int n) {
    // The size is part of the source name, so the second run shares no items or categories with
    // the first, whose rows are still stored.
    const std::string source = "bulk" + std::to_string(n);
    std::vector<LocalChannelsRowPatch> rows;
    for (int i = 0; i < n; ++i) {
      const std::string id = source + "-" + std::to_string(i);
      rows.push_back(test::item(id, std::to_string(i), "live", "N" + id, source));
    }
    await(channels.diffApply(rows, source));
    await(repo.replaceCategoryLinks(source, links(source, n, source + "-old"), true));
    // The first load has noted the old categories; without this, the count below would include
    // those notes.
    await(db->execute("DELETE FROM local_browse_dirty_categories"));
    int64_t steps = 0;
    const auto moved = links(source, n, source + "-new");
    await(db->write([&](db::Connection& c) {
      // SQLite calls the handler about once per 100 virtual machine instructions. Returning 0 lets
      // the statement go on; any other value would interrupt it.
      sqlite3_progress_handler(
          c.handle(), 100,
          [](void* counted) {
            ++*static_cast<int64_t*>(counted);
            return 0;
          },
          &steps);
      LocalCategoryRepository::replaceCategoryLinksOn(c, source, moved, false, {});
      // The connection outlives this call, so the handler must go before the counter it points to
      // does.
      sqlite3_progress_handler(c.handle(), 0, nullptr, nullptr);
    }));
    EXPECT_EQ(await(db->select("SELECT COUNT(*) FROM local_channel_categories WHERE channel_id "
                               "GLOB ? AND category_id GLOB ?",
                               db::args(source + "-*", source + "-new-*")))[0][0]
                  .asInt(),
              n);
    EXPECT_EQ(await(db->select("SELECT COUNT(*) FROM local_channel_categories WHERE category_id "
                               "GLOB ?",
                               db::args(source + "-old-*")))[0][0]
                  .asInt(),
              0);
    const auto noted = await(db->select(
        "SELECT COUNT(*), COUNT(DISTINCT category_id) FROM local_browse_dirty_categories"));
    // 20 categories lost links and 20 gained them. Equal total and distinct counts show that none
    // was noted twice.
    EXPECT_EQ(noted[0][0].asInt(), 40);
    EXPECT_EQ(noted[0][1].asInt(), 40);
    return steps;
  };
  const int64_t small = movingWork(1000);
  const int64_t large = movingWork(4000);
  // Four times the links should cost about four times the steps, whereas comparing each link with
  // every other would cost about sixteen times. The factor 6 leaves room for overhead and still
  // tells the two apart.
  EXPECT_LT(large, 6 * small) << "for 1000 links " << small << ", for 4000 " << large;

  await(db->execute("DELETE FROM local_browse_dirty_categories"));
  await(repo.addCategoryLinks(std::vector<LocalChannelCategoriesRowPatch>{link("a", "later")}));
  EXPECT_EQ(
      await(db->select("SELECT category_id FROM local_browse_dirty_categories"))[0][0].asText(),
      "later");
}

// The first links of a source note each of their categories once for its
// previews, as the link triggers would; the triggers then note later writes
// again. Links written while a bulk write keeps the notes suspended note
// nothing, and the notes stay suspended.
TEST_F(CategoryRepositoryTest, FirstLoadLinksNoteEachCategoryOnceAndKeepTheTriggersAsFound) {
  for (const bool suspended : {false, true}) {
    SCOPED_TRACE(suspended ? "notes suspended" : "notes on");
    const std::string source = suspended ? "held" : "fresh";
    std::vector<LocalChannelCategoriesRowPatch> first;
    first.reserve(1201);
    for (int i = 0; i < 1200; ++i) {
      // These items are never inserted into local_channels; the links are stored and counted by
      // their channel ids alone.
      first.push_back(link(source + "-" + std::to_string(i), source + "-" + std::to_string(i % 7)));
    }
    first.push_back(first.front());  // a duplicate link, ignored
    await(db->execute("DELETE FROM local_browse_dirty_categories"));
    await(db->write([&](db::Connection& c) {
      // Dropped in the same write as the load, so that the load finds the triggers already gone.
      if (suspended) BrowseCategoryPreviews::dropLinkTriggers(c);
      LocalCategoryRepository::replaceCategoryLinksOn(c, source, first, true, {});
    }));
    EXPECT_EQ(await(db->select("SELECT COUNT(*) FROM local_channel_categories WHERE channel_id "
                               "GLOB ?",
                               db::args(source + "-*")))[0][0]
                  .asInt(),
              1200);
    const auto noted = await(db->select(
        "SELECT COUNT(*), COUNT(DISTINCT category_id) FROM local_browse_dirty_categories"));
    // 1200 links spread over i % 7 touch 7 categories, so one note per link would show up as 1200.
    EXPECT_EQ(noted[0][0].asInt(), suspended ? 0 : 7);
    EXPECT_EQ(noted[0][1].asInt(), suspended ? 0 : 7);

    await(db->execute("DELETE FROM local_browse_dirty_categories"));
    await(repo.addCategoryLinks(std::vector<LocalChannelCategoriesRowPatch>{link("a", "later")}));
    EXPECT_EQ(await(db->select("SELECT COUNT(*) FROM local_browse_dirty_categories"))[0][0].asInt(),
              suspended ? 0 : 1);
    if (suspended)
      await(db->write([](db::Connection& c) { BrowseCategoryPreviews::restoreLinkTriggers(c); }));
  }
}

// A source's first links keep the category index up to date when their
// categories are few, and build it once afterwards when they are many; in
// item order or not, the index comes back whole, with its statistics, and
// finds every link.
TEST_F(CategoryRepositoryTest, FirstLinksLeaveTheCategoryIndexWholeWithFewOrManyCategories) {
  constexpr int kLinks = 3000;
  struct Case {
    int categories;
    bool inItemOrder;
  };
  // Gives ANALYZE a link to count, so that the index has a statistics row to compare. It also
  // outlives the DELETE in each pass, which matches only ids starting with "i", and is the 1 in
  // kLinks + 1 below.
  await(repo.addCategoryLinks(std::vector<LocalChannelCategoriesRowPatch>{link("other", "c3")}));
  await(db->execute("ANALYZE"));
  const std::string stats =
      "SELECT stat FROM sqlite_stat1 WHERE idx = 'idx_channel_categories_category'";
  const std::string statsBefore = await(db->select(stats))[0][0].asText();
  for (const Case& k : {Case{7, true}, Case{7, false}, Case{1500, true}}) {
    SCOPED_TRACE(std::to_string(k.categories) + (k.inItemOrder ? " in order" : " reversed"));
    await(db->execute("DELETE FROM local_channel_categories WHERE channel_id GLOB 'i*'"));
    std::vector<LocalChannelCategoriesRowPatch> first;
    for (int i = 0; i < kLinks; ++i) {
      const int item = k.inItemOrder ? i : kLinks - 1 - i;
      char id[16];
      // Zero padding makes text order equal number order, which both the item order of a case and
      // the MIN below rely on: "i00010" sorts after "i00009", while "i10" would sort before "i9".
      std::snprintf(id, sizeof id, "i%05d", item);
      first.push_back(link(id, "k" + std::to_string(item % k.categories)));
    }
    await(db->write([&](db::Connection& c) {
      LocalCategoryRepository::replaceCategoryLinksOn(c, "src", first, true, {});
    }));
    EXPECT_EQ(await(db->select("PRAGMA integrity_check"))[0][0].asText(), "ok");
    // SQLite deletes an index's statistics along with the index, so a rebuild has to put them
    // back. The expected line is the one taken with a single link stored, not the result of a new
    // ANALYZE.
    EXPECT_EQ(await(db->select(stats))[0][0].asText(), statsBefore);
    // INDEXED BY makes the statement fail rather than fall back to another way of reading, so the
    // answer comes from the index itself.
    const auto perCategory = await(db->select(
        "SELECT COUNT(*), MIN(channel_id), MAX(channel_id) FROM local_channel_categories INDEXED "
        "BY idx_channel_categories_category WHERE category_id = 'k1'"));
    // With 7 categories, k1 holds items 1, 8, up to 2997: 2999 / 7 + 1 = 429. With 1500 it holds 1
    // and 1501: 2999 / 1500 + 1 = 2.
    EXPECT_EQ(perCategory[0][0].asInt(), (kLinks - 1) / k.categories + 1);
    EXPECT_EQ(perCategory[0][1].asText(), "i00001");
    EXPECT_EQ(await(db->select("SELECT COUNT(*) FROM local_channel_categories"))[0][0].asInt(),
              kLinks + 1);
  }
}

// A re-sync that moves most of the stored links builds the category index
// once afterwards: it comes back whole, with its statistics, and another
// source's links stay.
TEST_F(CategoryRepositoryTest, MovingMostLinksLeavesTheCategoryIndexWhole) {
  constexpr int kItems = 20000;
  await(repo.addCategoryLinks(std::vector<LocalChannelCategoriesRowPatch>{link("other", "c3")}));
  std::vector<LocalChannelsRowPatch> rows;
  std::vector<LocalChannelCategoriesRowPatch> old, moved;
  for (int i = 0; i < kItems; ++i) {
    const std::string id = "bulk-" + std::to_string(i);
    rows.push_back(test::item(id, std::to_string(i), "live", "N" + id, "bulk"));
    // The prefixes differ, so no old link survives the move: all 20000 are replaced, and only the
    // link of "other" stays where it was.
    old.push_back(link(id, "old-" + std::to_string(i % 20)));
    moved.push_back(link(id, "new-" + std::to_string(i % 30)));
  }
  // The items have to be stored under "bulk" before the move, which finds the links to remove
  // through the source of their items.
  await(channels.diffApply(rows, "bulk"));
  await(repo.replaceCategoryLinks("bulk", old, true));
  await(db->execute("ANALYZE"));
  const std::string stats =
      "SELECT stat FROM sqlite_stat1 WHERE idx = 'idx_channel_categories_category'";
  // Taken while the old links are stored. The move changes 20 categories into 30, yet the same
  // line is expected afterwards, so the statistics are carried over and not gathered again.
  const std::string statsBefore = await(db->select(stats))[0][0].asText();

  await(db->write([&](db::Connection& c) {
    LocalCategoryRepository::replaceCategoryLinksOn(c, "bulk", moved, false, {});
  }));
  // Among other things, this compares each index with its table, so an entry missing after a
  // rebuild would be reported instead of "ok".
  EXPECT_EQ(await(db->select("PRAGMA integrity_check"))[0][0].asText(), "ok");
  EXPECT_EQ(await(db->select(stats))[0][0].asText(), statsBefore);
  EXPECT_EQ(await(db->select("SELECT count(*) FROM local_channel_categories WHERE category_id "
                             "GLOB 'new-*'"))[0][0]
                .asInt(),
            kItems);
  EXPECT_EQ(await(db->select("SELECT count(*) FROM local_channel_categories WHERE category_id "
                             "GLOB 'old-*'"))[0][0]
                .asInt(),
            0);
  EXPECT_EQ(await(db->select("SELECT channel_id FROM local_channel_categories INDEXED BY "
                             "idx_channel_categories_category WHERE category_id = 'c3'"))[0][0]
                .asText(),
            "other");
}

}  // namespace
}  // namespace ombrix
