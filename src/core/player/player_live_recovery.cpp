#include "core/player/player_live_recovery.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QPointer>

#include "base/async/async.h"
#include "core/player/native_player_presentation.h"
#include "core/player/player_buffer_supervisor.h"
#include "core/player/player_engine_events.h"
#include "core/player/player_lifecycle.h"
#include "core/player/player_opening.h"
#include "core/player/player_progress.h"
#include "core/player/player_quality_ladder.h"
#include "core/player/player_seek.h"
#include "core/player/player_source_fallback.h"
#include "core/player/player_timeshift.h"
#include "core/player/stream_concurrency_service.h"
#include "core/player/unified_player.h"
#include "models/episode_season.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

bool liveReserveValid(std::optional<double> reserve) {
  return reserve && std::isfinite(*reserve) && *reserve >= 0;
}

}  // namespace

// ---- LiveBufferReadiness ----

void LiveBufferReadiness::opening(const std::optional<std::string>& url) {
  if (url != streamUrl_) ready_ = false;
  streamUrl_ = url;
  isOpened_ = false;
  lastPosition_.reset();
}

void LiveBufferReadiness::observePosition(Duration position) {
  if (!isOpened_ || !streamUrl_ || ready_) return;
  const std::optional<Duration> previous = lastPosition_;
  lastPosition_ = position;
  if (previous && position > *previous && position - *previous <= std::chrono::seconds(2)) {
    ready_ = true;
  }
}

// ---- LiveBufferProgress ----

bool LiveBufferProgress::isStalled(Millis now, std::optional<double> reserve) {
  if (!liveReserveValid(reserve)) {
    bestReserve_.reset();
    bestReserveAt_.reset();
    return false;
  }
  if (!bestReserve_ || *reserve >= *bestReserve_ + 0.25) {
    bestReserve_ = reserve;
    bestReserveAt_ = now;
  }
  return now - *bestReserveAt_ >= kStalledAfter;
}

// ---- PlayerLiveRecovery ----

PlayerLiveRecovery::PlayerLiveRecovery(PlayerSession& state) : s_(state) {}

PlayerLiveRecovery::~PlayerLiveRecovery() = default;

std::chrono::steady_clock::time_point PlayerLiveRecovery::now() const {
  return s_.clock().monotonic();
}

bool PlayerLiveRecovery::restartInFlight() const {
  return liveRestartGeneration_ && *liveRestartGeneration_ == s_.openGeneration();
}

Millis PlayerLiveRecovery::liveRecoveryDelay() const {
  switch (liveRestartAttempts_) {
    case 0:
      return Millis(1000);
    case 1:
      return Millis(2000);
    case 2:
      return Millis(4000);
    default:
      return Millis(8000);
  }
}

void PlayerLiveRecovery::cancelLiveRecoveryTimers() {
  liveRecoveryTimer_.reset();
  liveBufferingTimer_.reset();
  liveEdgeSeekTimer_.reset();
  ++bufferWatchGeneration_;
}

void PlayerLiveRecovery::onLiveOpening(const std::optional<std::string>& liveUrl) {
  readiness_.opening(liveUrl);
  cancelLiveRecoveryTimers();
}

void PlayerLiveRecovery::resetLiveRecoveryState(bool keepLastRestart) {
  cancelLiveRecoveryTimers();
  livePausedByUser_ = false;
  liveRestartGeneration_.reset();
  liveRestartAttempts_ = 0;
  liveRecoveryTimes_.clear();
  recoveriesWithoutPlay_ = 0;
  if (!keepLastRestart) lastLiveRestartAt_.reset();
  liveEdgeJumpPending_ = false;
  restartAwaitingPlay_ = false;
  pauseInterruptedRecovery_ = false;
  setRecovering(false);
  s_.facets().progress->resetLivePosition();
}

void PlayerLiveRecovery::setRecovering(bool recovering) {
  if (recovering_ == recovering) return;
  recovering_ = recovering;
  s_.refresh();
}

void PlayerLiveRecovery::setLivePausedByUser(bool paused) {
  const bool wasPaused = livePausedByUser_;
  livePausedByUser_ = paused;
  if (paused) {
    if (recovering_) pauseInterruptedRecovery_ = true;
    cancelLiveRecoveryTimers();
    setRecovering(false);
    return;
  }
  if (wasPaused && std::exchange(pauseInterruptedRecovery_, false)) {
    scheduleLivePlaybackRecovery("resumed", Millis(0));
  }
}

void PlayerLiveRecovery::watchOpeningBuffering() {
  if (!liveBufferingTimer_) scheduleLiveBufferingRecovery();
}

