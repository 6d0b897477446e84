#pragma once

#include <string>
#include <vector>

#include "core/player/episode_playback_navigation.h"

namespace ombrix::bench {

// A panel series of `episodes` episodes, 100 to a season, each with its
// stream address, plot, length and still as a panel lists them.
inline std::vector<EpisodeSeason> panelSeries(int episodes) {
  constexpr int kPerSeason = 100;
  std::vector<EpisodeSeason> seasons;
  for (int i = 0; i < episodes; ++i) {
    if (i % kPerSeason == 0) seasons.push_back({i / kPerSeason + 1, {}});
    EpisodeDetail e;
    e.id = std::to_string(100000 + i);
    e.title = "Episode " + std::to_string(i % kPerSeason + 1);
    e.seasonNumber = seasons.back().seasonNumber;
    e.episodeNumber = i % kPerSeason + 1;
    e.streamUrl = "http://panel.example:8080/series/user/pass/" + e.id + ".mkv";
    e.plot = "A plot of about the usual length for an episode of a long running series.";
    e.durationSeconds = 2640;
    e.movieImage = "http://img.example/" + e.id + ".jpg";
    seasons.back().episodes.push_back(std::move(e));
  }
  return seasons;
}

}  // namespace ombrix::bench
