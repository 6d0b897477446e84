#include "data/local/channel_from_local.h"
#include "base/text/number_text.h"
#include "data/local/tables/local_channels.h"
#include "models/catalogue_content_type.h"
#include "models/m3u/m3u_series_episode.h"

namespace ombrix {

Channel channelFromLocal(const LocalChannel& row, bool useRawLiveName) {
  const auto kind = catalogueContentTypeFromName(row.type);
  const bool rawName = useRawLiveName && kind == CatalogueContentType::live;
  const std::string& chosenName = rawName ? row.rawName : row.cleanedName;

  // An M3U episode (a series row without an Xtream id, with a stream) carries
  // its series, season and episode in its raw name.
  std::optional<M3uSeriesEpisode> episode;
  if (kind == CatalogueContentType::series && !row.xtreamId && row.streamUrl &&
      !row.streamUrl->empty()) {
    episode = parseM3uSeriesEpisode(row.rawName);
  }

  const std::optional<double> rating = row.tmdbRating ? row.tmdbRating : row.sourceRating;

  Channel c;
  c.id = row.id;
  c.sourceId = row.sourceId;
  c.sourceLocalRef = row.sourceLocalRef;
  c.name = chosenName;
  c.streamUrl = row.streamUrl.value_or("");
  c.logoUrl = row.sourcePosterUrl;
  c.type = row.type;
  c.tvgId = row.tvgId;
  c.tmdbId = row.tmdbId;
  c.tmdbTitle.base = chosenName;
  c.tmdbPosterUrl.base = row.sourcePosterUrl;
  c.tmdbRating = rating;
  c.tmdbSortTitle = row.tmdbTitle;
  c.tmdbSortRating = row.tmdbRating;
  c.tmdbPopularity = row.tmdbPopularity;
  c.tmdbVoteCount = row.tmdbVoteCount;
  c.tmdbReleaseDate = row.tmdbReleaseDate;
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
  c.coverUrl = row.sourcePosterUrl;
  if (rating) c.ratingValue = doubleToText(*rating);
  c.quality = row.quality;
  c.tvArchive = row.tvArchive;
  c.tvArchiveDuration = row.tvArchiveDuration;
  c.liveGroupKey = row.liveGroupKey;
  c.userRename = row.userRename;
  c.useRawLiveName = rawName;
  return c;
}

}  // namespace ombrix
