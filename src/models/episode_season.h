#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ombrix {

// One episode of an Xtream series as its series information lists it.
struct EpisodeDetail {
  std::string id;
  std::string title;
  int64_t episodeNumber = 0;
  int64_t seasonNumber = 0;
  std::string streamUrl;
  std::optional<std::string> plot{};
  std::optional<int64_t> durationSeconds{};
  std::optional<std::string> releaseDate{};
  std::optional<std::string> movieImage{};
  std::optional<double> rating{};
  // In a catalog merged from several copies of a series: the item id of the
  // copy the episode came from.
  std::optional<std::string> sourceItemId{};

  friend bool operator==(const EpisodeDetail&, const EpisodeDetail&) = default;
};

// A season number and its episodes in display order.
struct EpisodeSeason {
  int64_t seasonNumber = 0;
  std::vector<EpisodeDetail> episodes;

  friend bool operator==(const EpisodeSeason&, const EpisodeSeason&) = default;
};

}  // namespace ombrix
