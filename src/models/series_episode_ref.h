#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ombrix {

// One episode of a series in play order.
struct SeriesEpisodeRef {
  std::string episodeId;
  int64_t season = 0;
  int64_t episode = 0;
  std::optional<std::string> title;

  friend bool operator==(const SeriesEpisodeRef&, const SeriesEpisodeRef&) = default;
};

}  // namespace ombrix
