#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "models/profile_state_scope.h"

namespace ombrix {

// How far the current profile got in one title, as the backend keeps it,
// tagged with the profile scope it was loaded for.
struct ChannelProgress {
  ProfileStateScope loadedFor;
  int64_t progressSeconds = 0;
  int64_t durationSeconds = 0;
  std::optional<std::string> watchedAt;
  bool guardedResumePointer = false;
  std::optional<std::string> lastEpisodeId;
  std::optional<int64_t> lastSeason;
  std::optional<int64_t> lastEpisode;
  std::optional<std::string> lastEpisodeTitle;
  std::optional<std::string> lastEpisodeStreamUrl;
  int64_t watchedEpisodeCount = 0;
  int64_t totalEpisodeCount = 0;
  bool manuallyWatched = false;

  std::optional<ProfileStateScope> scope() const { return loadedFor; }

  // Throws FormatException when the reply is not an object, misses
  // "progress_seconds" or "duration_seconds", or holds a value of the wrong
  // type.
  static ChannelProgress fromJson(const nlohmann::json& json, ProfileStateScope scope);

  // More than 10 s in, and not at the end.
  bool hasResumePosition() const {
    return progressSeconds > 10 && (durationSeconds <= 0 || progressSeconds < durationSeconds);
  }

  // Watched by hand; or every episode of a known total watched; or, for a
  // title without any episode data, at least 90 % of a known duration (a
  // duration below 1 s counts as none).
  bool isCompleted() const {
    if (manuallyWatched) return true;
    if (totalEpisodeCount >= 1) return watchedEpisodeCount >= totalEpisodeCount;
    if (watchedEpisodeCount != 0 || lastEpisodeId || lastSeason || lastEpisode) return false;
    return durationSeconds >= 1 &&
           static_cast<double>(progressSeconds) / static_cast<double>(durationSeconds) >= 0.9;
  }
  bool hasAnyHistory() const {
    return progressSeconds > 0 || watchedEpisodeCount > 0 || manuallyWatched || isCompleted();
  }
  // Finished, with nothing left to resume.
  bool shouldShowRewatch() const { return isCompleted() && !hasResumePosition(); }

  // Whether the series pointer names this episode: by season and episode
  // number when both are known (ids are not compared), else by episode id.
  bool tracksEpisode(std::string_view episodeId, int64_t season, int64_t episode) const {
    if (lastSeason && lastEpisode) return *lastSeason == season && *lastEpisode == episode;
    return lastEpisodeId && *lastEpisodeId == episodeId;
  }
  // The tracked episode, played to at least 90 % of a known duration.
  bool hasCompletedEpisode(std::string_view episodeId, int64_t season, int64_t episode) const {
    return tracksEpisode(episodeId, season, episode) && durationSeconds > 0 &&
           static_cast<double>(progressSeconds) / static_cast<double>(durationSeconds) >= 0.9;
  }

  friend bool operator==(const ChannelProgress&, const ChannelProgress&) = default;
};

}  // namespace ombrix
