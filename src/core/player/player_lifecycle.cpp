#include "core/player/player_lifecycle.h"

#include <QCoreApplication>
#include <QPointer>

#include "base/async/async.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_buffer_supervisor.h"
#include "core/player/player_controls.h"
#include "core/player/player_input.h"
#include "core/player/player_opening.h"
#include "core/player/player_panels.h"
#include "core/player/player_progress.h"
#include "core/player/player_screen_state.h"
#include "core/player/unified_player.h"

namespace ombrix {

bool PlayerLifecycle::eligibleForRatingPrompt(bool allowed) const {
  if (!allowed || s_.terminalErrorCode_ || s_.screen_.isLive) return false;
  if (s_._hasReachedPlaybackEnd()) return true;
  const auto durationMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(s_._effectiveDuration()).count();
  const auto positionMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(s_._effectivePosition()).count();
  return durationMs >= 1 &&
         static_cast<double>(positionMs) >= 0.9 * static_cast<double>(durationMs);
}

QCoro::Task<void> PlayerLifecycle::exit(bool allowReviewPrompt, bool animate) {
  QPointer<PlayerScreenState> guard(&s_);
  PlayerScreenState* s = &s_;
  // One exit at a time; touch gestures stop.
  if (s->closing_) co_return;
  s->_cancelTouchGestures();
  s->closing_ = true;
  // Whether this exit may end with the rating prompt.
  const bool eligible = eligibleForRatingPrompt(allowReviewPrompt);
  PersistentPlayerPresentation* presentation = s->services_.presentation;
  // The close animation.
  if (animate && !(presentation && presentation->isMinimized())) {
    auto animating = runCloseTransition();
    co_await std::move(animating);
    if (!guard) co_return;
  }
  const bool isLive = s->screen_.isLive;
  // The progress is saved.
  if (!isLive) {
    auto saving = s->_saveProgressAndWait(true);
    co_await std::move(saving);
    if (!guard) co_return;
  }
  // The episode's watched mark.
  if (eligible && s->content_.episodeId) {
    auto marking = s->_markCurrentEpisodeWatched();
    co_await std::move(marking);
    if (!guard) co_return;
  }
  // The next episode, from 90 % on.
  const std::optional<std::string> channelId =
      s->activeChannelId_ ? s->activeChannelId_ : s->content_.channelId;
  if (!isLive && channelId) {
    using std::chrono::seconds;
    const auto duration = std::chrono::duration_cast<seconds>(s->_effectiveDuration()).count();
    const auto position = std::chrono::duration_cast<seconds>(s->_effectivePosition()).count();
    const bool nearEnd =
        duration > 0 && static_cast<double>(position) / static_cast<double>(duration) >= 0.9;
    if (s->_hasReachedPlaybackEnd() || eligible || nearEnd) s->_publishNextSeriesEpisode();
  }
  // From here on, the end every way out shares.
  auto leaving = releaseAndLeave(eligible);
  co_await std::move(leaving);
}

QCoro::Task<void> PlayerLifecycle::releaseAndLeave(bool ratingPrompt) {
  QPointer<PlayerScreenState> guard(&s_);
  PlayerScreenState* s = &s_;
  // The stream slot goes before the engine stops.
  std::shared_ptr<UnifiedPlayer> player = s->player_;
  if (s->services_.releaseStreamSlot) {
    auto releasing = s->services_.releaseStreamSlot();
    co_await std::move(releasing);
    if (!guard) co_return;
  }
  if (!s->disposed_ && player) {
    auto stopping = player->stop();
    co_await std::move(stopping);
    if (!guard) co_return;
  }
  {
    auto restoring = restoreOrientation();
    co_await std::move(restoring);
    if (!guard) co_return;
  }
  if (!s->disposed_ && player) {
    auto disposing = player->dispose();
    co_await std::move(disposing);
    if (!guard) co_return;
    s->disposed_ = true;
  }
  if (ratingPrompt) {
    auto preparing = s->_prepareRatingPrompt();
    co_await std::move(preparing);
    if (!guard) co_return;
  }
  // The player leaves the presentation (and is deleted after this).
  if (PersistentPlayerPresentation* presentation = s->services_.presentation) {
    auto dismissing = presentation->dismiss();
    co_await std::move(dismissing);
  }
}

QCoro::Task<void> PlayerLifecycle::runCloseTransition() {
  if (!closeTransition_) {
    closeTransition_ = std::make_shared<SharedCompletion>();
    // The view plays the animation and reports its end; without a view the
    // animation's length ends the wait.
    closeTransitionTimer_ =
        s_.clock().schedule(kCloseTransition + Millis(100), [this] { closeTransitionFinished(); });
    s_.refresh();
  }
  std::shared_ptr<SharedCompletion> done = closeTransition_;
  auto waiting = done->wait();
  co_await std::move(waiting);
}

void PlayerLifecycle::closeTransitionFinished() {
  closeTransitionTimer_.reset();
  if (closeTransition_) closeTransition_->complete();
}

QCoro::Task<void> PlayerLifecycle::leavePlayer() {
  QPointer<PlayerScreenState> guard(&s_);
  bool miniPlayer = true;
  if (!s_.terminalErrorCode_ && s_.services_.miniPlayerEnabled) {
    auto reading = s_.services_.miniPlayerEnabled();
    miniPlayer = co_await std::move(reading);
    if (!guard) co_return;
  }
  if (s_.terminalErrorCode_ || !miniPlayer || !s_.services_.presentation) {
    auto exiting = exit(true, true);
    co_await std::move(exiting);
    co_return;
  }
  auto minimizing = s_.services_.presentation->minimize();
  co_await std::move(minimizing);
}

void PlayerLifecycle::handlePlayerBack() {
  if (s_.terminalErrorCode_) {
    detach(exit(), "Player");
    return;
  }
  if (s_.screen_.hasLiveList() && s_._closeSwipeRowOrChannelList()) return;
  if (s_._dismissSkipSegmentOffer()) return;
  if (s_.controlsVisible_) {
    s_.controls_->hideControls();
    return;
  }
  detach(leavePlayer(), "Player");
}

QCoro::Task<void> PlayerLifecycle::restoreOrientation() {
  // The window is given back as it was before full screen.
  auto leaving = s_.controls_->leaveFullscreen();
  co_await std::move(leaving);
}

void PlayerLifecycle::showTerminalPlaybackError(const std::string& code) {
  s_.vodErrorTimer_.reset();
  s_.terminalErrorCode_ = code;
  s_.refresh();
}

QCoro::Task<void> PlayerLifecycle::retryFromTerminalPlaybackError() {
  QPointer<PlayerScreenState> guard(&s_);
  if (s_.disposed_ || s_.closing_) co_return;
  s_.terminalErrorCode_.reset();
  s_.refresh();
  s_.error520Url_.reset();
  s_.vodPlaybackFailed_ = false;
  s_._resetLiveRecoveryState();
  s_._resetSourceFallbackState();
  std::string failure;
  try {
    PlayerOpening::OpenOptions options;
    options.isLive = s_.screen_.isLive;
    auto opening = s_.opening_->openPlayer(s_.activeStreamUrl(), s_.streamHeaders(), options);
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

void PlayerLifecycle::unregisterPlayerActivity(bool afterFrame) {
  if (!s_.playerActivityRegistered_) return;
  s_.playerActivityRegistered_ = false;
  auto tell = s_.services_.setPlayerActive;
  if (!tell) return;
  if (afterFrame) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [tell] { tell(false); }, Qt::QueuedConnection);
  } else {
    tell(false);
  }
}

void PlayerLifecycle::onPersistentPresentationChanged() {
  PersistentPlayerPresentation* presentation = s_.services_.presentation;
  if (presentation && presentation->isMinimized()) s_._cancelTouchGestures();
  s_.refresh();
}

void PlayerLifecycle::didChangeAppLifecycleState(AppLifecycleState state) {
  s_.appActive_ = state == AppLifecycleState::resumed || state == AppLifecycleState::inactive;
  if (s_.appActive_ && s_.controlsVisible_) {
    s_._startHideTimer();
  } else {
    s_._cancelHideTimer();
  }
  if (state != AppLifecycleState::resumed) s_._cancelTvRemoteSeek();
  PersistentPlayerPresentation* presentation = s_.services_.presentation;
  const bool minimized = presentation && presentation->isMinimized() &&
                         presentation->player() == static_cast<QObject*>(&s_);
  const bool away = state == AppLifecycleState::inactive || state == AppLifecycleState::paused ||
                    state == AppLifecycleState::hidden;
  if (minimized && away && !s_.disposed_ && s_.player_) {
    detach(s_.player_->pause(), "Player");
  }
  if ((state == AppLifecycleState::paused || state == AppLifecycleState::detached) &&
      !s_.screen_.isLive && !s_.disposed_) {
    s_._saveProgress(true);
  }
}

void PlayerLifecycle::didHaveMemoryPressure() { s_.bufferSupervisor_->onMemoryPressure(); }

void PlayerLifecycle::dispose() {
  closeTransitionTimer_.reset();
  if (closeTransition_) closeTransition_->complete();
  QObject::disconnect(s_.presentationSubscription_);
  // The final report when no exit ran, sent after the current frame.
  if (!s_.closing_ && s_.services_.updateProgress) {
    if (std::optional<WatchProgressReport> report = s_.progress_->disposeReport()) {
      auto send = s_.services_.updateProgress;
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [send, report = *report] {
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
  s_.progress_->cancelTimers();
  s_.controls_->cancelTimers();
  s_.input_->cancelTimers();
  s_.panels_->close();
  s_.vodErrorTimer_.reset();
  for (auto& connection : s_.engineSubscriptions_) QObject::disconnect(connection);
  s_.engineSubscriptions_.clear();
  const bool exited = s_.closing_;
  if (!exited && s_.services_.releaseStreamSlot) {
    detach(s_.services_.releaseStreamSlot(), "Player");
  }
  if (!s_.disposed_ && s_.player_) {
    s_.disposed_ = true;
    // The engine stays alive until its own dispose has finished.
    auto run = [](std::shared_ptr<UnifiedPlayer> player) -> QCoro::Task<void> {
      auto disposing = player->dispose();
      co_await std::move(disposing);
    };
    detach(run(s_.player_), "Player");
  }
  // The history views reload.
  if (s_.content_.channelId && s_.services_.invalidateHistory) {
    s_.services_.invalidateHistory(*s_.content_.channelId);
  }
}

}  // namespace ombrix
