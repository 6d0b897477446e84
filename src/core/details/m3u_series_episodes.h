#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/local/repositories/m3u_series_episode_row.h"
#include "models/channel.h"

namespace ombrix {

// Episode items of a series by season number.
using EpisodesBySeason = std::map<int64_t, std::vector<Channel>>;

// The episodes of an M3U series from its episode rows, in any order: rows
// whose id is hidden are left out, one row per (season, episode) is kept,
// seasons ascending, episodes by number. With `rankVersions` the kept row is
// the best version: quality preference, then release language, then source
// order; without it the first in source order. Ties go to the lower id.
EpisodesBySeason groupM3uSeriesEpisodes(std::vector<M3uSeriesEpisodeRow> rows,
                                        const std::set<std::string>& hidden, bool rankVersions,
                                        const std::optional<std::string>& preferredQuality);

}  // namespace ombrix