void PlayerLiveRecovery::onLivePlaybackStarted() {
  if (!lastLiveRestartAt_ || now() - *lastLiveRestartAt_ > kStableAfterRestart) {
    liveRestartAttempts_ = 0;
    liveRecoveryTimes_.clear();
    s_.facets().sourceFallback->resetSourceFallbackState();
  }
  cancelLiveRecoveryTimers();
  liveEdgeJumpPending_ = false;
  restartAwaitingPlay_ = false;
  recoveriesWithoutPlay_ = 0;
  setRecovering(false);
}

void PlayerLiveRecovery::scheduleLivePlaybackRecovery(std::string reason,
                                                      std::optional<Millis> delay) {
  detach(requestRecovery(std::move(reason), delay), "LiveTv");
}

QCoro::Task<void> PlayerLiveRecovery::requestRecovery(std::string reason,
                                                      std::optional<Millis> delay) {
  PlayerSession* s = &s_;
  // No recovery for a paused live stream, or while a restart runs (that
  // restart then counts as failed).
  if (restartInFlight()) failedWhileRestarting_ = true;
  if (!s->screen().isLive || !s->alive() || livePausedByUser_ || restartInFlight()) co_return;
  // The recovery takes over from any buffering watch, and shows.
  liveBufferingTimer_.reset();
  liveEdgeSeekTimer_.reset();
  liveEdgeJumpPending_ = false;
  ++bufferWatchGeneration_;
  setRecovering(true);
  // Recoveries are counted over the loop window, and since the stream last played.
  const auto at = now();
  liveRecoveryTimes_.push_back(at);
  std::erase_if(liveRecoveryTimes_, [&](auto t) { return at - t > kLoopWindow; });
  ++recoveriesWithoutPlay_;
  // The loop guard: too many recoveries and the player gives up with an error.
  if (liveRecoveryTimes_.size() >= kLoopLimit || recoveriesWithoutPlay_ >= kLoopLimit) {
    if (liveRecoveryTimes_.size() >= kLoopLimit) {
      s->debug("[Player] Live recovery loop detected: " +
               std::to_string(liveRecoveryTimes_.size()) + " recoveries in 3 min — giving up");
    } else {
      s->debug("[Player] Live stream did not come back after " +
               std::to_string(recoveriesWithoutPlay_) + " recoveries — giving up");
    }
    liveRecoveryTimes_.clear();
    recoveriesWithoutPlay_ = 0;
    cancelLiveRecoveryTimers();
    liveRestartGeneration_.reset();
    setRecovering(false);
    QPointer<PlayerSession> stopping(s);
    if (std::shared_ptr<UnifiedPlayer> player = s->player()) {
      try {
        auto halting = player->stop();
        co_await std::move(halting);
      } catch (...) {
        // The engine is given up either way.
      }
    }
    if (stopping)
      stopping->facets().lifecycle->showTerminalPlaybackError(terminal_error::kLiveRecoveryLoop);
    co_return;
  }
  // A second failure in a row tries the next source; otherwise the same source retries.
  QPointer<PlayerSession> guard(s);
  const uint64_t generation = s->openGeneration();
  if (s->facets().sourceFallback->countRecovery() >= 2) {
    bool switched = false;
    {
      auto trying = s->facets().sourceFallback->tryFallbackToNextSource();
      switched = co_await std::move(trying);
    }
    if (!guard) co_return;
    if (switched) {
      guard->facets().sourceFallback->clearStreak();
      // The copy switched to gets a run of its own.
      guard->facets().liveRecovery->recoveriesWithoutPlay_ = 0;
      co_return;
    }
  }
  retryCurrentSource(generation, std::move(reason), delay);
}

void PlayerLiveRecovery::retryCurrentSource(uint64_t generation, std::string reason,
                                            std::optional<Millis> delay) {
  // The retry belongs to the open it was asked for.
  if (s_.openGeneration() != generation || !s_.alive() || livePausedByUser_ || restartInFlight()) {
    return;
  }
  liveRecoveryTimer_ = s_.clock().schedule(delay.value_or(liveRecoveryDelay()),
                                           [this, generation, reason = std::move(reason)] {
                                             const uint64_t scheduled = generation;
                                             std::string why = reason;
                                             liveRecoveryTimer_.reset();
                                             if (s_.openGeneration() != scheduled) return;
                                             detach(restartLivePlayback(std::move(why)), "LiveTv");
                                           });
}

