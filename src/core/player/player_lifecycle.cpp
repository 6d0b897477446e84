/*
 * Ends a player screen and keeps it in step with Back, the application's state and its
 * presentation. The orderly way out is a chain of coroutines: leavePlayer chooses between
 * minimising and exit, exit deals with what depends on the playing position, and releaseAndLeave
 * tears down the stream slot and the engine. dispose is the synchronous counterpart and starts
 * detached work for what is left. Both sides read the session's closing and disposed marks to see
 * what the other has taken on. The session may be deleted while a coroutine waits, so the exit
 * path checks a QPointer after a wait before it touches the session again.
 */
#include "core/player/player_lifecycle.h"

#include <QCoreApplication>
#include <QPointer>

#include "base/async/async.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_buffer_supervisor.h"
#include "core/player/player_channel_overlays.h"
#include "core/player/player_controls.h"
#include "core/player/player_engine_events.h"
#include "core/player/player_episode_switch.h"
#include "core/player/player_input.h"
#include "core/player/player_live_recovery.h"
#include "core/player/player_opening.h"
#include "core/player/player_panels.h"
#include "core/player/player_progress.h"
#include "core/player/player_rating_prompt.h"
#include "core/player/player_skip_segment_control.h"
#include "core/player/player_source_fallback.h"
#include "core/player/unified_player.h"

namespace ombrix {

// A finished playback counts at once; otherwise 90 % must have been played. With a duration of
// 100000 ms, position 95000 passes and 89000 does not. The durationMs >= 1 test keeps an unknown
// length out, because 0 >= 0.9 * 0 would hold.
bool PlayerLifecycle::eligibleForRatingPrompt(bool allowed) const {
  if (!allowed || s_.terminalErrorCode() || s_.screen().isLive) return false;
  if (s_.facets().progress->hasReachedPlaybackEnd()) return true;
  const auto durationMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                              s_.facets().progress->effectiveDuration())
                              .count();
  const auto positionMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                              s_.facets().progress->effectivePosition())
                              .count();
  return durationMs >= 1 &&
         static_cast<double>(positionMs) >= 0.9 * static_cast<double>(durationMs);
}

// The rating decision is taken once, before the first wait, and reused: it also gates the watched
// mark and is handed to releaseAndLeave. An exit with allowReviewPrompt false therefore marks no
// episode as watched here, though it can still publish the next one.
QCoro::Task<void> PlayerLifecycle::exit(bool allowReviewPrompt, bool animate) {
  QPointer<PlayerSession> guard(&s_);
  PlayerSession* s = &s_;
  // One exit at a time; touch gestures stop.
  if (s->isClosing()) co_return;
  s->facets().input->cancelTouchGestures();
  // Set before the first wait, so a second call made while this one is suspended returns at the
  // check above. dispose reads the same mark and then sends no final report and releases no slot.
  s->markClosing();
  // Whether this exit may end with the rating prompt.
  const bool eligible = eligibleForRatingPrompt(allowReviewPrompt);
  PersistentPlayerPresentation* presentation = s->services().presentation;
  // The close animation.
  if (animate && !(presentation && presentation->isMinimized())) {
    auto animating = runCloseTransition();
    co_await std::move(animating);
    if (!guard) co_return;
  }
  const bool isLive = s->screen().isLive;
  // The progress is saved.
  if (!isLive) {
    // Runs before releaseAndLeave stops the engine. Live playback has no resume position to keep
    // and skips this.
    auto saving = s->facets().progress->saveProgress(true);
    co_await std::move(saving);
    if (!guard) co_return;
  }
  // The episode's watched mark.
  if (PlayerEpisodeSwitch* episodes = s->facets().episodeSwitch;
      eligible && episodes && s->content().episodeId) {
    auto marking = episodes->markCurrentEpisodeWatched();
    co_await std::move(marking);
    if (!guard) co_return;
  }
  // The next episode, from 90 % on.
  const std::optional<std::string> channelId =
      s->activeChannelId() ? s->activeChannelId() : s->content().channelId;
  // The id is only a condition here; publishNextSeriesEpisode takes no argument.
  if (!isLive && channelId) {
    using std::chrono::seconds;
    // The times are read again after the waits and cut to whole seconds, so this test can differ
    // from the one for the prompt. With 10.9 s of duration and 9.5 s played it sees 9 / 10 = 0.9
    // and passes, while the millisecond test needs 9810 and gets 9500. A duration below one second
    // becomes 0 and is stopped before the division.
    const auto duration =
        std::chrono::duration_cast<seconds>(s->facets().progress->effectiveDuration()).count();
    const auto position =
        std::chrono::duration_cast<seconds>(s->facets().progress->effectivePosition()).count();
    const bool nearEnd =
        duration > 0 && static_cast<double>(position) / static_cast<double>(duration) >= 0.9;
    PlayerEpisodeSwitch* episodes = s->facets().episodeSwitch;
    // nearEnd covers exits where eligible is false for another reason, such as a terminal error or
    // a caller that forbids the prompt.
    if (episodes && (s->facets().progress->hasReachedPlaybackEnd() || eligible || nearEnd)) {
      episodes->publishNextSeriesEpisode();
    }
  }
  // From here on, the end every way out shares.
  auto leaving = releaseAndLeave(eligible);
  co_await std::move(leaving);
}

