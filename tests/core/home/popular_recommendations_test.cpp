// Popular and recommended titles as items: how backend objects become
// items, which copies keep a title in the list, the local fallback's order
// and limit, and the one-per-title rule of recommendations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/home/popular_titles.h"
#include "core/home/recommendations.h"

namespace ombrix {
namespace {

std::vector<std::string> idsOfTitles(const std::vector<Channel>& items) {
  std::vector<std::string> out;
  for (const Channel& c : items) out.push_back(c.id);
  return out;
}

// Numbers are taken loosely: 603.0 serves as an id, source 7 becomes the text "7" and the whole
// rating 8 becomes 8.0.
TEST(PopularTitles, BackendItemsBecomeBackendMadeItems) {
  const Channel withTmdb = popularItemToChannel({{"tmdb_id", 603.0},
                                                 {"type", "movie"},
                                                 {"title", "The Matrix"},
                                                 {"title_fr", "Matrix"},
                                                 {"year", 1999},
                                                 {"rating", 8},
                                                 {"poster_url", "p"},
                                                 {"source_id", 7}});
  EXPECT_EQ(withTmdb.id, "tmdb:603");
  EXPECT_EQ(withTmdb.tmdbId, 603);
  EXPECT_EQ(withTmdb.name, "The Matrix");
  EXPECT_EQ(withTmdb.sourceId, "7");
  EXPECT_EQ(withTmdb.tmdbRating, 8.0);
  EXPECT_TRUE(withTmdb.isFromServerJson);
  EXPECT_TRUE(withTmdb.isTmdbOnly());
  // The candidates are the French title, plain and with the year; the displayed name "The Matrix"
  // is not among them.
  EXPECT_EQ(popularCandidateNames(withTmdb), (std::vector<std::string>{"Matrix", "Matrix (1999)"}));

  // Without a TMDB id, channel_id comes before id, a numeric id becomes text, and a missing type
  // means a film.
  const Channel withoutTmdb =
      popularItemToChannel({{"channel_id", "c1"}, {"id", "i1"}, {"name", "N"}});
  EXPECT_EQ(withoutTmdb.id, "c1");
  EXPECT_EQ(withoutTmdb.type, "movie");
  EXPECT_EQ(withoutTmdb.name, "N");
  EXPECT_EQ(popularItemToChannel({{"id", 5}}).id, "5");
  EXPECT_TRUE(popularCandidateNames(popularItemToChannel({{"tmdb_id", 1}})).empty());
}

TEST(PopularTitles, ATitleWithAHiddenCopyIsLeftOut) {
  std::vector<Channel> items;
  for (int i = 1; i <= 4; ++i) items.push_back(popularItemToChannel({{"tmdb_id", i}}));
  // The keys are positions in items, so 0 is tmdb:1. Only that title stays: position 1 has a
  // hidden copy beside a visible one, position 2 has no copies, and position 3 has no entry.
  const std::map<size_t, std::vector<std::string>> variants{
      {0, {"a"}}, {1, {"b", "hidden"}}, {2, {}}};  // item 3 unresolved
  EXPECT_EQ(idsOfTitles(keepResolvableAndVisible(items, variants, {"hidden"})),
            std::vector<std::string>{"tmdb:1"});
}

// Of 30 rows, r8, r9 and r19 drop out, which leaves 27 for the 20 places. The remaining titles
// rated 8 are r18 and r28, and the earlier one leads, hence tmdb:118.
TEST(PopularTitles, TheLocalFallbackShowsTwentyBestRated) {
  std::vector<BrowseChannelRow> rows;
  std::vector<LocalChannel> representatives;
  for (int i = 0; i < 30; ++i) {
    BrowseChannelRow row{.tmdbId = 100 + i,
                         .type = "movie",
                         .title = "T" + std::to_string(i),
                         .rating = i == 29 ? std::nullopt : std::optional<double>(i % 10),
                         .id = "r" + std::to_string(i)};
    rows.push_back(row);
    LocalChannel local;
    local.id = row.id;
    local.isHidden = i == 9;
    local.tmdbCertificationAge = 12;
    if (i != 19) representatives.push_back(local);  // r19 has no row
  }
  const std::vector<Channel> shown = localPopularFallback(rows, representatives, {"r8"});
  ASSERT_EQ(shown.size(), 20U);
  // Both titles rated 9 are skipped (r9 marked hidden, r19 without its row),
  // and r8 lies in a hidden category.
  EXPECT_EQ(shown.front().tmdbRating, 8.0);
  EXPECT_EQ(shown.front().id, "tmdb:118");
  // A missing rating ranks as 0 in this comparison.
  for (size_t i = 1; i < shown.size(); ++i)
    EXPECT_GE(shown[i - 1].tmdbRating.value_or(0), shown[i].tmdbRating.value_or(0));
  // The age was set only on the local copy, so it must have been carried over from there. The item
  // otherwise stands for the title and not for that copy: it has a TMDB id and no source.
  EXPECT_EQ(shown.front().tmdbCertificationAge, 12);
  EXPECT_EQ(shown.front().sourceId, "");
  EXPECT_TRUE(shown.front().isFromServerJson);
}

// Grouping keeps the repeat of film 1, so the once-per-title rule has to be applied when the items
// are built. An id of 0 and the type "episode" are left out, and media_type serves where type is
// missing.
TEST(Recommendations, EachTitleOnceThroughItsBestCopyElseAnAddOn) {
  const std::vector<nlohmann::json> items{
      {{"tmdb_id", 1}, {"type", "movie"}, {"title", "First"}},
      {{"tmdb_id", 2}, {"media_type", "series"}, {"tmdb_title", "Two"}},
      {{"tmdb_id", 1}, {"type", "movie"}, {"title", "Again"}},
      {{"tmdb_id", 3}, {"type", "movie"}, {"rating", 7}},
      {{"tmdb_id", 4}, {"type", "movie"}},
      {{"tmdb_id", 0}, {"type", "movie"}},
      {{"tmdb_id", 5}, {"type", "episode"}},
  };
  const RecommendationGroups groups = groupRecommendations(items);
  // Guards the indexing below.
  ASSERT_EQ(groups.idsByType.size(), 2U);
  EXPECT_EQ(groups.idsByType[0],
            (std::pair<std::string, std::vector<int64_t>>{"movie", {1, 1, 3, 4}}));
  EXPECT_EQ(groups.idsByType[1].first, "series");

  // Film 3 has no copy here and film 4 has only one that is passed as hidden, which sets up the
  // two ways a title can lack a usable copy.
  const std::map<RecommendedTitleKey, BrowseChannelRow> copies{
      {{"movie", 1}, {.tmdbId = 1, .type = "movie", .title = "Local", .year = 2001, .id = "row1"}},
      {{"series", 2}, {.tmdbId = 2, .type = "series", .title = "Two", .id = "row2"}},
      {{"movie", 4}, {.tmdbId = 4, .type = "movie", .title = "Hidden", .id = "hiddenRow"}},
  };
  // Answers whether an add-on can stream a type; here it can for films only.
  const auto streamsFilms = [](const std::string& type) { return type == "movie"; };
  // Film 3 has no copy and comes in as tmdb:3, because films can be streamed. Film 4 is dropped
  // although the same holds for it: a hidden copy is not replaced by an add-on item.
  const std::vector<Channel> built =
      buildRecommendedChannels(items, groups, copies, {"hiddenRow"}, streamsFilms);
  EXPECT_EQ(idsOfTitles(built), (std::vector<std::string>{"row1", "row2", "tmdb:3"}));
  // The name comes from the backend object that was met first, the year from the local copy.
  EXPECT_EQ(built[0].name, "First");
  EXPECT_EQ(built[0].tmdbYear, 2001);
  EXPECT_FALSE(built[0].isFromServerJson);
  EXPECT_EQ(built[1].type, "series");
  EXPECT_TRUE(built[2].isFromServerJson);
  EXPECT_EQ(built[2].tmdbRating, 7.0);

  // With neither copies nor a streaming add-on, nothing is left to show.
  const auto noAddOn = [](const std::string&) { return false; };
  EXPECT_EQ(idsOfTitles(buildRecommendedChannels(items, groups, {}, {}, noAddOn)),
            std::vector<std::string>{});
}

}  // namespace
}  // namespace ombrix
