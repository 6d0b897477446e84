#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>  // callers of the JSON members include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/time/date_time.h"
#include "models/catalogue_content_type.h"
#include "models/epg_program.h"
#include "models/localized_text.h"

namespace ombrix {

struct VirtualFavorite;
struct ChannelOverrides;
struct VirtualFavoriteDetails;

// The one media item that lists, screens, state cells and the player pass
// around: a live channel, a film, a series, an episode, an add-on item, a
// backend result or a virtual favourite.
//
// Build it with designated initializers in field order; `id`, `sourceId`,
// `name`, `streamUrl`, `type` and `createdAt` must always be given (they have
// no default member initializer, so leaving one out is a
// -Wmissing-field-initializers warning), every other field has the default
// shown. Items are immutable by convention: make
// changes with `copyWith`. There is no equality: compare ids where needed.
// Screens read the derived values (titles, images, labels, routes) rather
// than the raw fields.
struct Channel {
  std::string id;  // local row id, "tmdb:…", "imdb:…", "stremio:<addon>:<item>", "coming_soon_…"
  std::string sourceId;  // "" for items without a source
  std::optional<std::string> sourceLocalRef{};
  std::string name;
  std::string streamUrl;  // "" when not directly playable
  std::optional<std::string> logoUrl{};
  std::optional<std::string> groupTitle{};
  std::string type;  // "live", "movie" or "series"; any other text is kept as given
  std::optional<std::string> tvgId{};
  std::optional<int64_t> tmdbId{};
  LocalizedText tmdbTitle{};
  LocalizedText tmdbPosterUrl{};
  LocalizedText tmdbBackdropUrl{};
  LocalizedText tmdbLogoUrl{};
  LocalizedText tmdbOverview{};
  std::optional<double> tmdbRating{};
  std::optional<std::string> tmdbSortTitle{};
  std::optional<double> tmdbSortRating{};
  std::optional<double> tmdbPopularity{};
  std::optional<int64_t> tmdbVoteCount{};
  std::optional<std::string> tmdbReleaseDate{};
  std::optional<std::vector<int64_t>> tmdbGenres{};
  std::optional<int64_t> tmdbYear{};
  std::optional<std::string> tmdbCertification{};
  std::optional<int64_t> tmdbCertificationAge{};
  std::optional<bool> tmdbIsKidsSafe{};
  std::optional<std::string> tmdbMatchedAt{};
  std::optional<std::string> seriesName{};
  std::optional<int64_t> seasonNumber{};
  std::optional<int64_t> episodeNumber{};
  std::optional<std::string> releaseDate{};
  std::optional<std::string> runtime{};
  DateTime createdAt;
  std::optional<int64_t> xtreamId{};
  std::optional<std::string> containerExtension{};
  std::optional<std::string> coverUrl{};
  std::optional<std::string> plot{};
  std::optional<std::string> ratingValue{};
  std::optional<std::string> quality{};
  std::optional<int64_t> tmdbRuntime{};  // minutes
  bool tvArchive = false;
  int64_t tvArchiveDuration = 0;
  std::optional<std::string> catchupUrlTemplate{};
  int64_t catchupCorrectionSeconds = 0;
  std::map<std::string, std::string> streamHeaders{};
  std::optional<ChannelEpg> epg{};
  std::optional<std::string> liveGroupKey{};
  std::optional<std::string> userRename{};
  int64_t qualityVariantCount = 1;
  bool useRawLiveName = false;
  // The item stands for a title from backend, TMDB or add-on data rather than
  // for one local catalogue row; builders of such results set it.
  bool isFromServerJson = false;
  std::optional<int64_t> favoritePosition{};
  std::optional<std::string> virtualFavoriteId{};

  // --- Builders ---------------------------------------------------------

  // From one backend object (snake_case keys). Fails as a whole: TypeError
  // for a missing required text ("id", "source_id", "name", "type",
  // "created_at") or any member of the wrong kind, FormatException for a
  // "created_at" that is not ISO-8601.
  static Channel fromJson(const nlohmann::json& json);

  // For a favourite known only by its TMDB id ("coming_soon_<id>"). Reads the
  // favourite's TMDB id and type. Does not fail.
  static Channel fromVirtualFavorite(const VirtualFavorite& favorite,
                                     const VirtualFavoriteDetails& details);
  static Channel fromVirtualFavorite(const VirtualFavorite& favorite);

  // A copy with the given overrides; an override left unset keeps the
  // current value, so no field can be cleared through a copy.
  Channel copyWith(const ChannelOverrides& overrides) const;

  // --- Route snapshot ---------------------------------------------------

