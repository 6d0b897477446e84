#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"
#include "base/time/date_time.h"
#include "core/player/player_session.h"

namespace ombrix {

// Whether the live URL opened last has started to play: since it opened,
// two consecutive position reports advanced by at most 2 s. Reopening the
// same URL keeps the answer.
class LiveBufferReadiness {
 public:
  // Before every open of a live request: the live URL, or none for any
  // other open (a timeshift address).
  void opening(const std::optional<std::string>& url);
  // The engine open of the live URL returned.
  void opened() { isOpened_ = true; }
  void observePosition(Duration position);
  bool ready() const { return ready_; }
  bool isOpened() const { return isOpened_; }

 private:
  std::optional<std::string> streamUrl_;
  bool isOpened_ = false;
  std::optional<Duration> lastPosition_;
  bool ready_ = false;
};

// One live buffer watch: stalled once the buffered reserve has not grown by
// a quarter second for 12 s. A missing or invalid reserve starts it afresh.
class LiveBufferProgress {
 public:
  static constexpr Millis kStalledAfter{12000};
  bool isStalled(Millis now, std::optional<double> reserve);

 private:
  std::optional<Millis> bestReserveAt_;
  std::optional<double> bestReserve_;
};

// The live facet that keeps a channel running without the user's help:
// restarts of the current source with a growing back-off, the move to the
// next copy of the channel from the second recovery in a row on, the jump to
// the live edge when buffering drags, and the give-up when recoveries come
// too often. The move to another copy is PlayerSourceFallback's.
//
// Every timer callback re-checks the open generation it was scheduled for;
// a restart owns the current generation while it runs, so a newer open
// (a channel switch) wins.
//
// Thread affinity: the UI thread; owned by its PlayerScreenState.
class PlayerLiveRecovery {
 public:
  // The loop guard: this many recovery requests within the window, or in a
  // row on one copy without the stream playing in between (a server that
  // never comes back spaces them wider than the window), end in the
  // terminal error.
  static constexpr size_t kLoopLimit = 6;
  static constexpr std::chrono::seconds kLoopWindow{180};
  static constexpr std::chrono::seconds kStableAfterRestart{60};
  static constexpr Millis kBufferWatchInterval{2000};
  static constexpr Millis kBufferWatchLimit{60000};
  static constexpr Millis kLiveEdgeFollowUp{30000};
  // How long a restart may buffer (beyond the plan's start-up delay) before
  // it counts as failed: a reopen is already at the live edge, so the long
  // start-up watch of a first open would keep a dead server from ever
  // reaching the loop guard.
  static constexpr Millis kRestartAllowance{20000};

  explicit PlayerLiveRecovery(PlayerSession& state);
  ~PlayerLiveRecovery();

  // A recovery request; without a delay the restart waits the back-off.
  // Ignored while paused by the user or while a restart of the current open
  // runs.
  void scheduleLivePlaybackRecovery(std::string reason, std::optional<Millis> delay = {});
  // Reopens the active URL under a generation of its own.
  QCoro::Task<void> restartLivePlayback(std::string reason);
  // 1, 2, 4, then 8 s by the restarts made since playback last ran stably.
  Millis liveRecoveryDelay() const;
  void cancelLiveRecoveryTimers();
  // Buffering started on a live request.
  void scheduleLiveBufferingRecovery();
  // Buffering ended on a live request.
  void onBufferingEnded();
  // A new live stream (or the retry after the give-up) starts afresh.
  // `keepLastRestart`: the time of the last restart stays (a variant switch).
  void resetLiveRecoveryState(bool keepLastRestart = false);
  // The engine reports playing while not buffering.
  void onLivePlaybackStarted();
  // Pausing stops the recovery; resuming a stream whose recovery the pause
  // stopped asks for one at once (its engine has nothing left to resume).
  void setLivePausedByUser(bool paused);
  bool livePausedByUser() const { return livePausedByUser_; }
  // The live stream is being brought back: from an accepted recovery
  // request until it plays again, the user pauses it or the player gives up.
  bool recovering() const { return recovering_; }
  // A live request opens `liveUrl` (its live URL; none for any other open):
  // the readiness starts over and the recovery timers stop.
  void onLiveOpening(const std::optional<std::string>& liveUrl);
  // A restart of the current open is running.
  bool restartInFlight() const;
  // The engine open of the live URL returned.
  void onLiveOpened() { readiness_.opened(); }
  // An open of the live screen returned with the engine buffering: without
  // a buffering watch it gets one, so the watch runs from the opening even
  // when the buffering began before it.
  void watchOpeningBuffering();
  // The engine reported a position of the live stream.
  void observeLivePosition(Duration position) { readiness_.observePosition(position); }
  const LiveBufferReadiness& readiness() const { return readiness_; }

  int restartAttempts() const { return liveRestartAttempts_; }
  bool liveEdgeFollowUpPending() const { return liveEdgeSeekTimer_ != nullptr; }

 private:
  QCoro::Task<void> requestRecovery(std::string reason, std::optional<Millis> delay);
  void setRecovering(bool recovering);
  // The watch of a restart that has not played yet.
  void watchRestart();
  void retryCurrentSource(uint64_t generation, std::string reason, std::optional<Millis> delay);
  void watchAutoLiveBuffer();
  void jumpToLiveEdge(Millis waited);
  QCoro::Task<void> reopenAtLiveEdge();
  std::chrono::steady_clock::time_point now() const;

  PlayerSession& s_;
  std::unique_ptr<ClockTimer> liveRecoveryTimer_;
  std::unique_ptr<ClockTimer> liveBufferingTimer_;
  std::unique_ptr<ClockTimer> liveEdgeSeekTimer_;
  LiveBufferReadiness readiness_;
  bool livePausedByUser_ = false;
  std::optional<uint64_t> liveRestartGeneration_;
  int liveRestartAttempts_ = 0;
  std::vector<std::chrono::steady_clock::time_point> liveRecoveryTimes_;
  // Recovery requests since the stream last played (or a copy was switched to).
  size_t recoveriesWithoutPlay_ = 0;
  std::optional<std::chrono::steady_clock::time_point> lastLiveRestartAt_;
  // The buffer watch running now (its tick skips while a read is pending).
  uint64_t bufferWatchGeneration_ = 0;
  bool bufferReadPending_ = false;
  // The live-edge reopen made by this facet: the buffering it causes keeps
  // the follow-up timer armed.
  bool liveEdgeJumpPending_ = false;
  bool recovering_ = false;
  // A restart was made and the stream has not played since.
  bool restartAwaitingPlay_ = false;
  // A recovery was asked for while the restart's open was still in flight:
  // the engine failed the reopen before the open returned.
  bool failedWhileRestarting_ = false;
  // The user's pause stopped a recovery that was under way.
  bool pauseInterruptedRecovery_ = false;
};

}  // namespace ombrix
