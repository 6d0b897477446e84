#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/time/date_time.h"
#include "models/m3u/m3u_series_episode.h"

namespace ombrix {

// One episode row of an M3U series with what its episode lists read of it:
// the row's raw name is parsed once, where the row is read.
struct M3uSeriesEpisodeRow {
  std::string id;
  std::string sourceId;
  std::string sourceLocalRef;
  std::string rawName;
  std::string quality;
  std::string streamUrl;  // never empty
  std::optional<std::string> sourcePosterUrl;
  std::optional<std::string> tvgId;
  std::optional<int64_t> tmdbId;
  std::optional<DateTime> addedAt;
  int64_t sourceOrder = 0;
  M3uSeriesEpisode episode;
  // The release language the raw name carries.
  std::optional<std::string> languageTag;
};

}  // namespace ombrix
