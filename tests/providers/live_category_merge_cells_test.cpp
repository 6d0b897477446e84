/*
 * Runs the live category list, its merged form and the pages of a merged category over seeded
 * rows. The list tests check which same-named categories become one entry, where it stands and
 * which channels it previews; the page tests address a merged category by its comma-joined member
 * ids and move on with loadMore(). The guide tests change a programme title, announce a refresh
 * and compare list addresses, which tells an untouched list from an equal copy.
 */
#include <gtest/gtest.h>

#include "live_catalogue_fixture.h"
#include "providers/live_category_merge_cells.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

// An add-on category without channels. Its display order of 99 lies beyond the seeded 0 to 7, so
// it is expected last in every row.
CategoryWithChannels addonCategory() {
  CategoryWithChannels addon;
  addon.id = "stremio-live:radio";
  addon.name = "Radio Garden";
  addon.type = "live";
  addon.displayOrder = 99;
  return addon;
}

// s1: TV (0), News (3), Sports (5); s2: TV (1), "SPORTS | HD" (2);
// s3: "|FR| Sports" (7). Each Sports category carries channels of the
// groups g0…, the first ten of them in every source.
class LiveMergeCells : public LiveCatalogueFixture {
 protected:
  void seed() {
    category("s1-tv", "s1", "TV", 0);
    category("s2-tv", "s2", "TV", 1);
    category("s2-sports", "s2", "SPORTS | HD", 2);
    category("s1-news", "s1", "News", 3);
    category("s1-sports", "s1", "Sports", 5);
    category("s3-sports", "s3", "|FR| Sports", 7);
    channels("s1-tv", "s1", 2, "tv1-");
    channels("s2-tv", "s2", 2, "tv2-");
    channels("s1-news", "s1", 3, "news-");
    // These three calls write 40 channels but only 20 groups: g0 to g9 exist in all three sources,
    // g10 to g19 in s3 alone. The TV and News prefixes differ, so nothing overlaps there.
    channels("s1-sports", "s1", 10, "g");
    channels("s2-sports", "s2", 10, "g");
    channels("s3-sports", "s3", 20, "g");
  }
};

