/*
 * Builds the app's Channel from one row of the local catalogue, copying from a const row and
 * moving the texts out of an rvalue one through a single shared template. The name to show, a
 * possible M3U episode and the rating are worked out first, while the row is still whole. The
 * fields are then filled in an order that matters: a text used more than once is copied for its
 * earlier uses and taken at its last.
 */
#include "data/local/channel_from_local.h"

#include <type_traits>
#include <utility>

#include "base/text/number_text.h"
#include "data/local/tables/local_channels.h"
#include "models/catalogue_content_type.h"
#include "models/m3u/m3u_series_episode.h"

namespace ombrix {

namespace {

// A member of a row given as `Row`: moved out of a row passed by value,
// copied from a const one.
template <typename Row, typename T>
decltype(auto) take(T& member) {
  // For a const row `Row` is itself a reference type, which is_const_v reports as not const, so
  // the reference is stripped before the test.
  if constexpr (std::is_const_v<std::remove_reference_t<Row>>) {
    return static_cast<const T&>(member);
  } else {
    return std::move(member);
  }
}

template <typename Row>
Channel channelFromRow(Row&& row, bool useRawLiveName) {
  const auto kind = catalogueContentTypeFromName(row.type);
  const bool rawName = useRawLiveName && kind == CatalogueContentType::live;
  auto& chosenName = rawName ? row.rawName : row.cleanedName;

  // An M3U episode (a series row without an Xtream id, with a stream) carries
  // its series, season and episode in its raw name.
  std::optional<M3uSeriesEpisode> episode;
  if (kind == CatalogueContentType::series && !row.xtreamId && row.streamUrl &&
      !row.streamUrl->empty()) {
    episode = parseM3uSeriesEpisode(row.rawName);
  }

  // The source's rating only fills in for a missing TMDB one. With no TMDB rating and a source
  // rating of 7.5, `tmdbRating` below becomes 7.5 while `tmdbSortRating` stays without a value.
  const std::optional<double> rating = row.tmdbRating ? row.tmdbRating : row.sourceRating;

  Channel c;
  c.id = take<Row>(row.id);
  c.sourceId = take<Row>(row.sourceId);
  c.sourceLocalRef = take<Row>(row.sourceLocalRef);
  c.streamUrl = take<Row>(row.streamUrl).value_or("");
  c.logoUrl = row.sourcePosterUrl;
  c.type = take<Row>(row.type);
  c.tvgId = take<Row>(row.tvgId);
  c.tmdbId = row.tmdbId;
  // Copied before the next line takes the same string; in the other order a moved row would leave
  // this title without its text.
  c.tmdbTitle.base = chosenName;
  c.name = take<Row>(chosenName);
  c.tmdbPosterUrl.base = row.sourcePosterUrl;
  c.tmdbRating = rating;
  c.tmdbSortTitle = take<Row>(row.tmdbTitle);
  c.tmdbSortRating = row.tmdbRating;
  c.tmdbPopularity = row.tmdbPopularity;
  c.tmdbVoteCount = row.tmdbVoteCount;
  c.tmdbReleaseDate = take<Row>(row.tmdbReleaseDate);
  c.tmdbYear = row.year;
  c.tmdbCertificationAge = row.tmdbCertificationAge;
  c.tmdbIsKidsSafe = row.tmdbIsKidsSafe;
  if (episode) {
    c.seriesName = episode->seriesName;
    c.seasonNumber = episode->season;
    c.episodeNumber = episode->episode;
  }
  c.createdAt = row.addedAt.value_or(DateTime::fromMicrosecondsSinceEpoch(0, /*isUtc=*/false));
  c.xtreamId = row.xtreamId;
  // The last of three uses of the poster URL, so only this one may take it.
  c.coverUrl = take<Row>(row.sourcePosterUrl);
  if (rating) c.ratingValue = doubleToText(*rating);
  c.quality = take<Row>(row.quality);
  c.tvArchive = row.tvArchive;
  c.tvArchiveDuration = row.tvArchiveDuration;
  c.liveGroupKey = take<Row>(row.liveGroupKey);
  c.userRename = take<Row>(row.userRename);
  c.useRawLiveName = rawName;
  return c;
}

}  // namespace

Channel channelFromLocal(const LocalChannel& row, bool useRawLiveName) {
  return channelFromRow(row, useRawLiveName);
}

Channel channelFromLocal(LocalChannel&& row, bool useRawLiveName) {
  return channelFromRow(std::move(row), useRawLiveName);
}

}  // namespace ombrix
