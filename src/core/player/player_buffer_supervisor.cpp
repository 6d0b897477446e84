/*
 * Watches the buffer of the playing stream and reacts when it runs short: it adapts the buffer
 * plan, asks for lower live quality after stalls, reopens a film stuck in buffering and moves the
 * preset when the video monitor asks. Buffering changes enter at onBufferingChanged, which feeds
 * the adaptive controller and starts or ends the recovery watches, while a timer polls the reserve
 * in between. Timers and detached coroutines can outlast what they were started for. They
 * therefore compare generation counters or the controller pointer, and in-flight flags keep each
 * job from running twice.
 */
#include "core/player/player_buffer_supervisor.h"

#include <cmath>
#include <cstdlib>

#include <QPointer>

#include "base/async/async.h"
#include "core/player/mpv_names.h"
#include "core/player/player_controls.h"
#include "core/player/player_engine_events.h"
#include "core/player/player_input.h"
#include "core/player/player_live_recovery.h"
#include "core/player/player_opening.h"
#include "core/player/player_quality_ladder.h"
#include "core/player/player_seek.h"
#include "core/player/player_source_fallback.h"
#include "core/player/unified_player.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

// Negative, infinite and NaN readings count as unknown, so they never enter the comparison of
// reserves.
std::optional<double> vodReserveOrNone(std::optional<double> reserve) {
  if (reserve && std::isfinite(*reserve) && *reserve >= 0) return reserve;
  return std::nullopt;
}

// Reads the number at the start of the text and ignores what follows: "12.5" and "12.5 s" both
// give 12.5. Text without a leading number gives none, which is different from a reserve of 0.
std::optional<double> parseReserveSeconds(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text->c_str(), &end);
  if (end == text->c_str()) return std::nullopt;
  return value;
}

Millis supervisorMillis(Duration d) { return std::chrono::duration_cast<Millis>(d); }

// The return after the switch covers a value outside the enumerators.
const char* qualityLevelLogName(QualityLevel level) {
  switch (level) {
    case QualityLevel::high:
      return "high";
    case QualityLevel::medium:
      return "medium";
    case QualityLevel::low:
      return "low";
  }
  return "high";
}

const char* deviceTypeLogName(DeviceType device) {
  switch (device) {
    case DeviceType::tv:
      return "tv";
    case DeviceType::desktop:
      return "desktop";
    case DeviceType::tablet:
      return "tablet";
    case DeviceType::mobile:
      return "mobile";
  }
  return "desktop";
}

}  // namespace

// ---- VodBufferRecovery ----

bool VodBufferRecovery::shouldRestart(Millis clock, Duration position,
                                      std::optional<double> reserve, bool active) {
  // This sample's reserve and movement, against the last one.
  reserve = vodReserveOrNone(reserve);
  // The last reading is saved before it is overwritten; the growth test at the end needs both.
  const std::optional<double> previous = lastReserve;
  lastReserve = reserve;
  // The distance in either direction, so a jump backwards counts as movement too.
  const Duration movement =
      position > lastPosition ? position - lastPosition : lastPosition - position;
  lastPosition = position;
  // A pause or a seek starts the count again.
  if (!active) {
    // With both cleared, the next active sample starts a new count and has no older reserve to be
    // compared with.
    stalledSince.reset();
    lastReserve.reset();
    return false;
  }
  // Playback that moved, or a first sample, starts the count.
  if (movement > std::chrono::seconds(1) || !stalledSince) {
    // Movement of one second or less still counts as stalled, so a position that creeps forward
    // does not keep putting off the reopening.
    stalledSince = clock;
    return false;
  }
  // Reopen after the longest wait, or after the shortest while the reserve does not grow.
  const Millis wait = clock - *stalledSince;
  if (wait < kMinimumWait) return false;
  // Between the two limits an unknown reserve, now or at the last sample, is no sign of recovery
  // and leads to a reopening.
  if (wait >= kMaximumWait || !previous || !reserve) return true;
  // The reserve must gain at least 0.25 s since the last sample to earn more time. From 3.0 s, a
  // reading of 3.2 reopens and one of 3.3 keeps waiting.
  return *reserve < *previous + 0.25;
}

// ---- PlayerBufferSupervisor ----

