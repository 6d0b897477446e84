/*
 * Checks how a stored row becomes the channel the rest of the program uses: which column wins
 * where several could fill a field, and what stays unset. Each test starts from the same base row
 * and changes only the columns its rule depends on. The last one compares the overload that
 * consumes its row with the one that copies it.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "data/local/channel_from_local.h"
#include "data/local/tables/local_channels.h"
#include "models/channel.h"

namespace ombrix {
namespace {

// The raw name carries S01E02 and there is a stream address but no `xtreamId`, so with type
// "series" the row counts as an episode. Ratings and `addedAt` stay null for the fallback tests.
LocalChannel row(std::string type) {
  LocalChannel r;
  r.id = "row-1";
  r.sourceId = "src-1";
  r.sourceLocalRef = "ref-1";
  r.type = std::move(type);
  r.rawName = "|FR| Show S01E02 FHD";
  r.cleanedName = "Show";
  r.quality = "FHD";
  r.streamUrl = "http://h/series/1.mkv";
  r.createdAt = DateTime::local(2024, 1, 1);
  r.updatedAt = DateTime::local(2024, 1, 2);
  return r;
}

TEST(ChannelFromLocal, CopiesTheRowAndLeavesTheRestUnset) {
  LocalChannel r = row("movie");
  r.xtreamId = 77;
  r.tvgId = "tvg";
  r.tmdbId = 550;
  r.liveGroupKey = "g";
  r.userRename = "Mine";
  r.year = 1999;
  r.sourcePosterUrl = "poster";
  r.tmdbTitle = "Fight Club";
  r.tmdbRating = 8.4;
  // Differs from the TMDB rating of 8.4, so the checks below show which of the two wins.
  r.sourceRating = 5.0;
  r.tmdbPopularity = 61.5;
  r.tmdbVoteCount = 1000;
  r.tmdbReleaseDate = "1999-10-15";
  r.tmdbCertificationAge = 16;
  r.tmdbIsKidsSafe = false;
  r.tvArchive = true;
  r.tvArchiveDuration = 3;
  // Differs from the row's own `createdAt` of 1 January; the channel's `createdAt` must come from
  // here.
  r.addedAt = DateTime::local(2024, 2, 3, 4, 5, 6);
  r.containerExtension = "mkv";
  r.tmdbGenres = "[18,53]";

  const Channel c = channelFromLocal(r);
  EXPECT_EQ(c.id, "row-1");
  EXPECT_EQ(c.sourceId, "src-1");
  EXPECT_EQ(c.sourceLocalRef, "ref-1");
  EXPECT_EQ(c.name, "Show");
  // The base title follows the displayed name. The row's TMDB title, "Fight Club", reaches only
  // the sort title.
  EXPECT_EQ(c.tmdbTitle.base, "Show");
  EXPECT_EQ(c.tmdbSortTitle, "Fight Club");
  EXPECT_EQ(c.streamUrl, "http://h/series/1.mkv");
  // One poster column feeds three fields of the channel.
  EXPECT_EQ(c.logoUrl, "poster");
  EXPECT_EQ(c.tmdbPosterUrl.base, "poster");
  EXPECT_EQ(c.coverUrl, "poster");
  EXPECT_EQ(c.tmdbRating, 8.4);
  EXPECT_EQ(c.tmdbSortRating, 8.4);
  EXPECT_EQ(c.ratingValue, "8.4");
  EXPECT_EQ(c.tmdbYear, 1999);
  EXPECT_EQ(c.xtreamId, 77);
  EXPECT_EQ(c.tvgId, "tvg");
  EXPECT_EQ(c.tmdbId, 550);
  EXPECT_EQ(c.quality, "FHD");
  EXPECT_EQ(c.liveGroupKey, "g");
  EXPECT_EQ(c.userRename, "Mine");
  EXPECT_EQ(c.tmdbPopularity, 61.5);
  EXPECT_EQ(c.tmdbVoteCount, 1000);
  EXPECT_EQ(c.tmdbReleaseDate, "1999-10-15");
  EXPECT_EQ(c.tmdbCertificationAge, 16);
  EXPECT_EQ(c.tmdbIsKidsSafe, false);
  EXPECT_TRUE(c.tvArchive);
  EXPECT_EQ(c.tvArchiveDuration, 3);
  EXPECT_EQ(c.createdAt, DateTime::local(2024, 2, 3, 4, 5, 6));
  // Not carried over from the row.
  EXPECT_FALSE(c.containerExtension || c.tmdbGenres || c.groupTitle || c.tmdbBackdropUrl.base ||
               c.epg || c.favoritePosition || c.seriesName);
  EXPECT_EQ(c.catchupCorrectionSeconds, 0);
  EXPECT_TRUE(c.streamHeaders.empty());
  EXPECT_EQ(c.qualityVariantCount, 1);
  EXPECT_FALSE(c.isFromServerJson);
  EXPECT_FALSE(c.isTmdbOnly());
}

TEST(ChannelFromLocal, RawLiveNameOnlyForLiveRows) {
  LocalChannel live = row("live");
  live.rawName = "FR: TF1 HD";
  live.cleanedName = "TF1";
  // The flag swaps the name and the base title together. Without it the same row gives the cleaned
  // name, "TF1".
  const Channel raw = channelFromLocal(live, /*useRawLiveName=*/true);
  EXPECT_EQ(raw.name, "FR: TF1 HD");
  EXPECT_EQ(raw.tmdbTitle.base, "FR: TF1 HD");
  EXPECT_TRUE(raw.useRawLiveName);
  EXPECT_EQ(channelFromLocal(live).name, "TF1");

  LocalChannel film = row("movie");
  const Channel cleaned = channelFromLocal(film, /*useRawLiveName=*/true);
  EXPECT_EQ(cleaned.name, "Show");
  // The channel reports whether the raw name was really used, not what the caller asked for, so a
  // film clears the flag.
  EXPECT_FALSE(cleaned.useRawLiveName);
}

