#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ombrix {

// The saved progress of one title of a batch read.
struct BatchProgressEntry {
  int64_t progressSeconds = 0;
  int64_t durationSeconds = 0;
  bool manuallyWatched = false;

  // Watched by hand, or at least 90 % of a known duration.
  bool isCompleted() const {
    return manuallyWatched ||
           (durationSeconds > 0 &&
            static_cast<double>(progressSeconds) / static_cast<double>(durationSeconds) >= 0.9);
  }
  friend bool operator==(const BatchProgressEntry&, const BatchProgressEntry&) = default;
};

// The key of one batch read: the ids joined with "," in the caller's order.
inline std::string batchProgressKey(const std::vector<std::string>& ids) {
  std::string key;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) key += ',';
    key += ids[i];
  }
  return key;
}

// The episode key of the watched-episodes set: season, ":" and episode.
inline std::string watchedEpisodeKey(int64_t season, int64_t episode) {
  return std::to_string(season) + ":" + std::to_string(episode);
}

}  // namespace ombrix
