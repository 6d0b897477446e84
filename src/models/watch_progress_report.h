#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "models/profile_state_scope.h"

namespace ombrix {

// One progress report of a title to the watch history.
struct WatchProgressReport {
  std::string channelId;
  int64_t progressSeconds = 0;
  int64_t durationSeconds = 0;             // 0: unknown
  std::optional<std::string> contentType;  // "movie", "series" or "live"
  std::optional<std::string> episodeId;
  std::optional<int64_t> episodeSeason;
  std::optional<int64_t> episodeNumber;
  std::optional<std::string> episodeTitle;
  std::optional<std::string> episodeStreamUrl;
  std::optional<bool> manuallyWatched;
  bool force = false;
  // The scope the caller started under; the report is dropped when it is no
  // longer current.
  std::optional<ProfileStateScope> expectedScope;

  // The request body before the identity keys, in the order they are sent:
  // "force" only when true.
  nlohmann::ordered_json toJson() const {
    nlohmann::ordered_json body = {{"progress_seconds", progressSeconds},
                                   {"duration_seconds", durationSeconds}};
    if (episodeId) body["episode_id"] = *episodeId;
    if (episodeSeason) body["episode_season"] = *episodeSeason;
    if (episodeNumber) body["episode_number"] = *episodeNumber;
    if (episodeTitle) body["episode_title"] = *episodeTitle;
    if (episodeStreamUrl) body["episode_stream_url"] = *episodeStreamUrl;
    if (force) body["force"] = true;
    if (manuallyWatched) body["manually_watched"] = *manuallyWatched;
    return body;
  }

  friend bool operator==(const WatchProgressReport&, const WatchProgressReport&) = default;
};

}  // namespace ombrix
