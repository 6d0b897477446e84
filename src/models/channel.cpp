/*
 * Builds channels from three origins: a backend object, a favourite that is known by its TMDB id,
 * and an existing channel with some fields replaced. fromJson reads through JsonFields, whose
 * accessors decide which keys are required and which kinds they accept. The favourite's builder
 * takes its texts from the details passed along, and copyWith works on a copy, so the channel it
 * is called on stays unchanged.
 */
#include "models/channel.h"

#include "models/json_fields.h"
#include "models/virtual_favorite.h"

namespace ombrix {

namespace {

// "<key>", "<key>_fr", "<key>_es" and "<key>_tr" of a backend object.
LocalizedText localizedText(const JsonFields<nlohmann::json>& f, const std::string& key) {
  // For the key "tmdb_title" this reads "tmdb_title", "tmdb_title_fr", "tmdb_title_es" and
  // "tmdb_title_tr". Each joined key is a temporary that lives through the call that reads it.
  return {.base = f.optString(key.c_str()),
          .fr = f.optString((key + "_fr").c_str()),
          .es = f.optString((key + "_es").c_str()),
          .tr = f.optString((key + "_tr").c_str())};
}

}  // namespace

Channel Channel::fromJson(const nlohmann::json& json) {
  const JsonFields<nlohmann::json> f(json, "channel");
  Channel c;
  c.id = f.requiredString("id");
  c.sourceId = f.requiredString("source_id");
  c.sourceLocalRef = f.optString("source_local_ref");
  c.name = f.requiredString("name");
  // A channel without a stream URL is still accepted and carries "", unlike a missing id, source,
  // name, type or creation time, which go through the required accessors.
  c.streamUrl = f.optString("stream_url").value_or("");
  c.logoUrl = f.optString("logo_url");
  c.groupTitle = f.optString("group_title");
  c.type = f.requiredString("type");
  c.tvgId = f.optString("tvg_id");
  c.tmdbId = f.optInt("tmdb_id");
  c.tmdbTitle = localizedText(f, "tmdb_title");
  c.tmdbPosterUrl = localizedText(f, "tmdb_poster_url");
  c.tmdbBackdropUrl = localizedText(f, "tmdb_backdrop_url");
  c.tmdbLogoUrl = localizedText(f, "tmdb_logo_url");
  c.tmdbOverview = localizedText(f, "tmdb_overview");
  c.tmdbRating = f.optNumber("tmdb_rating");
  // These two lines copy fields of `c`, so they must stay below the reads of tmdbTitle and
  // tmdbRating. The sort title takes the base text, not a translation.
  c.tmdbSortTitle = c.tmdbTitle.base;  // the backend sends one title for both
  c.tmdbSortRating = c.tmdbRating;     // and one rating for both
  c.tmdbPopularity = f.optNumber("tmdb_popularity");
  c.tmdbVoteCount = f.optTruncatedInt("tmdb_vote_count");
  c.tmdbReleaseDate = f.optString("tmdb_release_date");
  c.tmdbGenres = f.optIntList("tmdb_genres");
  c.tmdbYear = f.optInt("tmdb_year");
  c.tmdbCertification = f.optString("tmdb_certification");
  c.tmdbCertificationAge = f.optInt("tmdb_certification_age");
  c.tmdbIsKidsSafe = f.optBool("tmdb_is_kids_safe");
  c.tmdbMatchedAt = f.optString("tmdb_matched_at");
  c.seriesName = f.optString("series_name");
  c.seasonNumber = f.optInt("season_number");
  c.episodeNumber = f.optInt("episode_number");
  c.releaseDate = f.optAnyText("release_date");
  c.runtime = f.optAnyText("runtime");
  c.createdAt = f.requiredDateTime("created_at");
  c.xtreamId = f.optInt("xtream_id");
  c.containerExtension = f.optString("container_extension");
  c.coverUrl = f.optString("cover_url");
  c.plot = f.optString("plot");
  c.ratingValue = f.optString("rating_value");
  c.quality = f.optString("quality");
  c.tmdbRuntime = f.optInt("tmdb_runtime");
  // Absent archive and catch-up settings become false and 0, so readers of these fields need no
  // test for presence.
  c.tvArchive = f.optBool("tv_archive").value_or(false);
  c.tvArchiveDuration = f.optInt("tv_archive_duration").value_or(0);
  c.catchupUrlTemplate = f.optString("catchup_url_template");
  c.catchupCorrectionSeconds = f.optInt("catchup_correction_seconds").value_or(0);
  c.streamHeaders = f.stringMap("stream_headers");
  // Lenient on purpose of form: an "epg" that is null, a text or a list is skipped and the channel
  // is still built, while an object is handed to ChannelEpg::fromJson.
  if (const auto* epg = f.find("epg"); epg != nullptr && epg->is_object()) {
    c.epg = ChannelEpg::fromJson(*epg);
  }
  c.favoritePosition = f.optInt("favorite_position");
  // Marks the channel as read from backend JSON. fromVirtualFavorite does not set it, and copyWith
  // carries it over from its source.
  c.isFromServerJson = true;
  return c;
}

Channel Channel::fromVirtualFavorite(const VirtualFavorite& favorite) {
  return fromVirtualFavorite(favorite, VirtualFavoriteDetails{});
}

Channel Channel::fromVirtualFavorite(const VirtualFavorite& favorite,
                                     const VirtualFavoriteDetails& details) {
  const std::string tmdbIdText = std::to_string(favorite.tmdbId);
  Channel c;
  // Built from the TMDB id alone, so the same favourite keeps its id however its details change:
  // 603 gives "coming_soon_603".
  c.id = "coming_soon_" + tmdbIdText;
  // Falls from the base title to the French one and then to a made-up name, "TMDB 603" for the id
  // 603. The test is for presence, so a title that is present but empty is still taken.
  c.name = details.title     ? *details.title
           : details.titleFr ? *details.titleFr
                             : "TMDB " + tmdbIdText;
  c.type = favorite.type;
  c.tmdbId = favorite.tmdbId;
  // The details carry base and French texts; the Spanish and Turkish members keep their defaults.
  c.tmdbTitle = {.base = details.title, .fr = details.titleFr};
  c.tmdbPosterUrl = {.base = details.posterUrl, .fr = details.posterUrlFr};
  c.tmdbBackdropUrl = {.base = details.backdropUrl, .fr = details.backdropUrlFr};
  c.tmdbOverview = {.base = details.overview, .fr = details.overviewFr};
  c.tmdbRating = details.rating;
  // Taken from the base title alone: a favourite with just a French title shows that title as its
  // name but has no sort title.
  c.tmdbSortTitle = details.title;
  c.tmdbSortRating = details.rating;
  c.tmdbPopularity = details.popularity;
  c.tmdbVoteCount = details.voteCount;
  c.tmdbReleaseDate = details.releaseDate;
  // A fixed instant in place of the current time, so building the same favourite twice gives equal
  // creation times.
  c.createdAt = DateTime::fromMicrosecondsSinceEpoch(0, /*isUtc=*/false);
  return c;
}

Channel Channel::copyWith(const ChannelOverrides& o) const {
  Channel c = *this;
  // Replaces a field only when its override holds a value; an unset override means "keep". With
  // tmdbYear 2001 in the channel, an override of 1999 gives 1999 and an unset one leaves 2001.
  const auto take = [](auto& field, const auto& override) {
    if (override) field = *override;
  };
  take(c.id, o.id);
  take(c.name, o.name);
  // The localized texts go through their own overlay instead of take, so how the languages combine
  // is decided there.
  c.tmdbTitle.overlay(o.tmdbTitle);
  c.tmdbPosterUrl.overlay(o.tmdbPosterUrl);
  c.tmdbBackdropUrl.overlay(o.tmdbBackdropUrl);
  c.tmdbLogoUrl.overlay(o.tmdbLogoUrl);
  c.tmdbOverview.overlay(o.tmdbOverview);
  // tmdbSortRating and tmdbSortTitle are not touched by this method: after a new rating or title
  // the copy still sorts by the source channel's values.
  take(c.tmdbRating, o.tmdbRating);
  take(c.tmdbGenres, o.tmdbGenres);
  take(c.tmdbYear, o.tmdbYear);
  take(c.tmdbCertification, o.tmdbCertification);
  take(c.releaseDate, o.releaseDate);
  take(c.runtime, o.runtime);
  take(c.tmdbRuntime, o.tmdbRuntime);
  take(c.catchupUrlTemplate, o.catchupUrlTemplate);
  take(c.catchupCorrectionSeconds, o.catchupCorrectionSeconds);
  take(c.streamHeaders, o.streamHeaders);
  take(c.epg, o.epg);
  take(c.qualityVariantCount, o.qualityVariantCount);
  take(c.favoritePosition, o.favoritePosition);
  take(c.virtualFavoriteId, o.virtualFavoriteId);
  return c;
}

}  // namespace ombrix
