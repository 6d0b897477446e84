#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "models/episode_season.h"

namespace ombrix {

// The seasons of an Xtream "get_series_info" answer: "episodes" keyed by
// season (keys in their numeric order) or as a list of season lists; each
// season's episodes sorted by number, its number that of its first episode;
// seasons without episodes left out. Episode addresses are the host,
// "/series/", the encoded user and password, the id and its container
// extension. Throws FormatException for an answer without "episodes";
// "episodes" of another shape gives no seasons.
std::vector<EpisodeSeason> parseXtreamSeriesEpisodes(const nlohmann::json& answer,
                                                     const std::string& host,
                                                     const std::string& username,
                                                     const std::string& password);

}  // namespace ombrix