  // The camelCase map of plain values that travels with a navigation, all 68
  // keys in field order ("useRawLiveName" only when true); the guide inside
  // it uses the snake_case keys that `ChannelEpg::fromJson` reads.
  nlohmann::ordered_json toRouteSnapshot() const;

  // Reads a snapshot back, also after a JSON encode and decode. Stricter than
  // `fromJson`: "streamUrl" is required, ints must be ints, "releaseDate" and
  // "runtime" must be text. Throws TypeError / FormatException as a whole.
  static Channel fromRouteSnapshot(const nlohmann::ordered_json& snapshot);
  static Channel fromRouteSnapshot(const nlohmann::json& snapshot);

  // --- Derived values ---------------------------------------------------
  // Language codes are compared whole and case-sensitively with "fr", "es"
  // and "tr"; any other code takes the default texts and images.

  // The kind the type names; none for any other text.
  std::optional<CatalogueContentType> kind() const;
  bool isLive() const;
  bool isComingSoon() const;
  // No playable local row behind the item (backend/TMDB/add-on result, empty
  // id, "tmdb:" or "coming_soon_" id).
  bool isTmdbOnly() const;
  // The key under which the quality copies of one live channel are grouped.
  std::string effectiveLiveGroupKey() const;

  // Live items go through the process-wide channel-name rules unless they
  // show raw names; a user rename always wins.
  std::string localizedTitle(std::string_view languageCode) const;
  std::optional<std::string> localizedDescription(std::string_view languageCode) const;
  std::optional<std::string> localizedPosterImage(std::string_view languageCode) const;
  std::optional<std::string> localizedBackdropImage(std::string_view languageCode) const;
  std::optional<std::string> localizedLogoImage(std::string_view languageCode) const;
  // TMDB genre names in "en", "fr", "es" or "tr" (others: English); unknown ids dropped.
  std::vector<std::string> localizedGenreNames(std::string_view languageCode) const;

  // Short labels for the player: container, quality, video codec, audio
  // layout, audio codec and sample rate, each once ("HLS", "FHD", "H.265", …).
  std::vector<std::string> playerMediaInfo() const;
  // "2h 15min", "2h", "45min"; none without a positive runtime.
  std::optional<std::string> formattedRuntime() const;
  // The route of the item's detail page; third-party ids are percent-encoded
  // per path segment.
  std::string detailRoute() const;

  // The trimmed title of the programme airing now, none when empty.
  std::optional<std::string> currentProgramTitle() const;
  // How far the current programme is at `now`, from 0.0 to 1.0; none without
  // a current programme or when it does not end after it starts.
  std::optional<double> currentProgramProgress(DateTime now) const;
  std::optional<double> currentProgramProgress() const;  // at the system clock's now
  bool hasEpgPrograms() const;
};

// The overrides `Channel::copyWith` accepts; unset members (and unset values
// of a localized text) keep the item's value.
struct ChannelOverrides {
  std::optional<std::string> id{};
  std::optional<std::string> name{};
  LocalizedText tmdbTitle{};
  LocalizedText tmdbPosterUrl{};
  LocalizedText tmdbBackdropUrl{};
  LocalizedText tmdbLogoUrl{};
  LocalizedText tmdbOverview{};
  std::optional<double> tmdbRating{};
  std::optional<std::vector<int64_t>> tmdbGenres{};
  std::optional<int64_t> tmdbYear{};
  std::optional<std::string> tmdbCertification{};
  std::optional<std::string> releaseDate{};
  std::optional<std::string> runtime{};
  std::optional<int64_t> tmdbRuntime{};
  std::optional<std::string> catchupUrlTemplate{};
  std::optional<int64_t> catchupCorrectionSeconds{};
  std::optional<std::map<std::string, std::string>> streamHeaders{};
  std::optional<ChannelEpg> epg{};
  std::optional<int64_t> qualityVariantCount{};
  std::optional<int64_t> favoritePosition{};
  std::optional<std::string> virtualFavoriteId{};
};

// What the favourites screen knows of a TMDB-only favourite; all optional.
struct VirtualFavoriteDetails {
  std::optional<std::string> title{};
  std::optional<std::string> titleFr{};
  std::optional<std::string> posterUrl{};
  std::optional<std::string> posterUrlFr{};
  std::optional<std::string> backdropUrl{};
  std::optional<std::string> backdropUrlFr{};
  std::optional<std::string> overview{};
  std::optional<std::string> overviewFr{};
  std::optional<double> rating{};
  std::optional<double> popularity{};
  std::optional<int64_t> voteCount{};
  std::optional<std::string> releaseDate{};
};

}  // namespace ombrix
