#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "models/channel_progress.h"

namespace ombrix {

// When the title page moves a series' resume pointer on the backend, and the
// episode report that settles a series' new-episode state. Pure, apart from
// the push log, which the caller owns.

// What the series play control decided to play.
struct ResumePointerDecisionInputs {
  bool allWatched = false;  // no unwatched episode is left
  bool resuming = false;    // the control resumes the series progress
  std::optional<ChannelProgress> progress;
  int64_t loadedEpisodeCount = 0;  // episodes over all loaded seasons
  int64_t chosenEpisodeNumber = 0;
  std::string chosenEpisodeId;
  int64_t chosenSeason = 0;
  std::optional<std::string> chosenEpisodeTitle;
  std::string seriesId;
  std::set<std::string> watchedKeys;
};

// The pointer a decision pushes once per profile, selection epoch and series.
struct ResumePointerPushKey {
  std::string profileId;
  int64_t epoch = 0;
  std::string seriesId;
  auto operator<=>(const ResumePointerPushKey&) const = default;
};
struct ResumePointerPushState {
  std::optional<std::string> watchedAt;
  std::optional<int64_t> lastSeason;
  std::optional<int64_t> lastEpisode;
  int64_t progressSeconds = 0;
  int64_t durationSeconds = 0;
  int64_t chosenSeason = 0;
  int64_t chosenEpisode = 0;
  int64_t totalEpisodeCount = 0;
  bool allWatched = false;
  friend bool operator==(const ResumePointerPushState&, const ResumePointerPushState&) = default;
};

// The call to the history service.
struct ResumePointerWrite {
  std::string seriesId;
  int64_t season = 0;
  int64_t episode = 0;
  std::string episodeId;
  std::optional<std::string> episodeTitle;
  int64_t progressSeconds = 0;
  int64_t durationSeconds = 0;
  ChannelProgress expected;  // the record the write is guarded by
  int64_t totalEpisodeCount = 0;
  bool markComplete = false;
};

struct ResumePointerDecision {
  ResumePointerPushKey key;
  ResumePointerPushState state;
  ResumePointerWrite write;
};

// The push the inputs call for, or none when the pointer already names the
// episode, the episode is left part way, or nothing was watched.
std::optional<ResumePointerDecision> decideResumePointer(const ResumePointerDecisionInputs& in);

// The last state pushed per key, for the whole run of the application.
class ResumePointerPushLog {
 public:
  // False when this state was pushed already; otherwise it is recorded.
  bool record(const ResumePointerPushKey& key, const ResumePointerPushState& state);
  // Drops the record after a failed push, unless a newer state replaced it.
  void forget(const ResumePointerPushKey& key, const ResumePointerPushState& state);

 private:
  std::map<ResumePointerPushKey, ResumePointerPushState> pushed_;
};

// Catch-up reports hold at most this many episode keys.
inline constexpr size_t kCatchUpMaximumKeys = 2000;

// "profile:tmdb:k1,k2,…" with the keys sorted as text; none for no keys or
// too many.
std::optional<std::string> catchUpSignature(const std::string& profileId, int64_t tmdbId,
                                            std::vector<std::string> keys);

}  // namespace ombrix
