#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/local/tables/local_channels.h"
#include "models/channel.h"

namespace ombrix {

// Episode items of a series by season number.
using EpisodesBySeason = std::map<int64_t, std::vector<Channel>>;

// The episodes of an M3U series from its episode rows (each row's raw name
// parses as an episode): rows whose id is hidden are left out, the first row
// of each (season, episode) in walk order wins, seasons ascending, episodes
// by number. With `rankVersions` the rows are walked best version first:
// quality preference, then release language, then source order; without it
// in the order given.
EpisodesBySeason groupM3uSeriesEpisodes(std::vector<LocalChannel> rows,
                                        const std::set<std::string>& hidden, bool rankVersions,
                                        const std::optional<std::string>& preferredQuality);

}  // namespace ombrix
