#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/player/playback_request.h"
#include "models/channel.h"
#include "models/quality_variant.h"

namespace ombrix {

// The playback requests the title page builds: the title, a version or an
// episode (catalogue rows and add-on streams), the next-episode chain of a
// series held as items and the swap to a more compatible copy. Pure.

// Episodes of a series held as items, season number → episodes in order.
using EpisodesBySeason = std::map<int64_t, std::vector<Channel>>;

// What the page holds when it launches.
struct DetailPlaybackPage {
  Channel channel;
  // The items of a series held as items (shared with the page); none for
  // films and Xtream series.
  std::shared_ptr<const EpisodesBySeason> m3uEpisodes;
  std::string languageCode;
  std::optional<QualityVariant> selectedVariant;
  bool allVersionsChosen = false;
  // The catalogue copies of the title (never its own row).
  std::vector<QualityVariant> variants;
  bool tvMode = false;
};

// One launch of the title or one of its episodes.
struct DetailPlayArgs {
  std::string streamUrl;
  std::string title;
  std::optional<std::string> channelId;
  std::optional<std::string> episodeId;
  std::optional<int64_t> episodeSeason;
  std::optional<int64_t> episodeNumber;
  PlaybackRequestLink nextEpisode;
  std::optional<int64_t> resumeSeconds;
  std::optional<std::string> trackPreferenceScope;
};

// Whether the texts name a format that weak decoders struggle with (4K, HDR,
// Dolby Vision, HEVC). Absent texts are left out; no text at all is false.
bool isRiskyMobilePlayback(const std::optional<std::string>& groupTitle,
                           const std::optional<std::string>& name,
                           const std::optional<std::string>& quality);

// 0 (1080p H.264) to 9 (Dolby Vision), lower plays on more devices.
int mobileCompatibilityRank(const QualityVariant& version);
// The same rank for the title's own row.
int mobileCompatibilityRank(const Channel& ownRow);

// The most compatible copy with a stream URL (ties by quality text), or none.
std::optional<QualityVariant> findMobileCompatibleVariant(
    const std::vector<QualityVariant>& variants);

// The request of a launch from the page. Off TV, a risky own row is swapped
// for the most compatible copy when that copy ranks strictly better; a chosen
// version or an all-versions source never swaps.
PlaybackRequest buildDetailPlayerExtra(const DetailPlaybackPage& page, const DetailPlayArgs& args);

// The episode catalog of the page's item series (empty without items).
EpisodeCatalog detailEpisodeCatalog(const EpisodesBySeason* episodes, std::string_view languageCode,
                                    const std::string& seriesChannelId);

// Episode id → request of the episode after it, seasons ascending. Every
// node links the next one, so each holds the rest of the series; the last
// episode has no entry. One node per episode.
std::unordered_map<std::string, PlaybackRequestLink> buildM3uNextEpisodeChain(
    const EpisodesBySeason& episodes, std::string_view languageCode,
    const std::string& seriesChannelId);

// The parts of an add-on episode id "stremio:ep:<imdb>:<season>:<episode>".
struct AddonEpisodeId {
  std::string imdbId;
  std::optional<int64_t> season;
  std::optional<int64_t> episode;
};
// None unless the id has at least 5 parts starting "stremio", "ep".
std::optional<AddonEpisodeId> parseAddonEpisodeId(std::string_view id);

// One launch of an add-on stream.
struct AddonPlayArgs {
  std::string channelId;
  std::string title;
  std::optional<int64_t> resumeSeconds;
  std::optional<std::string> episodeId;
  std::optional<int64_t> episodeSeason;
  std::optional<int64_t> episodeNumber;
  std::optional<int64_t> seriesTotalEpisodeCount;
  std::optional<std::vector<std::string>> seriesEpisodeKeys;
  PlaybackRequestLink nextEpisode;
  std::optional<std::string> trackPreferenceScope;
  // Set with an episode id: the catalog of the add-on episodes.
  EpisodeCatalogRef episodeCatalog;
};

// Whether an add-on version can be played at all (a URL, no debrid need).
bool isPlayableAddonVersion(const QualityVariant& version);

// The request of an add-on stream; the launcher keeps its URL and headers.
PlaybackRequest buildAddonStreamRequest(const QualityVariant& version, const AddonPlayArgs& args);

}  // namespace ombrix
