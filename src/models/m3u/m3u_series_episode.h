#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ombrix {

// One episode of an M3U series, read from its raw playlist name.
struct M3uSeriesEpisode {
  int64_t episode = 0;     // above 0
  int64_t season = 0;      // 0 when the name has none that parses
  std::string seriesName;  // never empty

  friend bool operator==(const M3uSeriesEpisode&, const M3uSeriesEpisode&) = default;
};

// The episode a raw M3U name stands for ("|FR| Show S2E5 FHD" is episode 5 of
// season 2 of "Show"), or none when the cleaned name has no series name or no
// episode above 0. Pure; does not fail.
std::optional<M3uSeriesEpisode> parseM3uSeriesEpisode(std::string_view rawName);

}  // namespace ombrix