PlayerBufferSupervisor::PlayerBufferSupervisor(PlayerSession& state)
    : s_(state),
      bufferClockStart_(state.clock().monotonic()),
      stallMonitor_(state.clock()),
      videoMonitor_([this](QualityLevel level) { onQualityDowngrade(level); },
                    [this](QualityLevel level) { onQualityUpgrade(level); }) {}

PlayerBufferSupervisor::~PlayerBufferSupervisor() = default;

// Counts from the construction of this object on the monotonic clock, so changes to the system
// time don't affect the waits measured with it.
Millis PlayerBufferSupervisor::bufferClock() const {
  return std::chrono::duration_cast<Millis>(s_.clock().monotonic() - bufferClockStart_);
}

// Starts supervision afresh. The old timers go first, because their callbacks work with the
// controller that is replaced next.
void PlayerBufferSupervisor::initSupervision() {
  autoBufferPollTimer_.reset();
  bufferingSampleTimer_.reset();
  if (s_.bufferPlan().adaptive) {
    controller_ = std::make_unique<AutoBufferController>(
        s_.bufferPlan(), s_.screen().isLive, [this](Millis d) { onAutoBufferStall(d); });
  } else {
    // Without a controller the adaptive methods return at once, so a fixed plan needs no further
    // checks elsewhere.
    controller_.reset();
  }
  stallMonitor_.reset();
  if (controller_) {
    autoBufferPollTimer_ = s_.clock().schedule(
        kPollInterval, [this] { detach(pollAutoBuffer(), "Player"); }, true);
  }
  videoMonitor_.reset(s_.qualityLevel());
  vodBufferingTimer_.reset();
  // A reserve read still under way for the earlier film watch finds another number and drops its
  // answer.
  ++vodWatchGeneration_;
  vodRestartInFlight_ = false;
}

// One reading at a time: a poll that comes due while the player has not yet answered is skipped,
// not queued.
QCoro::Task<void> PlayerBufferSupervisor::pollAutoBuffer() {
  QPointer<PlayerSession> guard(&s_);
  AutoBufferController* controller = controller_.get();
  if (!controller || autoBufferPollInFlight_ || !s_.alive()) co_return;
  std::shared_ptr<UnifiedPlayer> player = s_.player();
  if (!player) co_return;
  autoBufferPollInFlight_ = true;
  std::optional<double> value;
  bool failed = false;
  try {
    auto reading = player->getProperty(mpv_names::kDemuxerCacheDuration);
    value = parseReserveSeconds(co_await std::move(reading));
  } catch (...) {
    failed = true;
  }
  // Nothing of this object may be touched after the wait until the session is known to exist, not
  // even the in-flight flag.
  if (!guard) co_return;
  PlayerBufferSupervisor& self = *this;
  self.autoBufferPollInFlight_ = false;
  // initSupervision may have replaced the controller during the wait, and a reading taken for the
  // old one must not feed the new one.
  if (self.controller_.get() != controller || guard->isDisposed()) co_return;
  // A failed reading still counts as a sample without a reserve, so the controller goes on seeing
  // the buffering and playing state.
  self.observeAutoBuffer(failed ? std::nullopt : value);
}

void PlayerBufferSupervisor::observeAutoBuffer(std::optional<double> bufferedSecs) {
  if (!controller_ || !s_.alive()) return;
  // Buffering during a seek is expected and must not pass for a stall, so the evidence gathered so
  // far is dropped too.
  if (s_.facets().seek->isSeeking()) {
    resetAutoBufferEvidence();
    return;
  }
  if (controller_->sample(bufferedSecs, s_.isBuffering(), bufferClock(), s_.isPlaying(),
                          supervisorMillis(s_.position()))) {
    applyAutoBuffer();
  }
}

// Player changes are chained: each call waits on the completion left by the call before and leaves
// its own as the new tail. Two configurations are thus never applied at once by this path, nor out
// of order.
void PlayerBufferSupervisor::applyAutoBuffer() {
  if (!controller_) return;
  s_.setBufferPlan(controller_->plan());
  std::shared_ptr<SharedCompletion> previous = autoBufferApplyChain_;
  auto done = std::make_shared<SharedCompletion>();
  autoBufferApplyChain_ = done;
  detach(applyPlanAfter(std::move(previous), std::move(done), controller_.get()), "Player");
}