// The local shared_ptr keeps the engine alive over the waits, whatever the session does with its
// own reference. A session without an engine skips stop and dispose but still goes through the
// other steps.
QCoro::Task<void> PlayerLifecycle::releaseAndLeave(bool ratingPrompt) {
  QPointer<PlayerSession> guard(&s_);
  PlayerSession* s = &s_;
  // The stream slot goes before the engine stops.
  std::shared_ptr<UnifiedPlayer> player = s->player();
  if (s->services().releaseStreamSlot) {
    auto releasing = s->services().releaseStreamSlot();
    co_await std::move(releasing);
    if (!guard) co_return;
  }
  if (!s->isDisposed() && player) {
    auto stopping = player->stop();
    co_await std::move(stopping);
    if (!guard) co_return;
  }
  {
    auto restoring = restoreOrientation();
    co_await std::move(restoring);
    if (!guard) co_return;
  }
  // The disposed mark is read again because dispose() may have run during the waits since the
  // stop.
  if (!s->isDisposed() && player) {
    auto disposing = player->dispose();
    co_await std::move(disposing);
    if (!guard) co_return;
    // Tells dispose() that the engine needs no further work.
    s->markDisposed();
  }
  if (PlayerRatingPrompt* prompt = s->facets().ratingPrompt; ratingPrompt && prompt) {
    auto preparing = prompt->prepareAndSchedule();
    co_await std::move(preparing);
    if (!guard) co_return;
  }
  // The player leaves the presentation (and is deleted after this).
  if (PersistentPlayerPresentation* presentation = s->services().presentation) {
    auto dismissing = presentation->dismiss();
    // Nothing reads the session after this wait, so no guard check follows.
    co_await std::move(dismissing);
  }
}

// Callers share one completion, which is never reset, so the animation starts at most once per
// player. The wait ends with the view's report or, at the latest, when the timer fires after 260 +
// 100 = 360 ms.
QCoro::Task<void> PlayerLifecycle::runCloseTransition() {
  if (!closeTransition_) {
    closeTransition_ = std::make_shared<SharedCompletion>();
    // The view plays the animation and reports its end; without a view the
    // animation's length ends the wait.
    closeTransitionTimer_ =
        s_.clock().schedule(kCloseTransition + Millis(100), [this] { closeTransitionFinished(); });
    s_.refresh();
  }
  // The local copy keeps the completion alive for this wait even if the lifecycle object goes
  // away.
  std::shared_ptr<SharedCompletion> done = closeTransition_;
  auto waiting = done->wait();
  co_await std::move(waiting);
}

// Reached from both the view and the timer. Dropping the timer first means that a report from the
// view leaves no later timeout behind.
void PlayerLifecycle::closeTransitionFinished() {
  closeTransitionTimer_.reset();
  if (closeTransition_) closeTransition_->complete();
}

// Without a setting to read, the mini player counts as on. A terminal error skips the reading,
// since the player exits in that case anyway.
QCoro::Task<void> PlayerLifecycle::leavePlayer() {
  QPointer<PlayerSession> guard(&s_);
  bool miniPlayer = true;
  if (!s_.terminalErrorCode() && s_.services().miniPlayerEnabled) {
    auto reading = s_.services().miniPlayerEnabled();
    miniPlayer = co_await std::move(reading);
    if (!guard) co_return;
  }
  // The error is tested again because one may have appeared while the setting was read. Without a
  // presentation there is nothing to minimise into, so that case exits too.
  if (s_.terminalErrorCode() || !miniPlayer || !s_.services().presentation) {
    auto exiting = exit(true, true);
    co_await std::move(exiting);
    co_return;
  }
  auto minimizing = s_.services().presentation->minimize();
  co_await std::move(minimizing);
}

