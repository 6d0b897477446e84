#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "models/episode_season.h"

namespace ombrix {

// The seasons of an Xtream "get_series_info" answer: "episodes" keyed by
// season (keys in their numeric order) or as a list of season lists; each
// season's episodes sorted by number, its number that of its first episode;
// seasons without episodes left out. Episode addresses are the host,
// "/series/", the encoded user and password, the id and its container
// extension. A "plot", "release_date" or "movie_image" that is not a text
// reads as absent (one odd value never hides a whole series). Throws
// FormatException for an answer without "episodes"; "episodes" of another
// shape gives no seasons.
std::vector<EpisodeSeason> parseXtreamSeriesEpisodes(const nlohmann::json& answer,
                                                     const std::string& host,
                                                     const std::string& username,
                                                     const std::string& password);

// An episode's duration as shown: "1h 05min" from an hour on, "45min 00s"
// from a minute on, "42s" below; none for none, zero or less.
std::optional<std::string> formatEpisodeDuration(std::optional<int64_t> seconds);

// `season` with a personal TMDB season laid over it: names, synopses,
// durations, air dates, stills (`imageBase` + "/t/p/w780" + still path) and
// ratings where TMDB has usable ones; ids, numbers, addresses and versions
// stay. Unchanged when `tmdbSeason` is null, of another season, or has no
// "episodes" list. Never throws on odd kinds of values.
EpisodeSeason overlayPersonalTmdbSeason(const EpisodeSeason& season,
                                        const nlohmann::json& tmdbSeason,
                                        std::string_view imageBase);

}  // namespace ombrix