QCoro::Task<void> PlayerBufferSupervisor::applyPlanAfter(std::shared_ptr<SharedCompletion> previous,
                                                         std::shared_ptr<SharedCompletion> done,
                                                         AutoBufferController* controller) {
  QPointer<PlayerSession> guard(&s_);
  if (previous) {
    try {
      auto waiting = previous->wait();
      co_await std::move(waiting);
    } catch (...) {
      // A failed step never stops the chain.
    }
  }
  try {
    // Tested after the wait, since the session, the controller or the player may have changed in
    // the meantime. The guard has to come first in the condition.
    if (guard && guard->alive() && controller_.get() == controller && guard->player()) {
      // The plan is read now, not when the step was queued, so a step that waited applies the
      // newest plan.
      const MpvPropertyMap props = controller->plan().mediaKitProps();
      std::shared_ptr<UnifiedPlayer> player = guard->player();
      auto applying = player->applyConfiguration(props);
      co_await std::move(applying);
    }
  } catch (const std::exception& e) {
    if (guard) guard->debug(std::string("[Player] Auto buffer configuration failed: ") + e.what());
  }
  // Also reached after a logged failure or a skipped step; otherwise each later step would wait on
  // this one for good.
  done->complete();
}

void PlayerBufferSupervisor::onMemoryPressure() {
  if (controller_ && controller_->memoryPressure(bufferClock())) applyAutoBuffer();
}

// The controller reports each stall here with its length. Only live streams with automatic quality
// switching go further, and only while no earlier downgrade is still running.
void PlayerBufferSupervisor::onAutoBufferStall(Millis duration) {
  PlayerQualityLadder* ladder = s_.facets().qualityLadder;
  if (!s_.screen().isLive || !ladder || !ladder->autoQualitySwitch() || !controller_ ||
      stallDowngradeInFlight_ || !s_.alive()) {
    return;
  }
  // Recorded before the test for a recent downgrade, so stalls in that period still enter the
  // monitor's count.
  if (!stallMonitor_.recordStall(static_cast<int>(duration.count()))) return;
  if (ladder->downgradedRecently()) return;
  stallDowngradeInFlight_ = true;
  // The guard is a parameter, not a capture: parameters are copied into the coroutine's frame,
  // while captures would vanish with the lambda object when this method returns.
  auto run = [](QPointer<PlayerSession> guard) -> QCoro::Task<void> {
    std::string failure;
    try {
      auto trying = guard->facets().qualityLadder->tryAutoQualityDowngrade();
      co_await std::move(trying);
    } catch (const std::exception& e) {
      failure = e.what();
    }
    if (!guard) co_return;
    // Cleared after success and failure alike; left set, it would block every later downgrade
    // until the object is replaced.
    guard->facets().bufferSupervisor->stallDowngradeInFlight_ = false;
    if (!failure.empty()) guard->debug("[Player] Auto quality change failed: " + failure);
  };
  detach(run(QPointer<PlayerSession>(&s_)), "Player");
}

// Forgets what was measured up to now, in the controller and in the stall count together, so that
// samples from both sides of a break are not combined.
void PlayerBufferSupervisor::resetAutoBufferEvidence() {
  if (controller_) controller_->discontinuity(bufferClock());
  stallMonitor_.reset();
}

// A missing player, a failed read and a timeout all answer none. The limit matters to the film
// watch, which makes no new read while one is pending.
QCoro::Task<std::optional<double>> PlayerBufferSupervisor::readBufferReserve() {
  std::shared_ptr<UnifiedPlayer> player = s_.player();
  if (!player) co_return std::nullopt;
  try {
    auto reading = player->getProperty(mpv_names::kDemuxerCacheDuration);
    auto limited = withTimeout(std::move(reading), kReserveReadLimit, "buffer reserve", s_.clock());
    co_return parseReserveSeconds(co_await std::move(limited));
  } catch (...) {
    co_return std::nullopt;
  }
}