// One Back does one thing: the first step that has something to close uses it up. With the
// controls visible and nothing else open, the first Back hides them and the second leaves the
// player.
void PlayerLifecycle::handlePlayerBack() {
  if (s_.terminalErrorCode()) {
    // The default arguments mean no close animation; the rating prompt stays away because a
    // terminal error makes the exit ineligible.
    detach(exit(), "Player");
    return;
  }
  PlayerChannelOverlays* overlays = s_.facets().channelOverlays;
  if (s_.screen().hasLiveList() && overlays && overlays->closeSwipeRowOrChannelList()) return;
  if (PlayerSkipSegmentControl* skip = s_.facets().skipSegments; skip && skip->dismiss()) return;
  if (s_.facets().controls->visible()) {
    s_.facets().controls->hideControls();
    return;
  }
  detach(leavePlayer(), "Player");
}

QCoro::Task<void> PlayerLifecycle::restoreOrientation() {
  // The window is given back as it was before full screen.
  auto leaving = s_.facets().controls->leaveFullscreen();
  co_await std::move(leaving);
}

// The pending grace period and opening deadline are cancelled first, so neither is left running
// behind the error.
void PlayerLifecycle::showTerminalPlaybackError(const std::string& code) {
  s_.facets().events->cancelVodErrorGrace();
  s_.facets().events->cancelOpeningDeadline();
  s_.setTerminalErrorCode(code);
  s_.refresh();
}

// The error and the recovery and fallback state are cleared before the open, so the new attempt
// does not start from the failed one's counts. The live recovery facet may be absent and is then
// skipped.
QCoro::Task<void> PlayerLifecycle::retryFromTerminalPlaybackError() {
  QPointer<PlayerSession> guard(&s_);
  if (s_.isDisposed() || s_.isClosing()) co_return;
  s_.setTerminalErrorCode(std::nullopt);
  s_.refresh();
  s_.setError520Url(std::nullopt);
  s_.facets().events->clearVodPlaybackFailed();
  if (PlayerLiveRecovery* recovery = s_.facets().liveRecovery) recovery->resetLiveRecoveryState();
  s_.facets().sourceFallback->resetSourceFallbackState();
  // Holds a copy of the message, because the exception object ends with its handler and the shared
  // failure path comes after both handlers.
  std::string failure;
  try {
    PlayerOpening::OpenOptions options;
    options.isLive = s_.screen().isLive;
    auto opening =
        s_.facets().opening->openPlayer(s_.activeStreamUrl(), s_.streamHeaders(), options);
    co_await std::move(opening);
    co_return;
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown error";
  }
  if (!guard) co_return;
  s_.debug("[Player] Manual retry failed: " + failure);
  showTerminalPlaybackError(terminal_error::kManualRetryFailed);
}

// The session is the context object of the queued call, so Qt drops the call if the session is
// destroyed first. The flag is set when the call runs, even if no setter is installed.
void PlayerLifecycle::registerPlayerActivity() {
  QMetaObject::invokeMethod(
      &s_,
      [this] {
        if (s_.services().setPlayerActive) s_.services().setPlayerActive(true);
        playerActivityRegistered_ = true;
      },
      Qt::QueuedConnection);
}

// The session as context ends the connection with its own destruction; the stored handle lets
// dispose cut it earlier.
void PlayerLifecycle::followPresentation() {
  PersistentPlayerPresentation* presentation = s_.services().presentation;
  if (!presentation) return;
  presentationSubscription_ = QObject::connect(presentation, &PersistentPlayerPresentation::changed,
                                               &s_, [this] { onPersistentPresentationChanged(); });
}

// The flag is cleared before telling, so one registration is answered at most once. The deferred
// form uses the application as context and a copy of the function, so it still runs after the
// session is gone.
void PlayerLifecycle::unregisterPlayerActivity(bool afterFrame) {
  if (!playerActivityRegistered_) return;
  playerActivityRegistered_ = false;
  auto tell = s_.services().setPlayerActive;
  if (!tell) return;
  if (afterFrame) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [tell] { tell(false); }, Qt::QueuedConnection);
  } else {
    tell(false);
  }
}

