#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/details/m3u_series_episodes.h"
#include "models/channel.h"
#include "models/stremio_video.h"

namespace ombrix {

// The episodes of a series watched through add-ons: by season, with the
// seasons in the order the add-on listed their first episode (the map alone
// sorts them by number).
struct AddonSeriesEpisodes {
  EpisodesBySeason bySeason;
  std::vector<int64_t> seasonOrder;

  bool empty() const { return bySeason.empty(); }
};

// The episode items of add-on videos: videos of a season or an episode below
// 1 are left out (specials included), each season's episodes are sorted by
// number, ascending. Ids are "stremio:ep:" + IMDb id + ":" + season + ":" +
// episode; two videos of one number both stay.
AddonSeriesEpisodes addonVideosToEpisodes(const std::vector<StremioVideo>& videos, int64_t tmdbId,
                                          const std::string& imdbId);

// The videos TMDB lists for `season` when the add-ons list none: numbers and
// names only. Objects of another season or without an integer episode number
// of at least 1 are skipped; a value of another kind than TMDB's ends the list
// there, the videos taken before stay.
std::vector<StremioVideo> tmdbSeasonVideos(const nlohmann::json& tmdbSeason, int64_t season);

// `episodes` with the episodes of a personal TMDB season laid over them by
// episode number (a later TMDB episode of one number wins): names, synopses,
// stills (`imageBase` + "/t/p/w780" + path), rating, air date and runtime
// where TMDB gives a usable value; the add-on's value stays otherwise.
// Unchanged when `tmdbSeason` has no "episodes" list, or when a matching
// episode's "vote_average" or "runtime" is there but not a number.
std::vector<Channel> overlayTmdbEpisodes(const std::vector<Channel>& episodes,
                                         const nlohmann::json& tmdbSeason, int64_t season,
                                         std::string_view imageBase);

}  // namespace ombrix
