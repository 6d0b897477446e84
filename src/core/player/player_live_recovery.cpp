#include "core/player/player_live_recovery.h"

#include <algorithm>
#include <cmath>

#include <QPointer>

#include "base/async/async.h"
#include "core/player/native_player_presentation.h"
#include "core/player/player_buffer_supervisor.h"
#include "core/player/player_lifecycle.h"
#include "core/player/player_opening.h"
#include "core/player/player_progress.h"
#include "core/player/player_quality_ladder.h"
#include "core/player/player_screen_state.h"
#include "core/player/player_seek.h"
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

PlayerLiveRecovery::PlayerLiveRecovery(PlayerScreenState& state) : s_(state) {}

PlayerLiveRecovery::~PlayerLiveRecovery() = default;

std::chrono::steady_clock::time_point PlayerLiveRecovery::now() const {
  return s_.clock().monotonic();
}

bool PlayerLiveRecovery::restartInFlight() const {
  return liveRestartGeneration_ && *liveRestartGeneration_ == s_.openGeneration_;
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

void PlayerLiveRecovery::resetSourceFallbackState() {
  sourceFallbackStreak_ = 0;
  triedFallbackSourceIds_.clear();
}

void PlayerLiveRecovery::resetLiveRecoveryState(bool keepLastRestart) {
  cancelLiveRecoveryTimers();
  livePausedByUser_ = false;
  liveRestartGeneration_.reset();
  liveRestartAttempts_ = 0;
  liveRecoveryTimes_.clear();
  if (!keepLastRestart) lastLiveRestartAt_.reset();
  liveEdgeJumpPending_ = false;
  s_.progress_->resetLivePosition();
}

void PlayerLiveRecovery::setLivePausedByUser(bool paused) {
  livePausedByUser_ = paused;
  if (paused) cancelLiveRecoveryTimers();
}

void PlayerLiveRecovery::onLivePlaybackStarted() {
  if (!lastLiveRestartAt_ || now() - *lastLiveRestartAt_ > kStableAfterRestart) {
    liveRestartAttempts_ = 0;
    liveRecoveryTimes_.clear();
    resetSourceFallbackState();
  }
  cancelLiveRecoveryTimers();
  liveEdgeJumpPending_ = false;
}

void PlayerLiveRecovery::scheduleLivePlaybackRecovery(std::string reason,
                                                      std::optional<Millis> delay) {
  detach(requestRecovery(std::move(reason), delay), "LiveTv");
}

QCoro::Task<void> PlayerLiveRecovery::requestRecovery(std::string reason,
                                                      std::optional<Millis> delay) {
  PlayerScreenState* s = &s_;
  // No recovery for a paused live stream, or while a restart runs.
  if (!s->screen_.isLive || !s->alive() || livePausedByUser_ || restartInFlight()) co_return;
  // Recoveries are counted over the loop window.
  const auto at = now();
  liveRecoveryTimes_.push_back(at);
  std::erase_if(liveRecoveryTimes_, [&](auto t) { return at - t > kLoopWindow; });
  // The loop guard: too many recoveries and the player gives up with an error.
  if (liveRecoveryTimes_.size() >= kLoopLimit) {
    s->debug("[Player] Live recovery loop detected: " + std::to_string(liveRecoveryTimes_.size()) +
             " recoveries in 3 min — giving up");
    liveRecoveryTimes_.clear();
    cancelLiveRecoveryTimers();
    liveRestartGeneration_.reset();
    QPointer<PlayerScreenState> stopping(s);
    if (std::shared_ptr<UnifiedPlayer> player = s->player_) {
      try {
        auto halting = player->stop();
        co_await std::move(halting);
      } catch (...) {
        // The engine is given up either way.
      }
    }
    if (stopping)
      stopping->lifecycle_->showTerminalPlaybackError(terminal_error::kLiveRecoveryLoop);
    co_return;
  }
  // A second failure in a row tries the next source; otherwise the same source retries.
  QPointer<PlayerScreenState> guard(s);
  const uint64_t generation = s->openGeneration_;
  ++sourceFallbackStreak_;
  if (sourceFallbackStreak_ >= 2) {
    bool switched = false;
    {
      auto trying = tryFallbackToNextSource();
      switched = co_await std::move(trying);
    }
    if (!guard) co_return;
    if (switched) {
      guard->liveRecovery_->sourceFallbackStreak_ = 0;
      co_return;
    }
  }
  guard->liveRecovery_->retryCurrentSource(generation, std::move(reason), delay);
}

void PlayerLiveRecovery::retryCurrentSource(uint64_t generation, std::string reason,
                                            std::optional<Millis> delay) {
  // The retry belongs to the open it was asked for.
  if (s_.openGeneration_ != generation || !s_.alive() || livePausedByUser_ || restartInFlight()) {
    return;
  }
  liveRecoveryTimer_ = s_.clock().schedule(delay.value_or(liveRecoveryDelay()),
                                           [this, generation, reason = std::move(reason)] {
                                             const uint64_t scheduled = generation;
                                             std::string why = reason;
                                             liveRecoveryTimer_.reset();
                                             if (s_.openGeneration_ != scheduled) return;
                                             detach(restartLivePlayback(std::move(why)), "LiveTv");
                                           });
}

QCoro::Task<void> PlayerLiveRecovery::restartLivePlayback(std::string reason) {
  PlayerScreenState* s = &s_;
  QPointer<PlayerScreenState> guard(s);
  // No restart for a paused live stream, or while another runs.
  if (!s->screen_.isLive || !s->alive() || livePausedByUser_ || restartInFlight()) co_return;
  // The restart is counted and timed; pending timers and errors of the last open go.
  cancelLiveRecoveryTimers();
  ++liveRestartAttempts_;
  lastLiveRestartAt_ = now();
  s->vodErrorTimer_.reset();
  s->vodPlaybackFailed_ = false;
  // In the archive, the programme is entered again instead.
  if (s->_timeshiftActive() && s->screen_.hasLiveList()) {
    auto reentering = s->timeshift_->reenterForRecovery(reason);
    co_await std::move(reentering);
    co_return;
  }
  // The restart applies while the same channel and stream are wanted.
  s->progress_->resetLivePosition();
  const std::string url = s->activeStreamUrl();
  const size_t index = s->liveChannelIndex_;
  auto wanted = [guard, url, index] {
    return guard && guard->alive() && !guard->liveRecovery_->livePausedByUser_ &&
           guard->liveChannelIndex_ == index && guard->activeStreamUrl() == url;
  };
  s->debug("[Player] Live restart (" + reason + ")");
  // The open goes ahead only while this restart owns its generation and the stream is wanted.
  PlayerOpenOptions options;
  options.isLive = true;
  std::shared_ptr<std::optional<uint64_t>> mine = std::make_shared<std::optional<uint64_t>>();
  options.allowOpen = [guard, mine, wanted] {
    return guard && *mine && guard->liveRecovery_->liveRestartGeneration_ == *mine &&
           guard->openGeneration_ == **mine && wanted();
  };
  // The open claims the next generation before it first waits (and may
  // finish without waiting): this restart owns that generation.
  *mine = s->openGeneration_ + 1;
  liveRestartGeneration_ = *mine;
  bool failed = false;
  std::string failure;
  try {
    auto opening = s->opening_->openPlayer(url, s->streamHeaders(), std::move(options));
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
  // Only the restart that owns the generation decides what follows: a failure recovers again,
  // a stream still buffering is watched.
  PlayerLiveRecovery& self = *guard->liveRecovery_;
  if (self.liveRestartGeneration_ != *mine) co_return;
  self.liveRestartGeneration_.reset();
  if (guard->openGeneration_ != *mine || !wanted()) co_return;
  if (failed) {
    self.scheduleLivePlaybackRecovery("restart-failed");
  } else if (guard->isBuffering_ && guard->player_ && guard->player_->isBuffering()) {
    self.scheduleLiveBufferingRecovery();
  }
}

void PlayerLiveRecovery::scheduleLiveBufferingRecovery() {
  // No watch for a paused live stream, or while a restart runs.
  if (!s_.screen_.isLive || !s_.alive() || livePausedByUser_ || restartInFlight()) return;
  // Buffering caused by our own jump to the live edge keeps its follow-up.
  if (liveEdgeJumpPending_ && liveEdgeSeekTimer_) return;
  // A new watch replaces the earlier one.
  liveBufferingTimer_.reset();
  liveEdgeSeekTimer_.reset();
  ++bufferWatchGeneration_;
  // An adaptive buffer that is ready watches itself; otherwise a timeout jumps to the live edge.
  if (s_.bufferPlan_.adaptive && !s_._timeshiftActive() && readiness_.ready()) {
    watchAutoLiveBuffer();
    return;
  }
  const Millis timeout = bufferingRecoveryPlan(true, s_.bufferPlan_.startupDelaySecs).timeout;
  liveBufferingTimer_ = s_.clock().schedule(timeout, [this, timeout] {
    const Millis waited = timeout;
    liveBufferingTimer_.reset();
    if (!s_.alive()) return;
    jumpToLiveEdge(waited);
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
    if (!s_.isBuffering_ || restartInFlight() || livePausedByUser_ || s_.closing_) return;
    s_.debug("[Player] Still buffering after live-edge seek — full recovery");
    scheduleLivePlaybackRecovery("buffering-timeout-after-seek", Millis(0));
  });
}

QCoro::Task<void> PlayerLiveRecovery::reopenAtLiveEdge() {
  PlayerScreenState* s = &s_;
  QPointer<PlayerScreenState> guard(s);
  const std::string url = s->activeStreamUrl();
  const size_t index = s->liveChannelIndex_;
  PlayerOpenOptions options;
  options.isLive = true;
  options.allowOpen = [guard, url, index] {
    return guard && guard->alive() && guard->isBuffering_ &&
           !guard->liveRecovery_->livePausedByUser_ && guard->liveChannelIndex_ == index &&
           guard->activeStreamUrl() == url;
  };
  // The open cancels the live timers before it waits: keep the follow-up.
  auto opening = s->opening_->openPlayer(url, s->streamHeaders(), std::move(options));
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
  const Millis startedAt = s_.bufferSupervisor_->bufferClock();
  const uint64_t watch = ++bufferWatchGeneration_;
  bufferReadPending_ = false;
  auto conditions = [this, watch] {
    return watch == bufferWatchGeneration_ && s_.alive() && s_.isBuffering_ && !livePausedByUser_ &&
           !s_._isSeeking() && !restartInFlight();
  };
  liveBufferingTimer_ = s_.clock().schedule(
      kBufferWatchInterval,
      [this, progress, startedAt, watch, conditions] {
        if (!conditions() || bufferReadPending_) return;
        bufferReadPending_ = true;
        auto tick = [](QPointer<PlayerScreenState> guard, std::shared_ptr<LiveBufferProgress> p,
                       Millis startedAt, uint64_t watch,
                       std::function<bool()> conditions) -> QCoro::Task<void> {
          auto reading = guard->bufferSupervisor_->readBufferReserve();
          const std::optional<double> reserve = co_await std::move(reading);
          if (!guard) co_return;
          PlayerLiveRecovery& self = *guard->liveRecovery_;
          if (watch == self.bufferWatchGeneration_) self.bufferReadPending_ = false;
          if (!conditions()) co_return;
          const Millis at = guard->bufferSupervisor_->bufferClock();
          const bool stalled = p->isStalled(at, reserve);
          if (!stalled && at - startedAt < kBufferWatchLimit) co_return;
          self.liveBufferingTimer_.reset();
          ++self.bufferWatchGeneration_;
          const std::optional<Millis> delay =
              self.liveRestartAttempts_ == 0 ? std::optional<Millis>(Millis(0)) : std::nullopt;
          self.scheduleLivePlaybackRecovery(
              stalled ? "buffer-not-progressing" : "buffering-timeout", delay);
        };
        detach(tick(QPointer<PlayerScreenState>(&s_), progress, startedAt, watch, conditions),
               "LiveTv");
      },
      true);
}

Duration PlayerLiveRecovery::switchResumePosition() const {
  const Duration position = s_._effectivePosition();
  const int64_t resume = s_.content_.resumeSeconds.value_or(0);
  if (resume >= 6 && std::chrono::duration_cast<std::chrono::seconds>(position).count() < 5) {
    return std::chrono::seconds(resume);
  }
  return position;
}

std::string PlayerLiveRecovery::anchorChannelId() const {
  if (s_.activeChannelId_ && !s_.activeChannelId_->empty()) return *s_.activeChannelId_;
  // A live list plays its current entry (the request names only the first).
  if (s_.screen_.hasLiveList() && s_.liveChannelIndex_ < s_.liveChannels_.size()) {
    return s_.liveChannels_[s_.liveChannelIndex_].id;
  }
  return s_.content_.channelId.value_or(std::string());
}

QCoro::Task<bool> PlayerLiveRecovery::tryFallbackToNextSource() {
  PlayerScreenState* s = &s_;
  QPointer<PlayerScreenState> guard(s);
  auto answer = std::make_shared<bool>(false);
  std::function<QCoro::Task<void>()> action = [guard, answer]() -> QCoro::Task<void> {
    if (!guard) co_return;
    auto trying = guard->liveRecovery_->tryFallbackToNextSourceNow();
    *answer = co_await std::move(trying);
  };
  bool ran = false;
  {
    auto running = s->opening_->withPlaybackChange(std::move(action));
    ran = co_await std::move(running);
  }
  co_return ran&&* answer;
}

QCoro::Task<bool> PlayerLiveRecovery::tryFallbackToNextSourceNow() {
  PlayerScreenState* s = &s_;
  QPointer<PlayerScreenState> guard(s);
  auto open = [&] { return guard && guard->alive(); };
  const LivePlayerServices& live = s->services_.live;
  for (;;) {
    // The content this fallback is for.
    const uint64_t generation = s->contentGeneration_;
    if (!open()) co_return false;
    auto current = [&] { return open() && guard->contentGeneration_ == generation; };
    // The copies of the channel by source priority; a single copy has no fallback.
    std::vector<QualityVariant> copies;
    const std::string anchor = anchorChannelId();
    if (live.prioritisedVariants && !anchor.empty()) {
      try {
        auto reading = live.prioritisedVariants(anchor);
        copies = co_await std::move(reading);
      } catch (...) {
        copies.clear();
      }
      if (!guard) co_return false;
    }
    if (copies.size() < 2) co_return false;
    PlayerLiveRecovery& self = *guard->liveRecovery_;
    // The source playing now counts as tried.
    for (const QualityVariant& copy : copies) {
      if (copy.channelId == anchor && !copy.sourceId.empty()) {
        self.triedFallbackSourceIds_.insert(copy.sourceId);
      }
    }
    // The first copy of a source not tried yet.
    auto next = std::find_if(copies.begin(), copies.end(), [&](const QualityVariant& copy) {
      return copy.channelId != anchor && !copy.sourceId.empty() &&
             !self.triedFallbackSourceIds_.contains(copy.sourceId);
    });
    if (next == copies.end()) co_return false;
    const QualityVariant chosen = *next;
    // Its URL; a copy without one counts as tried and the next is looked at.
    std::optional<std::string> url;
    if (chosen.isAddon()) {
      url = chosen.streamUrl;
    } else if (live.resolveByChannelId) {
      try {
        auto resolving = live.resolveByChannelId(chosen.channelId);
        url = co_await std::move(resolving);
      } catch (...) {
        url.reset();
      }
      if (!guard) co_return false;
    }
    if (!url || url->empty()) {
      guard->liveRecovery_->triedFallbackSourceIds_.insert(chosen.sourceId);
      continue;
    }
    if (!current()) co_return false;
    // The stream slot follows the copy.
    std::shared_ptr<StreamConcurrencyService> slotService = s->services_.streamSlots;
    if (slotService && !NativePlayerLauncher::isLocalFile(*url)) {
      try {
        auto moving = s->qualityLadder().moveStreamSlot(copies, chosen);
        co_await std::move(moving);
      } catch (const std::exception& e) {
        if (guard)
          guard->debug(std::string("[Player] fallback stream re-register failed: ") + e.what());
      }
      if (!guard) co_return false;
    }
    // The copy counts as tried; a title resumes where it was.
    guard->liveRecovery_->triedFallbackSourceIds_.insert(chosen.sourceId);
    const bool isLive = guard->screen_.isLive;
    const std::optional<Duration> resume =
        isLive ? std::nullopt : std::optional<Duration>(switchResumePosition());
    // The screen shows the copy, unless the content changed meanwhile.
    if (!current()) co_return false;
    s->streamUrlOverride_ = url;
    // The restart, the manual retry and the 520 check use the copy that
    // plays now, as the slot and the identity do.
    if (isLive) s->resolvedLiveUrl_ = url;
    s->activeSourceName_ =
        chosen.sourceName.empty() ? std::nullopt : std::optional<std::string>(chosen.sourceName);
    s->activeChannelId_ = chosen.channelId;
    s->duration_ = Duration::zero();
    s->refresh();
    // The copy opens, with an add-on's own headers.
    StreamHeaders headers;
    if (chosen.isAddon() && !chosen.headers.empty()) {
      for (const auto& [name, value] : chosen.headers) headers.set(name, value);
    } else {
      headers.set("User-Agent", kDefaultPlayerUserAgent);
    }
    PlayerOpenOptions options;
    options.isLive = isLive;
    // Another copy: the remembered track choices apply to it again.
    s->_resetTrackPreferenceFlags();
    {
      auto opening = s->opening_->openPlayer(*url, std::move(headers), std::move(options));
      co_await std::move(opening);
    }
    if (!guard) co_return true;
    // The user hears of the other source.
    const std::string shown = chosen.sourceName.empty() ? chosen.name : chosen.sourceName;
    guard->message(AppLocalizations::instance().sourceSwitchedTo(QString::fromStdString(shown)),
                   kSwitchedNotice);
    // A title seeks back to where it was, once the stream had time to open.
    if (resume && *resume > Duration::zero()) {
      const uint64_t content = guard->contentGeneration_;
      auto waiting = guard->clock().delay(kFallbackResumeDelay);
      co_await std::move(waiting);
      if (guard && guard->alive() && guard->contentGeneration_ == content) {
        auto seeking = guard->seek_->seekToPosition(*resume);
        co_await std::move(seeking);
      }
    }
    co_return true;
  }
}

// ---- Hooks of the screen ----

void PlayerScreenState::_cancelLiveRecoveryTimers() { liveRecovery_->cancelLiveRecoveryTimers(); }

void PlayerScreenState::_resetLiveRecoveryState() { liveRecovery_->resetLiveRecoveryState(); }

void PlayerScreenState::_resetSourceFallbackState() { liveRecovery_->resetSourceFallbackState(); }

void PlayerScreenState::_scheduleLivePlaybackRecovery(const std::string& reason,
                                                      std::optional<Millis> delay) {
  liveRecovery_->scheduleLivePlaybackRecovery(reason, delay);
}

bool PlayerScreenState::_livePausedByUser() const { return liveRecovery_->livePausedByUser(); }

bool PlayerScreenState::_liveRestartRunning() const { return liveRecovery_->restartInFlight(); }

QCoro::Task<bool> PlayerScreenState::_tryFallbackToNextSource() {
  auto trying = liveRecovery_->tryFallbackToNextSource();
  co_return co_await std::move(trying);
}

void PlayerScreenState::_setLivePausedByUser(bool paused) {
  liveRecovery_->setLivePausedByUser(paused);
}

QCoro::Task<std::optional<std::string>> PlayerLiveRecovery::resolveAlternativeStreamUrl(
    std::optional<std::string> channelId, std::optional<std::string> url) {
  if (url && !url->empty()) co_return url;
  const PlayerContent& content = s_.content_;
  if (!content.episodeId || !content.episodeSeason || !content.episodeNumber || !channelId ||
      channelId->empty() || !s_.services_.series.episodeSeasons) {
    co_return url;
  }
  QPointer<PlayerScreenState> guard(&s_);
  const int64_t season = *content.episodeSeason;
  const int64_t episode = *content.episodeNumber;
  try {
    std::vector<EpisodeSeason> seasons;
    {
      auto reading = s_.services_.series.episodeSeasons(*channelId);
      seasons = co_await std::move(reading);
    }
    for (const EpisodeSeason& entry : seasons) {
      if (entry.seasonNumber != season) continue;
      for (const EpisodeDetail& detail : entry.episodes) {
        if (detail.episodeNumber == episode && !detail.streamUrl.empty()) {
          co_return detail.streamUrl;
        }
      }
    }
    if (guard) {
      guard->debug("[Player] Auto-source-switch: no matching alternative episode for channel " +
                   *channelId + " S" + std::to_string(season) + " E" + std::to_string(episode));
    }
  } catch (const std::exception& e) {
    if (guard) {
      guard->debug(
          "[Player] Auto-source-switch: failed to resolve alternative episode for channel " +
          *channelId + ": " + e.what());
    }
  }
  co_return url;
}

}  // namespace ombrix