QCoro::Task<void> PlayerLiveRecovery::restartLivePlayback(std::string reason) {
  PlayerSession* s = &s_;
  QPointer<PlayerSession> guard(s);
  // No restart for a paused live stream, or while another runs.
  if (!s->screen().isLive || !s->alive() || livePausedByUser_ || restartInFlight()) co_return;
  // The restart is counted and timed; pending timers and errors of the last open go.
  cancelLiveRecoveryTimers();
  ++liveRestartAttempts_;
  lastLiveRestartAt_ = now();
  restartAwaitingPlay_ = true;
  failedWhileRestarting_ = false;
  s->facets().events->clearVodError();
  // In the archive, the programme is entered again instead.
  if (PlayerTimeshift* timeshift = s->facets().timeshift;
      timeshift && timeshift->active() && s->screen().hasLiveList()) {
    auto reentering = timeshift->reenterForRecovery(reason);
    co_await std::move(reentering);
    co_return;
  }
  // The restart applies while the same channel and stream are wanted.
  s->facets().progress->resetLivePosition();
  const std::string url = s->activeStreamUrl();
  const size_t index = s->liveChannelIndex();
  auto wanted = [guard, url, index] {
    return guard && guard->alive() && !guard->facets().liveRecovery->livePausedByUser_ &&
           guard->liveChannelIndex() == index && guard->activeStreamUrl() == url;
  };
  s->debug("[Player] Live restart (" + reason + ")");
  // The open goes ahead only while this restart owns its generation and the stream is wanted.
  PlayerOpenOptions options;
  options.isLive = true;
  std::shared_ptr<std::optional<uint64_t>> mine = std::make_shared<std::optional<uint64_t>>();
  options.allowOpen = [guard, mine, wanted] {
    return guard && *mine && guard->facets().liveRecovery->liveRestartGeneration_ == *mine &&
           guard->openGeneration() == **mine && wanted();
  };
  // The open claims the next generation before it first waits (and may
  // finish without waiting): this restart owns that generation.
  *mine = s->openGeneration() + 1;
  liveRestartGeneration_ = *mine;
  bool failed = false;
  std::string failure;
  try {
    auto opening = s->facets().opening->openPlayer(url, s->streamHeaders(), std::move(options));
    co_await std::move(opening);
  } catch (const std::exception& e) {
    failed = true;
    failure = e.what();
  } catch (...) {
    failed = true;
    failure = "unknown error";
  }
  if (!guard) co_return;
  if (failed) s->debug("[Player] Live recovery failed (" + reason + "): " + failure);
  // The engine may fail the reopen before the open returns: that is a failure too.
  if (!failed && guard->facets().liveRecovery->failedWhileRestarting_) {
    failed = true;
    s->debug("[Player] Live recovery failed (" + reason + "): the reopen failed at once");
  }
  // Only the restart that owns the generation decides what follows: a failure recovers again,
  // a stream still buffering is watched.
  PlayerLiveRecovery& self = *this;
  if (self.liveRestartGeneration_ != *mine) co_return;
  self.liveRestartGeneration_.reset();
  if (guard->openGeneration() != *mine || !wanted()) co_return;
  if (failed) {
    self.scheduleLivePlaybackRecovery("restart-failed");
  } else if (guard->isBuffering() && guard->player() && guard->player()->isBuffering()) {
    self.scheduleLiveBufferingRecovery();
  }
}

void PlayerLiveRecovery::scheduleLiveBufferingRecovery() {
  // No watch for a paused live stream, or while a restart runs.
  if (!s_.screen().isLive || !s_.alive() || livePausedByUser_ || restartInFlight()) return;
  // Buffering caused by our own jump to the live edge keeps its follow-up.
  if (liveEdgeJumpPending_ && liveEdgeSeekTimer_) return;
  // A new watch replaces the earlier one.
  liveBufferingTimer_.reset();
  liveEdgeSeekTimer_.reset();
  ++bufferWatchGeneration_;
  // A restart that has not played yet has its own, shorter watch.
  if (restartAwaitingPlay_) {
    watchRestart();
    return;
  }
  // An adaptive buffer that is ready watches itself; otherwise a timeout jumps to the live edge.
  const PlayerTimeshift* timeshift = s_.facets().timeshift;
  if (s_.bufferPlan().adaptive && !(timeshift && timeshift->active()) && readiness_.ready()) {
    watchAutoLiveBuffer();
    return;
  }
  const Millis timeout = bufferingRecoveryPlan(true, s_.bufferPlan().startupDelaySecs).timeout;
  liveBufferingTimer_ = s_.clock().schedule(timeout, [this, timeout] {
    const Millis waited = timeout;
    liveBufferingTimer_.reset();
    if (!s_.alive()) return;
    jumpToLiveEdge(waited);
  });
}

