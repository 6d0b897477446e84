/*
 * Turns the engine's position and duration into watch history reports, a restored start position
 * and the exit at the end of a title. A repeating tick drives on-demand content: it restores the
 * position, runs the checks of the other facets and then looks for the end, while a second timer
 * saves. Live requests get only the stall watch, fed by noteLivePosition. The derived duration and
 * position feed the saves and the end check, so both agree on replays and capped lengths.
 * Coroutines that outlive a suspension recheck the session, and the restore also compares the
 * content generation.
 */
#include "core/player/player_progress.h"

#include <QPointer>

#include "base/async/async.h"
#include "core/player/next_episode_popup_model.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_controls.h"
#include "core/player/player_episode_catalog.h"
#include "core/player/player_episode_switch.h"
#include "core/player/player_lifecycle.h"
#include "core/player/player_live_recovery.h"
#include "core/player/player_seek.h"
#include "core/player/player_skip_segment_control.h"
#include "core/player/player_sleep_timer.h"
#include "core/player/unified_player.h"

namespace ombrix {

namespace {

// Fractions are dropped, not rounded: 29.9 s counts as 29 and so stays below the 30 s minimum for
// a save.
int64_t truncatedSeconds(Duration d) {
  return std::chrono::duration_cast<std::chrono::seconds>(d).count();
}

}  // namespace

// Without the service the epoch stays 0, the same value ownsPlaybackProfile assumes in that case,
// so the two still match.
void PlayerProgress::captureProfileEpoch() {
  if (s_.services().profileSelectionEpoch)
    historyProfileEpoch_ = s_.services().profileSelectionEpoch();
}

// The active channel wins over the one the content came with. An empty id counts as none.
std::optional<std::string> PlayerProgress::channelId() const {
  if (s_.activeChannelId() && !s_.activeChannelId()->empty()) return s_.activeChannelId();
  if (s_.content().channelId && !s_.content().channelId->empty()) return s_.content().channelId;
  return std::nullopt;
}

bool PlayerProgress::episodeReloading() const {
  const PlayerEpisodeSwitch* episodes = s_.facets().episodeSwitch;
  return episodes && episodes->isReloading();
}

// ---- Derived values ----

std::optional<Duration> PlayerProgress::expectedDuration() const {
  // A replay length below 1 s is ignored in favour of the content's expected length, and a result
  // of zero or less means unknown.
  const std::optional<int64_t> replay = s_.screen().replayDurationSeconds;
  const std::optional<int64_t> chosen =
      replay && *replay >= 1 ? replay : s_.content().expectedDurationSeconds;
  if (!chosen || *chosen <= 0) return std::nullopt;
  return std::chrono::seconds(*chosen);
}

// A replay takes the expected length whole. Otherwise the shorter of engine and expected length
// counts: 3700 s from the engine with 3600 s expected gives 3600 s, and an engine that reports
// nothing yet also gives 3600 s. With no expected length the engine's value is returned even when
// it is zero, so callers must handle zero.
Duration PlayerProgress::effectiveDuration() const {
  const std::optional<Duration> expected = expectedDuration();
  if (!expected) return s_.duration();
  if (s_.facets().seek->isReplay()) return *expected;
  if (s_.duration() > Duration::zero()) return std::min(s_.duration(), *expected);
  return *expected;
}

// In a replay the engine's position is relative to the offset the stream was opened at: offset 600
// s and engine position 30 s give 630 s. The result is capped at a known duration, so the
// remaining time is never negative.
Duration PlayerProgress::effectivePosition() const {
  Duration position = s_.position();
  if (s_.facets().seek->isReplay()) position += s_.facets().seek->replayOffset();
  const Duration duration = effectiveDuration();
  if (duration > Duration::zero() && position > duration) return duration;
  return position;
}

// An unknown duration never counts as the end. A title of 3600 s ends from 3599 s on.
bool PlayerProgress::hasReachedPlaybackEnd() const {
  const Duration duration = effectiveDuration();
  return duration > Duration::zero() && duration - effectivePosition() <= std::chrono::seconds(1);
}

// Unlike the end check, an unknown duration answers true here. With 5400 s the answer turns true
// at 4860 s.
bool PlayerProgress::isNearCompletion() const {
  const int64_t duration = truncatedSeconds(effectiveDuration());
  if (duration <= 0) return true;
  return static_cast<double>(truncatedSeconds(effectivePosition())) >=
         0.9 * static_cast<double>(duration);
}

// The profile id is kept from the first call that finds one and is not read again, so later
// reports stay with that profile even if the selection changes. Until then each call asks again
// and the scope carries an empty id.
ProfileStateScope PlayerProgress::historyScope() {
  if (!historyProfileId_) {
    std::optional<std::string> present;
    if (s_.services().presentProfileId) present = s_.services().presentProfileId();
    if (present) historyProfileId_ = present;
  }
  return ProfileStateScope{historyProfileId_.value_or(std::string()), historyProfileEpoch_};
}

// False as soon as the selection epoch has moved on from the captured one.
bool PlayerProgress::ownsPlaybackProfile() const {
  const int64_t now =
      s_.services().profileSelectionEpoch ? s_.services().profileSelectionEpoch() : 0;
  return now == historyProfileEpoch_;
}

// ---- Timers ----

void PlayerProgress::startProgressTracking() {
  // Calling this again replaces the running timers, which also lets a screen change between live
  // and on-demand.
  cancelTimers();
  Clock& clock = s_.clock();
  if (s_.screen().isLive) {
    progressTimer_ = clock.schedule(
        kStallWatch, [this] { stallWatch(); }, true);
    return;
  }
  progressTimer_ = clock.schedule(
      kTick, [this] { tick(); }, true);
  if (s_.content().channelId) {
    saveTimer_ = clock.schedule(
        kSaveInterval,
        [this] {
          // While paused the timer keeps running but writes nothing.
          if (s_.isPlaying()) detach(saveProgress(false), "Player");
        },
        true);
  }
}

void PlayerProgress::cancelTimers() {
  saveTimer_.reset();
  progressTimer_.reset();
}

void PlayerProgress::tick() {
  // Called on each tick until the restore is settled, since the duration it needs may arrive late.
  // The end check comes after the sleep timer and next episode checks and does nothing if the
  // session is closing by then.
  if (!resumeHandled_) detach(tryRestorePosition(), "Player");
  s_.facets().sleepTimer->checkEndOfContent();
  if (NextEpisodePopupModel* popup = s_.facets().nextEpisodePopup) popup->checkAutoPlayNext();
  if (PlayerSkipSegmentControl* skip = s_.facets().skipSegments) skip->check();
  checkPlaybackCompletion();
  if (s_.facets().controls->visible()) s_.refresh();
}

void PlayerProgress::noteLivePosition(Duration position) {
  // The time is stamped only when the position changes. Repeated reports of the same position let
  // its age grow, which is what stallWatch measures.
  if (lastLivePosition_ == position) return;
  lastLivePosition_ = position;
  lastLivePositionAt_ = s_.clock().monotonic();
}

// Looks for a live stream that claims to play while its position stands still. A pause by the
// user, a restart under way, buffering, or no position seen yet do not count as a stall. The age
// is checked every 8 s, so a freeze is noticed roughly 20 to 28 s after the last movement.
void PlayerProgress::stallWatch() {
  PlayerLiveRecovery* recovery = s_.facets().liveRecovery;
  if (!s_.alive() || !recovery || recovery->livePausedByUser() || recovery->restartInFlight()) {
    return;
  }
  if (!s_.isPlaying() || s_.isBuffering() || !lastLivePositionAt_) return;
  if (s_.clock().monotonic() - *lastLivePositionAt_ >= kStalledAfter) {
    recovery->scheduleLivePlaybackRecovery("stalled-position", Millis(0));
  }
}

// ---- Saves ----

std::optional<WatchProgressReport> PlayerProgress::ordinaryReport(bool force) {
  const std::optional<std::string> id = channelId();
  if (!id) return std::nullopt;
  const int64_t p = truncatedSeconds(effectivePosition());
  const int64_t d = truncatedSeconds(effectiveDuration());
  if (p < kMinimumSavedSeconds) return std::nullopt;
  const bool live = s_.screen().isLive;
  // Live content is never complete, and an unknown duration cannot be. With a duration of 1000 s
  // the mark is reached at 900 s.
  const bool completed = !live && d >= 1 && static_cast<double>(p) >= 0.9 * static_cast<double>(d);
  const PlayerContent& c = s_.content();
  WatchProgressReport report;
  report.channelId = *id;
  report.progressSeconds = p;
  report.durationSeconds = d;
  report.contentType = c.episodeId ? "series" : (live ? "live" : "movie");
  if (c.episodeId) {
    report.episodeId = c.episodeId;
    report.episodeSeason = c.episodeSeason;
    report.episodeNumber = c.episodeNumber;
    report.episodeTitle = c.title;
    report.episodeStreamUrl = s_.activeStreamUrl();
  }
  report.force = force;
  // Only a film is flagged as watched here. An episode past the mark is reported with its plain
  // position.
  if (completed && !c.episodeId) report.manuallyWatched = true;
  report.expectedScope = historyScope();
  return report;
}

QCoro::Task<void> PlayerProgress::send(WatchProgressReport report) {
  if (!s_.services().updateProgress) co_return;
  try {
    auto sending = s_.services().updateProgress(std::move(report));
    co_await std::move(sending);
  } catch (...) {
    // The history queues what it could not send; nothing else to do here.
  }
}

QCoro::Task<void> PlayerProgress::saveProgress(bool force) {
  // During an in-place switch the content may already be the new episode, so a position read now
  // could be filed under the wrong one.
  if (episodeReloading()) co_return;
  std::optional<WatchProgressReport> report = ordinaryReport(force);
  if (!report) co_return;
  auto sending = send(std::move(*report));
  co_await std::move(sending);
}

std::optional<WatchProgressReport> PlayerProgress::disposeReport() {
  if (s_.screen().isLive || !s_.content().channelId) return std::nullopt;
  std::optional<WatchProgressReport> report = ordinaryReport(true);
  if (report) report->contentType = s_.content().episodeId ? "series" : "movie";
  return report;
}

QCoro::Task<void> PlayerProgress::saveCompletedProgress() {
  const std::optional<std::string> id = channelId();
  if (!id) co_return;
  const int64_t d = truncatedSeconds(effectiveDuration());
  // Without a duration there is no finished position to write, so the current one is saved by the
  // ordinary rules, including the 30 s minimum.
  if (d <= 0) {
    auto saving = saveProgress(true);
    co_await std::move(saving);
    co_return;
  }
  const PlayerContent& c = s_.content();
  WatchProgressReport report;
  report.channelId = *id;
  // A finished episode is stored at its full length, for example 2700 of 2700 s, while a film goes
  // back to 0 and carries the watched flag instead.
  report.progressSeconds = c.episodeId ? d : 0;
  report.durationSeconds = d;
  report.contentType = c.episodeId ? "series" : "movie";
  if (c.episodeId) {
    report.episodeId = c.episodeId;
    report.episodeSeason = c.episodeSeason;
    report.episodeNumber = c.episodeNumber;
    report.episodeTitle = c.title;
    report.episodeStreamUrl = s_.activeStreamUrl();
  } else {
    report.manuallyWatched = true;
  }
  report.force = true;
  report.expectedScope = historyScope();
  auto sending = send(std::move(report));
  co_await std::move(sending);
}

// ---- End of playback ----

void PlayerProgress::checkPlaybackCompletion() {
  // The exit holds off while the user browses episodes, while content is being switched and for
  // live. A title with a next episode is not ended here either.
  const PlayerEpisodeCatalog* browser = s_.facets().episodeBrowser;
  if ((browser && browser->isOpen()) || s_.contentSwitching() || s_.screen().isLive) return;
  if (s_.content().nextEpisode != nullptr || s_.isClosing()) return;
  if (!hasReachedPlaybackEnd()) return;
  detach(exitWithCompletedProgress(), "Player");
}

QCoro::Task<void> PlayerProgress::exitWithCompletedProgress() {
  // The session can be destroyed during any of the waits below, so `guard` is tested after each
  // one before `s` or a member is used again.
  QPointer<PlayerSession> guard(&s_);
  PlayerSession* s = &s_;
  // One exit at a time; the periodic save stops.
  if (s->isClosing()) co_return;
  // Set before the first wait, because the tick keeps running and would otherwise start a second
  // exit.
  s->markClosing();
  saveTimer_.reset();
  // The finished title saves as complete.
  {
    auto saving = saveCompletedProgress();
    co_await std::move(saving);
    if (!guard) co_return;
  }
  // A finished episode is marked watched.
  if (PlayerEpisodeSwitch* episodes = s->facets().episodeSwitch;
      episodes && s->content().episodeId) {
    auto marking = episodes->markCurrentEpisodeWatched();
    co_await std::move(marking);
    if (!guard) co_return;
  }
  // The end every way out shares; a finished title needs no eligibility for
  // the rating prompt.
  auto leaving = s->facets().lifecycle->releaseAndLeave(true);
  co_await std::move(leaving);
}

// ---- Start position ----

QCoro::Task<void> PlayerProgress::tryRestorePosition() {
  QPointer<PlayerSession> guard(&s_);
  PlayerSession* s = &s_;
  // The start position is restored once, and not while an episode reloads.
  if (resumeHandled_ || episodeReloading()) co_return;
  // Remembered so that a position read for this content is not applied to another one that
  // replaced it during a wait.
  const uint64_t generation = s->contentGeneration();
  const PlayerContent& c = s->content();
  // A request that skips the restore starts where it is.
  if (c.skipResumeRestore) {
    resumeHandled_ = true;
    co_return;
  }
  // An explicit resume position waits for a duration (or 20 ticks).
  if (c.resumeSeconds && *c.resumeSeconds > 5) {
    const int64_t r = *c.resumeSeconds;
    // The counter rises by one per call that finds no duration. With the 500 ms tick the seek goes
    // ahead after about 11 s even if the engine never reports one. Resume values of 5 s or less do
    // not get here and fall through to the history.
    if (truncatedSeconds(s->duration()) > 0 || resumeWaitTicks_ > kResumeWaitTicks) {
      resumeHandled_ = true;
      resumeWaitTicks_ = 0;
      auto seeking = s->facets().seek->seekToPosition(std::chrono::seconds(r));
      co_await std::move(seeking);
    } else {
      ++resumeWaitTicks_;
    }
    co_return;
  }
  // The history's position.
  if (!c.channelId || !s->services().channelProgress) co_return;
  const int64_t total = truncatedSeconds(effectiveDuration());
  // The flag is still unset at this point, so an unknown or tiny duration only postpones the
  // restore to the next tick.
  if (total <= 4) co_return;
  // Set before the read, so the next tick does not start another one. A failed read is therefore
  // not repeated.
  resumeHandled_ = true;
  const std::optional<int64_t> season = c.episodeSeason;
  const std::optional<int64_t> number = c.episodeNumber;
  try {
    ChannelProgress saved;
    {
      auto reading = s->services().channelProgress(*c.channelId);
      saved = co_await std::move(reading);
    }
    if (!guard || guard->contentGeneration() != generation) co_return;
    // The history holds one position per channel id, along with the episode it belongs to. If
    // episode 3 was saved and episode 4 opens, episode 4 starts at its beginning.
    if (number && (!saved.lastSeason || !saved.lastEpisode || saved.lastSeason != season ||
                   saved.lastEpisode != number)) {
      co_return;
    }
    const int64_t seconds = saved.progressSeconds;
    // Positions at the very start or in the last 10 s are not restored: with a total of 3600 s,
    // only 6 to 3589 s lead to a seek.
    if (seconds <= 5 || seconds >= total - 10) co_return;
    {
      auto waiting = s->clock().delay(kRestoreDelay);
      co_await std::move(waiting);
    }
    // The content may also have changed during the delay.
    if (!guard || guard->contentGeneration() != generation) co_return;
    auto seeking = s->facets().seek->seekToPosition(std::chrono::seconds(seconds));
    co_await std::move(seeking);
  } catch (...) {
    // A failed read leaves the position where it is.
  }
}

}  // namespace ombrix
