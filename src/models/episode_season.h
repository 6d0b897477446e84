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
  // The duration as shown ("25min 01s", "1h 05min").
  std::optional<std::string> durationLabel{};

  friend bool operator==(const EpisodeDetail&, const EpisodeDetail&) = default;
};

// A season number and its episodes in display order.
struct EpisodeSeason {
  int64_t seasonNumber = 0;
  std::vector<EpisodeDetail> episodes;
  // The season's own name and air date, known from TMDB only.
  std::optional<std::string> name{};
  std::optional<std::string> airDate{};

  friend bool operator==(const EpisodeSeason&, const EpisodeSeason&) = default;
};

}  // namespace ombrix