void PlayerBufferSupervisor::onBufferingChanged(bool buffering) {
  PlayerSession& s = s_;
  PlayerQualityLadder* ladder = s.facets().qualityLadder;
  // The old state is read before setBuffering changes it; everything below depends on telling a
  // change from a repeated report.
  const bool was = s.isBuffering();
  const bool live = s.screen().isLive;
  // A film that stalls brings the controls up, unless an arrow-key seek
  // asked for quiet buffering in the last 2 s.
  if (buffering && !was) {
    if (!live && s.hasStartedPlayback() && !s.facets().controls->visible() &&
        s.clock().now().isAfter(s.facets().input->arrowSeekQuietUntil())) {
      s.facets().controls->showControlsQuietly();
    }
    if (ladder) ladder->scheduleQualityDowngrade();
  }
  // Only a change goes on.
  if (buffering == was) return;
  // Must come before the sample, which reads the buffering state from the session and would
  // otherwise see the old one.
  s.setBuffering(buffering);
  observeAutoBuffer();
  bufferingSampleTimer_.reset();
  // A live stream that keeps buffering is sampled again for the adaptive buffer.
  if (buffering && live && controller_) {
    AutoBufferController* controller = controller_.get();
    bufferingSampleTimer_ = s.clock().schedule(kLiveBufferingSample, [this, controller] {
      // The copy on the stack stays valid whatever the reset below does to the timer's callback.
      AutoBufferController* sampled = controller;
      bufferingSampleTimer_.reset();
      const PlayerLiveRecovery* recovery = s_.facets().liveRecovery;
      // A live stream paused by the user is not sampled, because its buffering says nothing about
      // the connection.
      if (controller_.get() == sampled && s_.isBuffering() &&
          !(recovery && recovery->livePausedByUser())) {
        observeAutoBuffer();
      }
    });
  }
  if (!buffering && s.isPlaying()) {
    // Playing without buffering is what counts as started. From then on a film is treated
    // differently by the recovery: a pause or a seek holds back its reopening.
    s.markPlaybackStarted();
    s.facets().events->cancelOpeningDeadline();
  }
  // The recovery watch of the stream starts or ends with the buffering.
  if (PlayerLiveRecovery* recovery = s.facets().liveRecovery; live && recovery) {
    if (buffering) {
      recovery->scheduleLiveBufferingRecovery();
    } else {
      recovery->onBufferingEnded();
    }
  } else if (!live && buffering) {
    scheduleVodBufferingRecovery();
  } else if (!live) {
    vodBufferingTimer_.reset();
    // Resetting the timer does not stop a reserve read already under way; the new number makes its
    // answer void.
    ++vodWatchGeneration_;
  }
  // Buffering steps quality down; smooth playback may step it up.
  if (ladder && !buffering) {
    ladder->cancelQualityDowngradeTimer();
    ladder->scheduleQualityUpgrade();
  } else if (ladder) {
    ladder->cancelQualityUpgradeTimer();
  }
  // The controls hide again once playback runs.
  s.refresh();
  if (!buffering && s.isPlaying() && s.facets().controls->visible())
    s.facets().controls->startHideTimer();
}

void PlayerBufferSupervisor::scheduleVodBufferingRecovery() {
  // Only a film, and one reopening at a time; a new watch replaces the earlier one.
  if (s_.screen().isLive || !s_.alive() || vodRestartInFlight_) return;
  vodBufferingTimer_.reset();
  ++vodWatchGeneration_;
  // An adaptive buffer of a film that has started watches its reserve.
  if (s_.bufferPlan().adaptive && s_.hasStartedPlayback()) {
    // This watch reads the reserve at intervals and can wait longer while the buffer still fills,
    // where the plain timeout below looks at the state only once.
    watchAutoVodBuffer();
    return;
  }
  // Otherwise a timeout reopens it, unless a pause or a seek came in between.
  const uint64_t open = s_.openGeneration();
  const uint64_t seek = s_.facets().seek->seekGeneration();
  vodBufferingTimer_ = s_.clock().schedule(kVodBufferingTimeout, [this, open, seek] {
    const uint64_t openAt = open;
    const uint64_t seekAt = seek;
    vodBufferingTimer_.reset();
    // Another open or the end of buffering makes this watch pointless, so it ends without a
    // successor.
    if (!s_.alive() || s_.openGeneration() != openAt || !s_.isBuffering()) return;
    // A film that has started gets a new full wait after a pause or a seek. One that never started
    // is reopened regardless, as it has no playback to disturb.
    if (s_.hasStartedPlayback() && (!s_.isPlaying() || s_.facets().seek->isSeeking() ||
                                    s_.facets().seek->seekGeneration() != seekAt)) {
      scheduleVodBufferingRecovery();
      return;
    }
    detach(restartVodPlaybackAfterBuffering(), "Player");
  });
}

