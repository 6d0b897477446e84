/*
 * Checks how TMDB ids are written to catalogue rows and how rows without an id are read back in
 * pages. Matches fill only empty ids, corrections replace existing ones, and confirmations keep
 * the id. Every test starts from 1200 films and one live channel of source "src", enough rows to
 * need several pages of 250.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "catalogue_fixture.h"

namespace ombrix {
namespace {

using test::await;
using Hits = std::vector<std::pair<std::string, TmdbResolveHit>>;

TmdbResolveHit hit(int64_t id, std::optional<std::string> title, double popularity = 1) {
  TmdbResolveHit h;
  h.tmdbId = id;
  h.title = std::move(title);
  h.popularity = popularity;
  h.isKidsSafe = true;
  return h;
}

struct TmdbWritesTest : ::testing::Test {
  test::LocalDbFixture f;
  std::unique_ptr<AppDatabase> db = f.open();
  LocalChannelRepository repo{*db};
  // Film i gets the id "m" + i and the source reference "i", so the hits below address films by
  // plain numbers while row() takes the prefixed id.
  void SetUp() override {
    std::vector<LocalChannelsRowPatch> rows;
    rows.reserve(1201);
    for (int i = 0; i < 1200; ++i) {
      rows.push_back(test::item("m" + std::to_string(i), std::to_string(i), "movie", "Film"));
    }
    auto live = test::item("l", "l", "live", "Live");
    // The stream address makes this the only row that m3uIdentitiesForSource returns later.
    live.streamUrl = "http://x";
    rows.push_back(live);
    await(repo.diffApply(rows, "src"));
  }
  std::optional<LocalChannel> row(const std::string& id) { return await(repo.findById(id)); }
  void TearDown() override { await(db->close()); }
};

TEST_F(TmdbWritesTest, MatchesFillOnlyUnmatchedRowsWithTheFirstHitOfEachId) {
  EXPECT_EQ(await(repo.applyTmdbMatches("src", {}, "movie")), 0);
  // Film m5 already has an id, so its hit below must neither replace it nor be counted: 1200 - 1 =
  // 1199 rows written.
  await(db->execute("UPDATE local_channels SET tmdb_id = 77 WHERE id = 'm5'"));
  Hits hits;
  for (int i = 0; i < 1200; ++i) {
    hits.emplace_back(std::to_string(i), hit(42, i == 0 ? "Heat" : "Later", i == 0 ? 9 : 1));
  }
  hits.emplace_back("1", hit(43, std::string()));  // a second id for one ref: untouched rows
  EXPECT_EQ(await(repo.applyTmdbMatches("src", hits, "movie")), 1199);
  // The hit for film 999 said "Later" with popularity 1. Details are taken once for each TMDB id,
  // from the first hit with id 42, so this row gets "Heat" and 9.
  auto first = row("m999");
  EXPECT_EQ(first->tmdbId, 42);
  EXPECT_EQ(first->tmdbTitle, "Heat");
  EXPECT_EQ(first->tmdbPopularity, 9);
  EXPECT_EQ(first->tmdbIsKidsSafe, true);
  EXPECT_TRUE(first->tmdbSortHydratedAt && first->tmdbValidatedAt);
  EXPECT_EQ(row("m5")->tmdbId, 77);
  EXPECT_EQ(await(repo.typeBreakdown("src")),
            (std::vector<std::pair<std::string, int64_t>>{{"movie", 1200},
                                                          {"series", 0},
                                                          {"live", 1},
                                                          {"movie_with_tmdb", 1200},
                                                          {"series_with_tmdb", 0},
                                                          {"live_with_tmdb", 0}}));
}

// Pages walk the rows without a TMDB id in catalogue order, also across rows
// that share an order, and together return what the single read returns.
TEST_F(TmdbWritesTest, NullTmdbPagesCoverEveryUnmatchedRowOnceAndCountsAgree) {
  // Integer division makes neighbouring rows share an order, so a cursor that remembered the order
  // alone could skip or repeat rows at a page edge.
  await(db->execute("UPDATE local_channels SET source_order = source_order / 3"));
  // Leaves 1200 - 3 = 1197 films without an id.
  await(db->execute("UPDATE local_channels SET tmdb_id = 7 WHERE id IN ('m1', 'm500', 'm1199')"));
  std::vector<LocalChannelsRowPatch> other{test::item("x", "x", "movie", "Other", "other")};
  await(repo.diffApply(other, "other"));

  std::vector<std::string> paged;
  std::optional<NullTmdbCursor> after;
  int pages = 0;
  do {
    NullTmdbChannelPage page = await(repo.nullTmdbChannelsPage("src", "movie", after, 250));
    for (const auto& r : page.rows) paged.push_back(r.sourceLocalRef);
    after = page.next;
    ++pages;
  } while (after);
  EXPECT_EQ(pages, 5);  // 1197 rows: four full pages and a last short one
  std::vector<std::string> all;
  for (const auto& r : await(repo.nullTmdbChannels("src"))) all.push_back(r.sourceLocalRef);
  std::sort(all.begin(), all.end());
  std::vector<std::string> sortedPaged = paged;
  std::sort(sortedPaged.begin(), sortedPaged.end());
  EXPECT_EQ(sortedPaged, all);
  // The sorted list puts duplicates side by side. The comparison above would not notice a row
  // repeated in both lists.
  EXPECT_TRUE(std::adjacent_find(sortedPaged.begin(), sortedPaged.end()) == sortedPaged.end());
  EXPECT_TRUE(await(repo.nullTmdbChannelsPage("src", "series", std::nullopt, 250)).rows.empty());

  EXPECT_EQ(await(repo.countNullTmdbChannels("src", {"movie", "series"})), 1197);
  // The live channel has no TMDB id either, but it is not counted even when its type is asked for.
  EXPECT_EQ(await(repo.countNullTmdbChannels("src", {"series", "live"})), 0);
  EXPECT_EQ(await(repo.countNullTmdbChannels("other", {"movie"})), 1);
}

TEST_F(TmdbWritesTest, CorrectionsOverwriteAndConfirmationsKeepTheIdUncounted) {
  await(db->execute("UPDATE local_channels SET tmdb_id = 1 WHERE id IN ('m0','m1')"));
  Hits confirmed{{"0", hit(1, std::nullopt)}};
  Hits corrected{{"1", hit(2, std::string())}};
  // A confirmation changes no id and so counts as 0; in the next call only the correction is
  // counted.
  EXPECT_EQ(await(repo.applyTmdbCorrections("src", confirmed, {}, "movie")), 0);
  EXPECT_EQ(await(repo.applyTmdbCorrections("src", confirmed, corrected, "movie")), 1);
  auto c = row("m0");
  EXPECT_EQ(c->tmdbId, 1);
  // A hit without a title leaves NULL and one with an empty title stores "", but neither marks the
  // row as hydrated for sorting.
  EXPECT_FALSE(c->tmdbTitle);
  EXPECT_FALSE(c->tmdbSortHydratedAt);
  auto k = row("m1");
  EXPECT_EQ(k->tmdbId, 2);
  EXPECT_EQ(k->tmdbTitle, "");
  EXPECT_FALSE(k->tmdbSortHydratedAt);
  EXPECT_TRUE(await(repo.hasUnhydratedTmdbSortRows("src")));
  auto stale = await(repo.staleValidatedTmdbChannels("src", std::nullopt, "movie",
                                                     DateTime::fromSecondsSinceEpoch(0)));
  EXPECT_EQ(stale.size(), 2u);  // validated after the cutoff but not sort-hydrated
  // The keys come back without duplicates, and m2, which has no id, contributes none.
  EXPECT_EQ(await(repo.tmdbContentKeysForChannelIds({"m0", "m1", "m1", "m2"})),
            (std::vector<std::string>{"movie:1", "movie:2"}));
  EXPECT_EQ(await(repo.countBySource("src")), 1201);
  auto identities = await(repo.m3uIdentitiesForSource("src"));
  ASSERT_EQ(identities.size(), 1u);
  // The channel has no tvg id, which reads as an empty string.
  EXPECT_EQ(identities.tvg(0), "");
  EXPECT_EQ(identities.url(0), "http://x");
}

}  // namespace
}  // namespace ombrix
