/*
 * Checks two ways of building a Channel: copying one with overrides, and making one from a stored
 * favorite plus optional TMDB details. The copy tests start from a shared, well-filled item, so a
 * field lost on the way shows up as a difference. An override left unset keeps the old value. The
 * favorite tests pin the placeholder values used when details are missing and the fallbacks
 * between titles.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "models/channel.h"
#include "models/virtual_favorite.h"

namespace ombrix {
namespace {

// The values differ from the usual empty ones on purpose: a copy that forgot a field would fall
// back to a default and fail a comparison.
Channel original() {
  Channel c{.id = "1",
            .sourceId = "src",
            .name = "Name",
            .streamUrl = "http://h/1",
            .type = "movie",
            .tmdbTitle = {.base = "Title", .es = "Título"},
            .tmdbRating = 6.5,
            .tmdbSortTitle = "Title",
            .tmdbSortRating = 6.5,
            .createdAt = DateTime::utc(2024),
            .epg = ChannelEpg{},
            .liveGroupKey = "g",
            .userRename = "rename",
            .useRawLiveName = true,
            .isFromServerJson = true,
            .favoritePosition = 2};
  // One default-made past program is enough, since the tests recognise this guide by its program
  // count.
  c.epg->pastPrograms.resize(1);
  return c;
}

TEST(ChannelCopyWith, OverridesOnlyWhatIsGiven) {
  const Channel c = original();
  const Channel copy = c.copyWith({.id = "2",
                                   .tmdbTitle = {.base = "New title", .fr = "Nouveau"},
                                   .tmdbRating = 8.0,
                                   .tmdbGenres = std::vector<int64_t>{18},
                                   .streamHeaders = std::map<std::string, std::string>{{"A", "b"}},
                                   .qualityVariantCount = 3,
                                   .virtualFavoriteId = "vf"});
  EXPECT_EQ(copy.id, "2");
  // The override sets base and fr but leaves es unset, so the Spanish text comes from the source
  // item.
  EXPECT_EQ(copy.tmdbTitle, (LocalizedText{.base = "New title", .fr = "Nouveau", .es = "Título"}))
      << "each language is overridden on its own";
  // The sort title stays "Title" although the shown base title is now "New title"; the sort rating
  // likewise stays 6.5 beside a new rating of 8.0.
  EXPECT_EQ(copy.tmdbSortTitle, "Title") << "the sort title is not an override";
  EXPECT_EQ(copy.tmdbRating, 8.0);
  EXPECT_EQ(copy.tmdbSortRating, 6.5);
  EXPECT_EQ(copy.tmdbGenres, (std::vector<int64_t>{18}));
  EXPECT_EQ(copy.streamHeaders.at("A"), "b");
  EXPECT_EQ(copy.qualityVariantCount, 3);
  EXPECT_EQ(copy.virtualFavoriteId, "vf");
  // Everything else is carried unchanged.
  EXPECT_EQ(copy.name, "Name");
  EXPECT_EQ(copy.streamUrl, "http://h/1");
  EXPECT_EQ(copy.liveGroupKey, "g");
  EXPECT_EQ(copy.userRename, "rename");
  EXPECT_TRUE(copy.useRawLiveName);
  EXPECT_TRUE(copy.isFromServerJson);
  EXPECT_EQ(copy.favoritePosition, 2);
  EXPECT_EQ(copy.createdAt, c.createdAt);
  // The original is untouched.
  EXPECT_EQ(c.id, "1");
  EXPECT_EQ(c.tmdbTitle.base, "Title");
}

// An explicit nullopt means the same as leaving the override out. It follows that copyWith cannot
// clear the guide or the favorite position this way.
TEST(ChannelCopyWith, UnsetOverridesKeepValuesIncludingTheGuide) {
  const Channel c = original();
  const Channel same = c.copyWith({});
  // Comparing snapshots covers the whole item in one check, without naming its fields.
  EXPECT_EQ(same.toRouteSnapshot(), c.toRouteSnapshot());
  const Channel keepsGuide = c.copyWith({.epg = std::nullopt, .favoritePosition = std::nullopt});
  ASSERT_TRUE(keepsGuide.epg);
  EXPECT_EQ(keepsGuide.epg->pastPrograms.size(), 1u);
  EXPECT_EQ(keepsGuide.favoritePosition, 2);

  ChannelEpg next;
  next.futurePrograms.resize(2);
  // A given guide replaces the old one.
  EXPECT_EQ(c.copyWith({.epg = next}).epg->futurePrograms.size(), 2u);
}

TEST(ChannelFromVirtualFavorite, BuildsATmdbOnlyItem) {
  VirtualFavorite favorite{.id = "fav-1", .tmdbId = 123, .type = "series"};
  const Channel bare = Channel::fromVirtualFavorite(favorite);
  // With no details given, both the id and the name are formed from the TMDB id, here 123.
  EXPECT_EQ(bare.id, "coming_soon_123");
  EXPECT_EQ(bare.name, "TMDB 123");
  EXPECT_EQ(bare.type, "series");
  EXPECT_EQ(bare.tmdbId, 123);
  EXPECT_EQ(bare.sourceId, "");
  EXPECT_EQ(bare.streamUrl, "");
  // The creation time is a fixed value, the epoch as a local time, so the result does not depend
  // on the clock.
  EXPECT_EQ(bare.createdAt, DateTime::fromMicrosecondsSinceEpoch(0, false));
  EXPECT_FALSE(bare.isFromServerJson);
  EXPECT_TRUE(bare.isTmdbOnly());
  EXPECT_TRUE(bare.isComingSoon());
  // The route uses the TMDB id 123, not the "coming_soon_123" item id.
  EXPECT_EQ(bare.detailRoute(), "/detail/series/123");

  const Channel french = Channel::fromVirtualFavorite(
      favorite, {.titleFr = "Titre", .posterUrlFr = "affiche", .rating = 7.5, .voteCount = 10});
  // Without a base title the French one serves as the name, ahead of "TMDB 123".
  EXPECT_EQ(french.name, "Titre");
  EXPECT_EQ(french.tmdbTitle, (LocalizedText{.fr = "Titre"}));
  // The sort title follows the base title alone, so a French title leaves it unset.
  EXPECT_EQ(french.tmdbSortTitle, std::nullopt);
  EXPECT_EQ(french.tmdbPosterUrl.fr, "affiche");
  EXPECT_EQ(french.tmdbRating, 7.5);
  EXPECT_EQ(french.tmdbSortRating, 7.5);
  EXPECT_EQ(french.tmdbVoteCount, 10);

  const Channel titled = Channel::fromVirtualFavorite(favorite, {.title = "Title",
                                                                 .titleFr = "Titre",
                                                                 .overview = "o",
                                                                 .popularity = 3.5,
                                                                 .releaseDate = "2025-01-01"});
  // With both titles given, the base title wins the name and also fills the sort title.
  EXPECT_EQ(titled.name, "Title");
  EXPECT_EQ(titled.tmdbSortTitle, "Title");
  EXPECT_EQ(titled.tmdbOverview.base, "o");
  EXPECT_EQ(titled.tmdbPopularity, 3.5);
  EXPECT_EQ(titled.tmdbReleaseDate, "2025-01-01");
}

}  // namespace
}  // namespace ombrix