TEST_F(LiveMergeCells, SameNamedCategoriesMergeUnlessMergingIsOffOrTheNameIsEmpty) {
  struct Case {
    const char* name;
    LiveCatalogueSettings settings;
    std::vector<std::string> descriptors;
    std::vector<std::string> catalogue;
  };
  LiveCatalogueSettings off;
  off.merge = false;
  LiveCatalogueSettings ordered;
  // Keys join name and type, and the merged entry is looked up by its merged name. Categories
  // without a position, here the two TV ones, follow in display order.
  ordered.order = {{"Sports|live", 0}, {"News|live", 1}};
  const Case cases[] = {
      {"merged by display order; TV never merges",
       {},
       {"s1-tv", "s2-tv", "merged:sports", "s1-news", "stremio-live:radio"},
       {"s1-tv", "s2-tv", "merged:sports", "s1-news", "stremio-live:radio"}},
      {"merging off: the descriptors as they come, then the add-on",
       off,
       {"s1-tv", "s1-news", "s1-sports", "s2-tv", "s2-sports", "s3-sports", "stremio-live:radio"},
       {"s1-tv", "s1-news", "s1-sports", "s2-tv", "s2-sports", "s3-sports", "stremio-live:radio"}},
      {"a custom position by name and type comes first",
       ordered,
       {"merged:sports", "s1-news", "s1-tv", "s2-tv", "stremio-live:radio"},
       {"merged:sports", "s1-news", "s1-tv", "s2-tv", "stremio-live:radio"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LiveCatalogueSettings settings = c.settings;
    settings.addons = {addonCategory()};
    open(settings);
    // Seeded for the first row only: open() keeps the database directory, so the later rows find
    // the same data, and seeding again would insert the same ids twice.
    if (&c == &cases[0]) seed();
    const CategoryList descriptors = load(liveDirectCategoriesProvider);
    EXPECT_EQ(categoryIds(descriptors), c.descriptors);
    const LiveCategoryListRef catalogue = load(mergedLiveCatalogueProvider);
    EXPECT_EQ(categoryIds(*catalogue), c.catalogue);
    for (const CategoryList* list : {&descriptors, catalogue.get()}) {
      for (const CategoryWithChannels& category : *list) {
        if (category.id != "merged:sports") {
          EXPECT_FALSE(category.mergedCategoryIds) << category.id;
          continue;
        }
        // The plain name is shown, although the member with the lowest display order is called
        // "SPORTS | HD".
        EXPECT_EQ(category.name, "Sports");
        EXPECT_EQ(category.type, "live");
        // The smallest of the members' orders 5, 2 and 7, which places the entry between s2-tv (1)
        // and s1-news (3).
        EXPECT_EQ(category.displayOrder, 2);
        EXPECT_EQ(category.mergedCategoryIds,
                  (std::vector<std::string>{"s1-sports", "s2-sports", "s3-sports"}));
      }
    }
    // Descriptors name the categories and their members but carry neither a count nor channels.
    EXPECT_FALSE(descriptors.front().channelCount);
    EXPECT_TRUE(descriptors.front().channels.empty());
  }
}

TEST_F(LiveMergeCells, AMergedCategoryCarriesFifteenGroupsWithTheGuideAndCountsThemAll) {
  LiveCatalogueSettings settings;
  // The first id is one of three copies of group g0, so its group survives; the second is the only
  // copy of its group, so that group vanishes from News.
  settings.hiddenChannels = {"s3-sports-0", "s1-news-0"};
  open(settings);
  seed();
  const LiveCategoryListRef catalogue = load(mergedLiveCatalogueProvider);
  const CategoryWithChannels& sports = (*catalogue)[2];
  ASSERT_EQ(sports.id, "merged:sports");
  // 20 groups; the group of the hidden s3 copy shows its s1 copy.
  EXPECT_EQ(sports.channelCount, 20);
  // The entry previews 15 of its 20 groups, while channelCount gives the full number.
  ASSERT_EQ(sports.channels.size(), 15u);
  EXPECT_EQ(sports.channels[0]->id, "s1-sports-0");
  // The hidden s3 copy is not shown but still counts as a variant, hence 3 and not 2.
  EXPECT_EQ(sports.channels[0]->qualityVariantCount, 3);
  // Index 10 is group g10, the first that exists in s3 alone, so it has a single variant.
  EXPECT_EQ(sports.channels[10]->id, "s3-sports-10");
  EXPECT_EQ(sports.channels[10]->qualityVariantCount, 1);
  const CategoryWithChannels& news = (*catalogue)[3];
  EXPECT_EQ(news.channels.size(), 2u);
  for (const CategoryWithChannels& category : *catalogue) {
    for (const ChannelRef& channel : category.channels) {
      EXPECT_EQ(channel->currentProgramTitle(), "Now") << channel->id;
    }
  }
}

TEST_F(LiveMergeCells, AnEmptyLiveCatalogueStaysEmpty) {
  open();
  EXPECT_TRUE(load(mergedLiveCatalogueProvider)->empty());
  EXPECT_TRUE(load(liveDirectCategoriesProvider).empty());
}

TEST_F(LiveMergeCells, WithMergingOffTheMergedCellHandsOutTheLiveListItself) {
  LiveCatalogueSettings off;
  off.merge = false;
  open(off);
  seed();
  const LiveCategoryListRef merged = load(mergedLiveCatalogueProvider);
  // Compares addresses, not contents: no copy may be made. The guide test below expects the same
  // when merging is off.
  EXPECT_EQ(merged.get(), load(liveCatalogueProvider).get());
}

// A guide refresh re-attaches the programmes in the notifier whose merge
// condition holds; the other list stays the very same object.
TEST_F(LiveMergeCells, AGuideRefreshHydratesOnlyTheNotifierWhoseConditionHolds) {
  for (const bool merge : {true, false}) {
    SCOPED_TRACE(merge ? "merging on" : "merging off");
    LiveCatalogueSettings settings;
    settings.merge = merge;
    open(settings);
    // The second pass reuses the rows of the first, including the title it wrote. That is why the
    // two passes use different titles: writing the same one again would leave the refresh nothing
    // to change.
    if (merge) seed();
    const LiveCategoryListRef live = load(liveCatalogueProvider);
    const LiveCategoryListRef merged = load(mergedLiveCatalogueProvider);

    // Nothing changed in the guide: both lists stay.
    guideRevision();
    settle();
    EXPECT_EQ(await(container->read(liveCatalogueProvider.future())).get(), live.get());
    EXPECT_EQ(await(container->read(mergedLiveCatalogueProvider.future())).get(), merged.get());

    retitle("s1-news-1", merge ? "Later news" : "Late news");
    guideRevision();
    auto newsTitle = [&](const LiveCategoryListRef& list) {
      for (const auto& c : *list) {
        // No channel is hidden here, so index 1 is s1-news-1, the channel retitled above.
        if (c.id == "s1-news") return c.channels[1]->currentProgramTitle().value_or("");
      }
      return std::string();
    };
    const std::string expected = merge ? "Later news" : "Late news";
    // The refresh works asynchronously, and the future is read again each time because a change
    // arrives as a new list.
    ASSERT_TRUE(processEventsUntil([&] {
      return newsTitle(await(container->read(mergedLiveCatalogueProvider.future()))) == expected;
    }));
    const LiveCategoryListRef liveAfter = await(container->read(liveCatalogueProvider.future()));
    const LiveCategoryListRef mergedAfter =
        await(container->read(mergedLiveCatalogueProvider.future()));
    if (merge) {
      // With merging on, the plain live list is not refreshed even though its News category holds
      // the retitled channel.
      EXPECT_EQ(liveAfter.get(), live.get());
    } else {
      EXPECT_NE(liveAfter.get(), live.get());
      EXPECT_EQ(mergedAfter.get(), liveAfter.get());
    }
    // Only the category whose channel changed was replaced.
    for (size_t i = 0; i < merged->size(); ++i) {
      const bool news = (*merged)[i].id == "s1-news";
      EXPECT_EQ((*mergedAfter)[i].channels == (*merged)[i].channels, !news) << (*merged)[i].id;
      // Attaching new programmes must not alter the counts.
      EXPECT_EQ((*mergedAfter)[i].channelCount, (*merged)[i].channelCount);
    }
  }
}

// Pages of a merged category on real SQLite: one row per live group across
// the members, hidden channels dropped but counted.
TEST_F(LiveMergeCells, MergedPagesPageOverTheGroupsOfAllMembers) {
  struct Case {
    const char* name;
    int first;   // channels of the first member (groups 0…)
    int second;  // channels of the second member (groups `shared`…)
    int shared;  // where the second member's groups start
    std::set<std::string> hidden;
    bool separate;
    std::vector<size_t> pageSizes;
    std::vector<bool> hasMore;
    int64_t total;
  };
  std::set<std::string> fiveHidden;
  // Hides a-0, a-7, a-14, a-21 and a-28, all of which fall on the first page.
  for (int i = 0; i < 5; ++i) fiveHidden.insert("a-" + std::to_string(i * 7));
  // In the first row the members hold g0 to g39 and g30 to g69, together 70 groups. With separate
  // channels, 35 shared groups give 70 rows instead of 35. In the last row there are 61 + 10 = 71
  // groups: page 1 takes 60 and drops the five hidden ones, page 2 takes the other 11. hasMore has
  // to follow the 60 groups taken, since judging by the 55 shown would end paging too early.
  const Case cases[] = {
      {"70 groups: 60, then 10", 40, 40, 30, {}, false, {60, 10}, {true, false}, 70},
      {"exactly 60 groups end with page 1", 30, 30, 30, {}, false, {60}, {false}, 60},
      {"copies count once", 60, 60, 0, {}, false, {60}, {false}, 60},
      {"separate channels keep every copy", 35, 35, 0, {}, true, {60, 10}, {true, false}, 70},
      {"five hidden: 55 shown, paging goes on",
       61,
       10,
       61,
       fiveHidden,
       false,
       {55, 11},
       {true, false},
       71},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row uses the category ids "a" and "b" again, so each needs an empty database.
    freshDatabase();
    LiveCatalogueSettings settings;
    settings.hiddenChannels = c.hidden;
    settings.separate = c.separate;
    open(settings);
    category("a", "s1", "Sports", 0);
    category("b", "s2", "Sports HD", 1);
    channels("a", "s1", c.first, "g");
    channels("b", "s2", c.second, "g", c.shared);
    const auto pages = mergedLiveCategoryPageProvider("a,b");
    CategoryPage page = load(pages);
    for (size_t p = 0; p < c.pageSizes.size(); ++p) {
      // load() has already brought page 1, so only later pages call loadMore().
      if (p > 0) {
        await(container->read(pages.notifier()).loadMore());
        page = await(container->read(pages.future()));
      }
      EXPECT_EQ(page.page, static_cast<int64_t>(p + 1));
      EXPECT_EQ(page.hasMore, c.hasMore[p]);
      EXPECT_EQ(page.totalCount, c.total);
      EXPECT_EQ(page.sortId, "source_order");
      EXPECT_EQ(page.categoryName, "");
    }
    size_t all = 0;
    for (const size_t n : c.pageSizes) all += n;
    // Pages accumulate in one list, so the sum is expected: 55 + 11 = 66 in the hidden row,
    // although totalCount stays at 71.
    EXPECT_EQ(page.channels.size(), all);
    // When the second member also starts at g0, the first row has a copy in each source and counts
    // two variants, unless copies are kept separate.
    if (c.shared == 0 && !c.separate) {
      EXPECT_EQ(page.channels.front()->qualityVariantCount, 2);
    }
    // Past the last page loadMore does nothing.
    await(container->read(pages.notifier()).loadMore());
    EXPECT_EQ(await(container->read(pages.future())).channels.size(), all);
  }
}

TEST_F(LiveMergeCells, TwoQuickLoadMoreCallsFetchOnePage) {
  open();
  category("a", "s1", "Sports", 0);
  category("b", "s2", "Sports", 1);
  channels("a", "s1", 100, "g");
  // Starting at 100 gives 200 distinct groups, enough for a third page, so a double fetch would
  // show as page 3 with 180 channels.
  channels("b", "s2", 100, "g", 100);
  const auto pages = mergedLiveCategoryPageProvider("a,b");
  load(pages);
  auto& notifier = container->read(pages.notifier());
  // Both calls start before either is awaited, so the second one arrives while the first is still
  // loading. Awaiting them in reverse order checks that the second also finishes by itself.
  auto first = notifier.loadMore();
  auto second = notifier.loadMore();
  await(std::move(second));
  await(std::move(first));
  const CategoryPage page = await(container->read(pages.future()));
  EXPECT_EQ(page.page, 2);
  EXPECT_EQ(page.channels.size(), 120u);
  EXPECT_TRUE(page.hasMore);
}

TEST_F(LiveMergeCells, AGuideRefreshReplacesOnlyTheChannelsOfAMergedPage) {
  open();
  category("a", "s1", "Sports", 0);
  category("b", "s2", "Sports", 1);
  channels("a", "s1", 3, "g");
  channels("b", "s2", 3, "g", 3);
  const auto pages = mergedLiveCategoryPageProvider("a,b");
  const CategoryPage before = load(pages);
  // Counting starts after the load, so the first value is not counted as a change.
  auto changes = countChanges(pages);

  guideRevision();
  settle();
  // A refresh that finds the same programmes must not announce anything, or listeners would
  // rebuild for nothing.
  EXPECT_EQ(*changes, 0);

  retitle("b-1", "Match");
  guideRevision();
  ASSERT_TRUE(processEventsUntil([&] { return *changes > 0; }, 5s));
  const CategoryPage after = await(container->read(pages.future()));
  // Index 4 is b-1: the three channels of "a" come first, then b-0.
  EXPECT_EQ(after.channels[4]->currentProgramTitle(), "Match");
  // A channel whose programme did not change has to compare equal to the one from before the
  // refresh.
  EXPECT_EQ(after.channels[0], before.channels[0]);
  EXPECT_EQ(after.totalCount, before.totalCount);
  EXPECT_EQ(after.hasMore, before.hasMore);
  EXPECT_EQ(after.page, before.page);
}

}  // namespace
}  // namespace ombrix::test
