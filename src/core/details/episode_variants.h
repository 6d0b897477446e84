#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "models/episode_season.h"

namespace ombrix {

// The seasons of one version (one series row) of a series while the
// versions of a source are merged.
struct EpisodeVariantCatalog {
  std::string channelId;  // the version's series row
  std::string quality;    // its quality label
  std::string rawName;    // its provider name
  std::vector<EpisodeSeason> seasons;
};

// One list from several versions of a series: versions ranked by quality
// preference, then release language (VF, MULTI, VOSTFR, VO, none), then raw
// name, then id; each (season, episode) taken from the best version that has
// it, as a copy that names that version (`sourceItemId`). Seasons ascending,
// episodes by number; a season's name and air date from the best version that
// lists that season.
std::vector<EpisodeSeason> mergeSeriesEpisodeCatalogs(std::vector<EpisodeVariantCatalog> catalogs,
                                                      const std::optional<std::string>& preferred);

// The id of the merged episode list of every version of series row
// `channelId` inside source `sourceId`: "__all_versions__:" + encoded source
// id + ":" + encoded row id.
std::string allVersionsEpisodesChannelId(std::string_view channelId, std::string_view sourceId);

// (source id, series row id), decoded, of an id made by
// `allVersionsEpisodesChannelId`; none for any other text.
std::optional<std::pair<std::string, std::string>> parseAllVersionsEpisodesChannelId(
    std::string_view id);

}  // namespace ombrix
