#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/player/playback_request.h"
#include "models/channel.h"
#include "models/episode_season.h"

namespace ombrix {

// Playback requests of series episodes that know their neighbours, and the
// episode catalogs the player's episode browser shows. Every catalog entry is
// itself the request of its episode. Pure: no waiting, no reads.
//
// A request's "previousEpisode" is a flat copy of the episode before it;
// its "nextEpisode" is the linked request of the episode after it, so the
// chain runs to the last episode and is shared by every request in it.

// The request of the chosen episode (season index into `seasons`, episode
// index into that season) with "previousEpisode", "nextEpisode",
// "episodeCatalog" and "seriesEpisodeKeys". The indexes must be valid.
PlaybackRequest buildXtreamEpisodeExtra(const std::vector<EpisodeSeason>& seasons,
                                        size_t seasonIndex, size_t episodeIndex,
                                        const std::string& seriesItemId);

// The catalog of a series held as catalogue items, seasons ascending, each
// season's items in their order. `languageCode` is the display language.
EpisodeCatalog buildChannelEpisodeCatalog(const std::map<int64_t, std::vector<Channel>>& seasons,
                                          std::string_view languageCode,
                                          const std::string& seriesItemId);

// The request of the catalog entry whose "key" is `key`, linked to its
// neighbours, with the catalog itself as "episodeCatalog". Throws
// ArgumentError("key", "Unknown episode") when no entry has that key.
PlaybackRequest episodeExtraFromCatalog(const EpisodeCatalogRef& catalog, const std::string& key);

}  // namespace ombrix