// Samples the reserve at a fixed interval and lets VodBufferRecovery decide when to reopen. Its
// state is shared by the ticks and belongs to this watch alone.
void PlayerBufferSupervisor::watchAutoVodBuffer() {
  auto recovery = std::make_shared<VodBufferRecovery>();
  // Set here so that the wait counts from the start of the watch; left empty, the first tick would
  // only begin the count.
  recovery->stalledSince = bufferClock();
  recovery->lastPosition = s_.position();
  const uint64_t open = s_.openGeneration();
  const uint64_t watch = ++vodWatchGeneration_;
  // An older watch may have left a read pending, and its late answer will not clear the flag,
  // because its number no longer matches.
  vodReserveReadPending_ = false;
  auto current = [this, open, watch] {
    return watch == vodWatchGeneration_ && s_.alive() && s_.openGeneration() == open &&
           s_.isBuffering();
  };
  vodBufferingTimer_ = s_.clock().schedule(
      kVodWatchInterval,
      [this, recovery, current, watch] {
        if (!current()) {
          vodBufferingTimer_.reset();
          ++vodWatchGeneration_;
          return;
        }
        // A slow read makes ticks drop out, not pile up.
        if (vodReserveReadPending_) return;
        vodReserveReadPending_ = true;
        auto tick = [](QPointer<PlayerSession> guard, std::shared_ptr<VodBufferRecovery> r,
                       std::function<bool()> current, uint64_t watch) -> QCoro::Task<void> {
          auto reading = guard->facets().bufferSupervisor->readBufferReserve();
          const std::optional<double> reserve = co_await std::move(reading);
          if (!guard) co_return;
          PlayerBufferSupervisor& self = *guard->facets().bufferSupervisor;
          // Only the watch that set the flag may clear it; an old read finishing late must not let
          // a second read start beside the current one.
          if (watch == self.vodWatchGeneration_) self.vodReserveReadPending_ = false;
          // Checked after the flag is released, since the film may have recovered while the
          // reserve was being read.
          if (!current()) co_return;
          const bool active = guard->isPlaying() && !guard->facets().seek->isSeeking();
          if (!r->shouldRestart(self.bufferClock(), guard->position(), reserve, active)) co_return;
          // The watch ends before the reopening starts, so that no further tick can ask for a
          // second one.
          self.vodBufferingTimer_.reset();
          ++self.vodWatchGeneration_;
          detach(self.restartVodPlaybackAfterBuffering(), "Player");
        };
        detach(tick(QPointer<PlayerSession>(&s_), recovery, current, watch), "Player");
      },
      true);
}

// Hands the reopening to the session as a playback change. The guard is tested inside the action
// because the session may be gone when it runs.
QCoro::Task<void> PlayerBufferSupervisor::restartVodPlaybackAfterBuffering() {
  QPointer<PlayerSession> guard(&s_);
  std::function<QCoro::Task<void>()> action = [guard]() -> QCoro::Task<void> {
    if (!guard) co_return;
    auto restarting = guard->facets().bufferSupervisor->restartVodPlaybackAfterBufferingNow();
    co_await std::move(restarting);
  };
  auto running = s_.withPlaybackChange(std::move(action));
  co_await std::move(running);
}