void PlayerLiveRecovery::watchRestart() {
  const Millis allowance =
      Millis(int64_t{s_.bufferPlan().startupDelaySecs} * 1000) + kRestartAllowance;
  liveBufferingTimer_ = s_.clock().schedule(allowance, [this, allowance] {
    const Millis waited = allowance;
    liveBufferingTimer_.reset();
    if (!s_.alive() || livePausedByUser_ || restartInFlight()) return;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(waited).count();
    s_.debug("[Player] Live restart still buffering after " + std::to_string(seconds) +
             "s — recovering again");
    scheduleLivePlaybackRecovery("restart-failed");
  });
}

void PlayerLiveRecovery::jumpToLiveEdge(Millis waited) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(waited).count();
  s_.debug("[Player] Live buffering timeout (" + std::to_string(seconds) +
           "s) — seeking to live edge");
  // Position zero of a live TS or HLS stream is the oldest cached point;
  // the edge is where a fresh open of the live URL starts.
  detach(reopenAtLiveEdge(), "LiveTv");
  liveEdgeJumpPending_ = true;
  liveEdgeSeekTimer_ = s_.clock().schedule(kLiveEdgeFollowUp, [this] {
    liveEdgeSeekTimer_.reset();
    liveEdgeJumpPending_ = false;
    if (!s_.isBuffering() || restartInFlight() || livePausedByUser_ || s_.isClosing()) return;
    s_.debug("[Player] Still buffering after live-edge seek — full recovery");
    scheduleLivePlaybackRecovery("buffering-timeout-after-seek", Millis(0));
  });
}

QCoro::Task<void> PlayerLiveRecovery::reopenAtLiveEdge() {
  PlayerSession* s = &s_;
  QPointer<PlayerSession> guard(s);
  const std::string url = s->activeStreamUrl();
  const size_t index = s->liveChannelIndex();
  PlayerOpenOptions options;
  options.isLive = true;
  options.allowOpen = [guard, url, index] {
    return guard && guard->alive() && guard->isBuffering() &&
           !guard->facets().liveRecovery->livePausedByUser_ && guard->liveChannelIndex() == index &&
           guard->activeStreamUrl() == url;
  };
  // The open cancels the live timers before it waits: keep the follow-up.
  auto opening = s->facets().opening->openPlayer(url, s->streamHeaders(), std::move(options));
  try {
    co_await std::move(opening);
  } catch (...) {
    // The follow-up asks for a full recovery if buffering goes on.
  }
}

void PlayerLiveRecovery::onBufferingEnded() {
  liveBufferingTimer_.reset();
  liveEdgeSeekTimer_.reset();
  liveEdgeJumpPending_ = false;
  ++bufferWatchGeneration_;
}

void PlayerLiveRecovery::watchAutoLiveBuffer() {
  auto progress = std::make_shared<LiveBufferProgress>();
  const Millis startedAt = s_.facets().bufferSupervisor->bufferClock();
  const uint64_t watch = ++bufferWatchGeneration_;
  bufferReadPending_ = false;
  auto conditions = [this, watch] {
    return watch == bufferWatchGeneration_ && s_.alive() && s_.isBuffering() &&
           !livePausedByUser_ && !s_.facets().seek->isSeeking() && !restartInFlight();
  };
  liveBufferingTimer_ = s_.clock().schedule(
      kBufferWatchInterval,
      [this, progress, startedAt, watch, conditions] {
        if (!conditions() || bufferReadPending_) return;
        bufferReadPending_ = true;
        auto tick = [](QPointer<PlayerSession> guard, std::shared_ptr<LiveBufferProgress> p,
                       Millis startedAt, uint64_t watch,
                       std::function<bool()> conditions) -> QCoro::Task<void> {
          auto reading = guard->facets().bufferSupervisor->readBufferReserve();
          const std::optional<double> reserve = co_await std::move(reading);
          if (!guard) co_return;
          PlayerLiveRecovery& self = *guard->facets().liveRecovery;
          if (watch == self.bufferWatchGeneration_) self.bufferReadPending_ = false;
          if (!conditions()) co_return;
          const Millis at = guard->facets().bufferSupervisor->bufferClock();
          const bool stalled = p->isStalled(at, reserve);
          if (!stalled && at - startedAt < kBufferWatchLimit) co_return;
          self.liveBufferingTimer_.reset();
          ++self.bufferWatchGeneration_;
          const std::optional<Millis> delay =
              self.liveRestartAttempts_ == 0 ? std::optional<Millis>(Millis(0)) : std::nullopt;
          self.scheduleLivePlaybackRecovery(
              stalled ? "buffer-not-progressing" : "buffering-timeout", delay);
        };
        detach(tick(QPointer<PlayerSession>(&s_), progress, startedAt, watch, conditions),
               "LiveTv");
      },
      true);
}

}  // namespace ombrix