TEST(ChannelFromLocal, EpisodeDataOnlyForM3uEpisodes) {
  const Channel episode = channelFromLocal(row("series"));
  EXPECT_EQ(episode.seriesName, "Show");
  EXPECT_EQ(episode.seasonNumber, 1);
  EXPECT_EQ(episode.episodeNumber, 2);

  // Each of these rows breaks one condition for episode data: an Xtream id is present, the address
  // is empty, the address is null, or the raw name gives no usable season and episode.
  LocalChannel xtream = row("series");
  xtream.xtreamId = 9;
  LocalChannel noStream = row("series");
  noStream.streamUrl = "";
  LocalChannel nullStream = row("series");
  nullStream.streamUrl.reset();
  LocalChannel notAnEpisode = row("series");
  notAnEpisode.rawName = "Show S00E00";
  for (const LocalChannel& r : {xtream, noStream, nullStream, notAnEpisode}) {
    const Channel c = channelFromLocal(r);
    EXPECT_FALSE(c.seriesName || c.seasonNumber || c.episodeNumber) << r.rawName;
  }
  // A null address arrives as an empty string, so the two cases look the same on the channel.
  EXPECT_EQ(channelFromLocal(nullStream).streamUrl, "");
}

TEST(ChannelFromLocal, RatingFallbackAndMissingDates) {
  LocalChannel r = row("movie");
  r.sourceRating = 7.5;
  Channel c = channelFromLocal(r);
  // Without a TMDB rating the source's 7.5 fills the rating and its text, but the sort rating
  // stays empty: it takes TMDB values only.
  EXPECT_EQ(c.tmdbRating, 7.5);
  EXPECT_EQ(c.ratingValue, "7.5");
  EXPECT_EQ(c.tmdbSortRating, std::nullopt);
  // A null `addedAt` gives the epoch in local time, even though the row has a `createdAt` of its
  // own.
  EXPECT_EQ(c.createdAt, DateTime::fromMicrosecondsSinceEpoch(0, false));

  r.sourceRating = 7.0;
  // A whole rating keeps one decimal in its text.
  EXPECT_EQ(channelFromLocal(r).ratingValue, "7.0");
  r.sourceRating.reset();
  EXPECT_EQ(channelFromLocal(r).ratingValue, std::nullopt);
  EXPECT_EQ(channelFromLocal(r).tmdbRating, std::nullopt);
}

}  // namespace
}  // namespace ombrix

namespace ombrix {
namespace {

// A row passed by value hands over its texts: the channel is the one a copied
// row gives, also where one text feeds several fields.
TEST(ChannelFromLocal, AMovedRowGivesTheChannelACopiedOneGives) {
  LocalChannel film = row("movie");
  // This text fills the logo, poster and cover. A conversion that moved it into the first of them
  // would leave the others empty, which the comparison below would show.
  film.sourcePosterUrl = "http://img.example/poster-with-a-long-path.jpg";
  film.tmdbTitle = "A sort title long enough to live on the heap";
  film.tmdbRating = 6.5;
  film.liveGroupKey = "group";
  LocalChannel live = row("live");
  live.rawName = "FR: A raw live name long enough to live on the heap";
  const LocalChannel episode = row("series");
  const std::pair<const LocalChannel*, bool> cases[] = {
      {&film, false}, {&live, true}, {&live, false}, {&episode, false}};
  for (const auto& [source, raw] : cases) {
    // The temporary copy selects the consuming overload and leaves `*source` intact for the
    // copying call that follows. Comparing snapshots covers the fields they hold in one check.
    EXPECT_EQ(channelFromLocal(LocalChannel(*source), raw).toRouteSnapshot(),
              channelFromLocal(*source, raw).toRouteSnapshot())
        << source->type << " " << raw;
  }
}

}  // namespace
}  // namespace ombrix