QCoro::Task<void> PlayerBufferSupervisor::restartVodPlaybackAfterBufferingNow() {
  PlayerSession* s = &s_;
  QPointer<PlayerSession> guard(s);
  // One reopening at a time, only for a film.
  if (s->screen().isLive || !s->alive() || vodRestartInFlight_) co_return;
  // While this is set, scheduleVodBufferingRecovery refuses a new watch, so the buffering caused
  // by the reopening itself starts none.
  vodRestartInFlight_ = true;
  // What the reopening is for, and where it resumes.
  const uint64_t content = s->contentGeneration();
  const uint64_t seek = s->facets().seek->seekGeneration();
  const bool hadStarted = s->hasStartedPlayback();
  const Duration target = s->facets().sourceFallback->switchResumePosition();
  s->debug("[Player] VOD buffering timeout, reopening at " +
           std::to_string(std::chrono::duration_cast<Millis>(target).count()) + "ms");
  // Any seek or change of content since the start makes the saved position wrong, and neither the
  // open nor the seek back may then go ahead.
  auto sameTarget = [guard, content, seek] {
    return guard && guard->alive() && guard->contentGeneration() == content &&
           guard->facets().seek->seekGeneration() == seek;
  };
  // Starts as true, so an open that never asks for permission counts as skipped. It is shared
  // because the permission callback holds it too.
  auto skipped = std::make_shared<bool>(true);
  uint64_t open = 0;
  try {
    // The open goes ahead only while the film still buffers at the same place.
    PlayerOpenOptions options;
    options.isLive = false;
    // Asked by the opening code when it is about to open. A film that had started must still be
    // playing without a seek; one that had not needs only to be buffering for the same target.
    options.allowOpen = [guard, sameTarget, hadStarted, skipped] {
      const bool allowed =
          guard && guard->isBuffering() && sameTarget() &&
          (!hadStarted || (guard->isPlaying() && !guard->facets().seek->isSeeking()));
      *skipped = !allowed;
      return allowed;
    };
    // The number this open is expected to get. If the count was 4, only 5 passes the later tests;
    // with another open in between it reads 6, and the seek back is dropped.
    open = s->openGeneration() + 1;
    auto opening =
        s->facets().opening->openPlayer(s->activeStreamUrl(), s->streamHeaders(), options);
    co_await std::move(opening);
    // Then it seeks back to where it was.
    if (!*skipped && guard && target > Duration::zero() && sameTarget() &&
        guard->openGeneration() == open) {
      auto waiting = guard->clock().delay(kVodSeekAfterReopen);
      co_await std::move(waiting);
      // The same conditions again, because the user may have sought or left the film during the
      // delay.
      if (guard && sameTarget() && guard->openGeneration() == open &&
          !guard->facets().seek->isSeeking()) {
        auto seeking = guard->facets().seek->seekToPosition(target);
        co_await std::move(seeking);
      }
    }
  } catch (const std::exception& e) {
    if (guard) guard->debug(std::string("[Player] VOD buffering recovery failed: ") + e.what());
  }
  // A reopening that was skipped watches again while the film still buffers.
  if (!guard) co_return;
  PlayerBufferSupervisor& self = *this;
  // Cleared before the watch is scheduled again, which would otherwise return at once because of
  // it.
  self.vodRestartInFlight_ = false;
  if (*skipped && guard->contentGeneration() == content && guard->openGeneration() == open &&
      guard->isBuffering()) {
    self.scheduleVodBufferingRecovery();
  }
}

// A live stream gets the device's live preset whatever the level; the level is still recorded, so
// later steps compare against it.
void PlayerBufferSupervisor::applyPreset(QualityLevel level, const char* what) {
  const PlayerPreset preset = s_.screen().isLive ? PlayerConfig::livePreset(s_.deviceType())
                                                 : PlayerConfig::preset(s_.deviceType(), level);
  s_.setQualityLevel(level);
  // Keeps the monitor on the level now in force, so its next step starts from there.
  videoMonitor_.syncToLevel(level, s_.clock().now());
  if (std::shared_ptr<UnifiedPlayer> player = s_.player()) {
    // The player is passed as a shared pointer and the preset by value, so both outlast this
    // method while the settings are applied.
    auto run = [](std::shared_ptr<UnifiedPlayer> player, PlayerPreset preset,
                  MpvPropertyMap props) -> QCoro::Task<void> {
      auto applying = PlayerConfig::applyPresetToPlayer(*player, preset, props);
      co_await std::move(applying);
    };
    detach(run(player, preset, s_.bufferPlan().mediaKitProps()), "Player");
  }
  s_.debug(std::string("[Player] Adaptive ") + what + " -> " + qualityLevelLogName(level) + " on " +
           deviceTypeLogName(s_.deviceType()));
}

void PlayerBufferSupervisor::onQualityDowngrade(QualityLevel level) {
  // Ignores a call that would not lower the current level, as the session's level may already be
  // at or below the one asked for.
  if (qualityLevelRank(level) >= qualityLevelRank(s_.qualityLevel())) return;
  applyPreset(level, "fallback");
  // The notice appears once in the life of this object; initSupervision does not bring it back for
  // the next stream.
  if (!droppedFramesWarningShown_ && !s_.isDisposed()) {
    s_.message(AppLocalizations::instance().playerDroppedFramesWarning(), kDroppedFramesNotice);
    droppedFramesWarningShown_ = true;
  }
}

// The mirror of the downgrade: only a level above the current one is applied, and the user gets no
// notice.
void PlayerBufferSupervisor::onQualityUpgrade(QualityLevel level) {
  if (qualityLevelRank(level) <= qualityLevelRank(s_.qualityLevel())) return;
  applyPreset(level, "upgrade");
}

}  // namespace ombrix
