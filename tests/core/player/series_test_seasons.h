#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "models/episode_season.h"

namespace ombrix::test {

// An Xtream series of `perSeason` episodes in each of `seasons` seasons, as
// its series information lists them: episode ids "e<season><n>", titles
// "Episode <n>", each `seconds` long, played from `urlOf(id)`.
inline std::vector<EpisodeSeason> testSeriesSeasons(
    int seasons, int perSeason, const std::function<std::string(const std::string&)>& urlOf,
    std::optional<int64_t> seconds = 2400) {
  std::vector<EpisodeSeason> out;
  for (int s = 1; s <= seasons; ++s) {
    EpisodeSeason season{s, {}};
    for (int e = 1; e <= perSeason; ++e) {
      EpisodeDetail d;
      d.id = "e" + std::to_string(s) + std::to_string(e);
      d.title = "Episode " + std::to_string(e);
      d.episodeNumber = e;
      d.seasonNumber = s;
      d.streamUrl = urlOf(d.id);
      d.durationSeconds = seconds;
      season.episodes.push_back(d);
    }
    out.push_back(season);
  }
  return out;
}

}  // namespace ombrix::test
