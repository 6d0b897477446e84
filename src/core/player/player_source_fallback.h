#pragma once

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"
#include "base/time/date_time.h"
#include "core/player/player_session.h"
#include "models/quality_variant.h"

namespace ombrix {

// The move to another copy of what plays when the copy playing fails: the
// copies by source priority, each source tried once until playback runs
// again, the stream slot and (for a film or an episode) the position carried
// over. Films and episodes fall back after an engine error; live playback
// from its second recovery in a row (the streak counts those).
//
// Thread affinity: the UI thread; owned by its PlayerScreenState.
class PlayerSourceFallback {
 public:
  static constexpr Millis kSwitchedNotice{3000};
  static constexpr Millis kFallbackResumeDelay{800};

  explicit PlayerSourceFallback(PlayerSession& state) : s_(state) {}

  // The next prioritised copy of the title plays; false when none is left.
  QCoro::Task<bool> tryFallbackToNextSource();
  // Every source may be tried again, and the streak starts over.
  void resetSourceFallbackState();
  // One more live recovery in a row; the streak it makes.
  int countRecovery() { return ++streak_; }
  void clearStreak() { streak_ = 0; }
  int streak() const { return streak_; }
  // Where a switch to another copy resumes a film: the request's resume
  // point while the film is in its first 5 s, else the position.
  Duration switchResumePosition() const;
  // The URL of the copy the backend switched a film or episode to: `url`
  // when given, else for an episode the same episode of that copy's
  // seasons; `url` (empty or none) when nothing is found.
  QCoro::Task<std::optional<std::string>> resolveAlternativeStreamUrl(
      std::optional<std::string> channelId, std::optional<std::string> url);

 private:
  QCoro::Task<bool> tryFallbackToNextSourceNow();
  // The first copy of a source not tried yet; the anchor's own sources count as tried.
  std::optional<QualityVariant> nextUntriedCopy(const std::vector<QualityVariant>& copies,
                                                const std::string& anchor);
  // The screen shows the copy that plays now.
  void showCopy(const QualityVariant& chosen, const std::string& url, bool isLive);
  // The user hears of the other source; a title seeks back to `resume`.
  QCoro::Task<void> announceCopy(QualityVariant chosen, std::optional<Duration> resume);
  std::string anchorChannelId() const;

  PlayerSession& s_;
  int streak_ = 0;
  std::set<std::string> triedSourceIds_;
};

}  // namespace ombrix