void PlayerLifecycle::onPersistentPresentationChanged() {
  PersistentPlayerPresentation* presentation = s_.services().presentation;
  if (presentation && presentation->isMinimized()) s_.facets().input->cancelTouchGestures();
  s_.refresh();
}

// The states differ in small ways. Inactive keeps the controls active but cancels the remote seek
// and pauses a minimised player; hidden pauses it without saving; paused does both; detached saves
// without pausing.
void PlayerLifecycle::didChangeAppLifecycleState(AppLifecycleState state) {
  s_.facets().controls->setAppActive(state == AppLifecycleState::resumed ||
                                     state == AppLifecycleState::inactive);
  if (s_.facets().controls->appActive() && s_.facets().controls->visible()) {
    s_.facets().controls->startHideTimer();
  } else {
    s_.facets().controls->cancelHideTimer();
  }
  if (state != AppLifecycleState::resumed) s_.facets().input->cancelTvRemoteSeek();
  PersistentPlayerPresentation* presentation = s_.services().presentation;
  // The presentation may hold another player, so minimised alone is not enough: it must be this
  // session that it shows.
  const bool minimized = presentation && presentation->isMinimized() &&
                         presentation->player() == static_cast<QObject*>(&s_);
  const bool away = state == AppLifecycleState::inactive || state == AppLifecycleState::paused ||
                    state == AppLifecycleState::hidden;
  if (minimized && away && !s_.isDisposed() && s_.player()) {
    detach(s_.player()->pause(), "Player");
  }
  if ((state == AppLifecycleState::paused || state == AppLifecycleState::detached) &&
      !s_.screen().isLive && !s_.isDisposed()) {
    detach(s_.facets().progress->saveProgress(true), "Player");
  }
}

void PlayerLifecycle::didHaveMemoryPressure() { s_.facets().bufferSupervisor->onMemoryPressure(); }

// Runs without waiting, so whatever takes time is queued on the application or detached, holding
// its own copies of what it needs.
void PlayerLifecycle::dispose() {
  closeTransitionTimer_.reset();
  // Releases an exit that is still waiting for the animation, which would otherwise lose its timer
  // and might never resume.
  if (closeTransition_) closeTransition_->complete();
  QObject::disconnect(presentationSubscription_);
  // The final report when no exit ran, sent after the current frame.
  if (!s_.isClosing() && s_.services().updateProgress) {
    // The report is taken now, while the progress facet still exists, and only its sending is
    // deferred.
    if (std::optional<WatchProgressReport> report = s_.facets().progress->disposeReport()) {
      auto send = s_.services().updateProgress;
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [send, report = *report] {
            // The function and the report are passed as parameters because a coroutine frame keeps
            // copies of those. Captures belong to the lambda object, which is gone once the queued
            // call returns.
            auto run = [](decltype(send) send, WatchProgressReport report) -> QCoro::Task<void> {
              try {
                auto sending = send(std::move(report));
                co_await std::move(sending);
              } catch (...) {
                // Errors of the final report are ignored.
              }
            };
            detach(run(send, report), "Player");
          },
          Qt::QueuedConnection);
    }
  }
  unregisterPlayerActivity(true);
  s_.facets().progress->cancelTimers();
  s_.facets().controls->cancelTimers();
  s_.facets().input->cancelTimers();
  s_.facets().panels->close();
  s_.facets().events->cancelVodErrorGrace();
  s_.facets().events->unsubscribe();
  // The closing mark is set as soon as an exit begins, and the slot is then left to
  // releaseAndLeave.
  const bool exited = s_.isClosing();
  if (!exited && s_.services().releaseStreamSlot) {
    detach(s_.services().releaseStreamSlot(), "Player");
  }
  if (!s_.isDisposed() && s_.player()) {
    // Marked before the engine's dispose starts, so an exit that resumes while the session still
    // exists skips its own stop and dispose.
    s_.markDisposed();
    // The engine stays alive until its own dispose has finished.
    auto run = [](std::shared_ptr<UnifiedPlayer> player) -> QCoro::Task<void> {
      auto disposing = player->dispose();
      co_await std::move(disposing);
    };
    detach(run(s_.player()), "Player");
  }
  // The history views reload.
  if (s_.content().channelId && s_.services().invalidateHistory) {
    s_.services().invalidateHistory(*s_.content().channelId);
  }
}

}  // namespace ombrix
