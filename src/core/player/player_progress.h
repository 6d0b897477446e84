#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"
#include "base/time/date_time.h"
#include "core/player/player_session.h"
#include "models/profile_state_scope.h"
#include "models/watch_progress_report.h"

namespace ombrix {

// How far the user got: progress saved to the watch history under the
// profile scope the player opened with, the start position restored once,
// and the player ended when a film or the last episode is over. On-demand
// content runs a 500 ms tick and a 15 s save; a live request runs an 8 s
// watch for a stalled position instead. All timers run on the screen's clock.
//
// Thread affinity: the UI thread; owned by its PlayerScreenState.
class PlayerProgress {
 public:
  static constexpr Millis kTick{500};
  static constexpr Millis kSaveInterval{15'000};
  static constexpr Millis kStallWatch{8'000};
  static constexpr Millis kRestoreDelay{500};
  static constexpr std::chrono::seconds kStalledAfter{20};
  // Ticks spent waiting for a duration before an explicit resume seeks anyway.
  static constexpr int kResumeWaitTicks = 20;
  static constexpr int64_t kMinimumSavedSeconds = 30;

  explicit PlayerProgress(PlayerSession& state) : s_(state) {}

  // Reads the profile selection epoch the history writes carry. Call once
  // when the screen starts.
  void captureProfileEpoch();
  // Starts the tick and the save timer (on-demand) or the stall watch (live).
  void startProgressTracking();
  void cancelTimers();

  // One ordinary save; never fails.
  QCoro::Task<void> saveProgress(bool force = false);
  // Records the content as finished; never fails.
  QCoro::Task<void> saveCompletedProgress();
  // The exit taken once a film or the last episode has ended.
  QCoro::Task<void> exitWithCompletedProgress();
  QCoro::Task<void> tryRestorePosition();
  void checkPlaybackCompletion();
  // The report dispose sends when no exit ran; none below 30 s, for live
  // requests or without a channel id.
  std::optional<WatchProgressReport> disposeReport();

  // A live position report (for the stall watch).
  void noteLivePosition(Duration position);
  // A live restart or a new live stream: no position seen yet.
  void resetLivePosition() {
    lastLivePosition_.reset();
    lastLivePositionAt_.reset();
  }
  const std::optional<Duration>& lastLivePosition() const { return lastLivePosition_; }
  // An archive opens skipping `skip`: that is the position until the engine
  // reports one.
  void setTimeshiftPosition(Duration skip) {
    lastLivePosition_ = skip;
    lastLivePositionAt_.reset();
  }

  // ---- Derived values ----
  std::optional<Duration> expectedDuration() const;
  Duration effectiveDuration() const;
  Duration effectivePosition() const;
  bool hasReachedPlaybackEnd() const;
  bool isNearCompletion() const;
  ProfileStateScope historyScope();
  bool ownsPlaybackProfile() const;
  bool resumeHandled() const { return resumeHandled_; }
  // New content in place: its start position is restored anew unless asked not to.
  void resetForContent(bool skipResumeRestore) {
    resumeHandled_ = skipResumeRestore;
    resumeWaitTicks_ = 0;
  }
  bool saveTimerRunning() const { return saveTimer_ != nullptr; }

 private:
  // An in-place switch has replaced the content and opens it.
  bool episodeReloading() const;
  void tick();
  void stallWatch();
  std::optional<std::string> channelId() const;
  // The report of position `p` and duration `d` (whole seconds) with the
  // completion rules; none below 30 s.
  std::optional<WatchProgressReport> ordinaryReport(bool force);
  QCoro::Task<void> send(WatchProgressReport report);

  PlayerSession& s_;
  std::unique_ptr<ClockTimer> saveTimer_;
  std::unique_ptr<ClockTimer> progressTimer_;
  bool resumeHandled_ = false;
  int resumeWaitTicks_ = 0;
  std::optional<std::string> historyProfileId_;
  int64_t historyProfileEpoch_ = 0;
  std::optional<Duration> lastLivePosition_;
  std::optional<std::chrono::steady_clock::time_point> lastLivePositionAt_;
};

}  // namespace ombrix
