/*
 * Checks two parts of browsing: the translation of sort ids into the values the query uses, and
 * the way a genre or platform choice rewrites a BrowseFilter. The choices are chained, each result
 * being the input of a later selection, so one wrong step also breaks the expectations after it.
 * Filters are compared whole, which catches a field that should have been dropped as well as one
 * that should have been set.
 */
#include <gtest/gtest.h>

#include "core/browse/browse_filter.h"

namespace ombrix {
namespace {

TEST(MapBrowseSortToV3, TranslatesEverySortId) {
  const std::pair<const char*, const char*> cases[] = {
      {"year", "year_desc"},
      {"recent", "year_desc"},
      {"release_date_desc", "year_desc"},
      {"release_date_asc", "year_asc"},
      {"rating", "rating_desc"},
      {"rating_desc", "rating_desc"},
      {"rating_asc", "rating_asc"},
      {"popularity_desc", "popularity_desc"},
      {"popularity_asc", "popularity_asc"},
      {"vote_count_desc", "vote_count_desc"},
      {"vote_count_asc", "vote_count_asc"},
      {"name", "alpha"},
      {"title_asc", "alpha"},
      {"title_desc", "alpha_desc"},
      {"added_desc", "rating_desc"},
      {"", "rating_desc"},
  };
  // Several ids share one value: year, recent and release_date_desc end at year_desc, while
  // added_desc and the empty id end at rating_desc.
  for (const auto& [id, value] : cases) EXPECT_EQ(mapBrowseSortToV3(id), value) << id;
}

TEST(BrowseFilterChoices, GenreAndPlatformReplaceEachOther) {
  // From the category rows a genre starts newest first; a platform then keeps
  // that sort and drops the genre.
  const BrowseFilter genre = selectBrowseGenre(kDefaultBrowseFilter, "movie", "Drama");
  EXPECT_EQ(genre, (BrowseFilter{.channelType = "movie", .genre = "Drama", .sort = "year"}));
  // Moving the sort off "year" lets the next expectation tell a kept sort from a fresh
  // newest-first default.
  const BrowseFilter sorted = genre.copyWith({.sort = "title_asc"});
  const BrowseFilter platform = selectBrowseProvider(sorted, "movie", "FR", 8);
  EXPECT_EQ(platform,
            (BrowseFilter{
                .channelType = "movie", .providerID = 8, .country = "FR", .sort = "title_asc"}));
  // A genre drops the platform and its region; no genre clears the genre.
  EXPECT_EQ(selectBrowseGenre(platform, "movie", "Comedy"),
            (BrowseFilter{.channelType = "movie", .genre = "Comedy", .sort = "title_asc"}));
  // Only the genre goes; the type and the sort "year" stay.
  EXPECT_EQ(selectBrowseGenre(genre, "movie", std::nullopt),
            (BrowseFilter{.channelType = "movie", .sort = "year"}));
  // A first platform choice also starts newest first.
  EXPECT_EQ(selectBrowseProvider(kDefaultBrowseFilter, "series", "US", 337).sort, "year");
  EXPECT_FALSE(kDefaultBrowseFilter.isNarrowing());
  EXPECT_TRUE(platform.isNarrowing());
}

TEST(BrowseFilterChoices, AClearFlagWinsOverAValuePassedBesideIt) {
  const BrowseFilter f{.genre = "Drama", .providerID = 8, .country = "US"};
  EXPECT_EQ(f.copyWith({.genre = "Action", .clearGenre = true}).genre, std::nullopt);
  EXPECT_EQ(f.copyWith({.providerID = 9, .clearProviderID = true}).providerID, std::nullopt);
  EXPECT_EQ(f.copyWith({.country = "FR", .clearCountry = true}).country, std::nullopt);
  // An empty change leaves an equal filter, so an absent field means keep, and clearing needs its
  // flag.
  EXPECT_EQ(f.copyWith({}), f);
}

}  // namespace
}  // namespace ombrix
