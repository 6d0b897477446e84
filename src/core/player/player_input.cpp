#include "core/player/player_input.h"

#include <QGuiApplication>
#include <QPointer>
#include <QStyleHints>

#include "base/async/async.h"
#include "core/player/player_controls.h"
#include "core/player/player_lifecycle.h"
#include "core/player/player_progress.h"
#include "core/player/player_screen_state.h"
#include "core/player/player_seek.h"
#include "core/player/player_view_rules.h"
#include "core/player/unified_player.h"
#include "runtime/focus/key_names.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

// The digit of a main-row or keypad digit key (both arrive as Qt's digit
// keys), or -1.
int playerKeyDigit(int qtKey) {
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey - Qt::Key_0;
  return -1;
}

Millis doubleClickInterval() {
  const int ms = QGuiApplication::styleHints()
                     ? QGuiApplication::styleHints()->mouseDoubleClickInterval()
                     : 400;
  return Millis(ms > 0 ? ms : 400);
}

}  // namespace

PlayerInput::PlayerInput(PlayerScreenState& state) : QObject(&state), s_(state) {
  connect(&state, &PlayerScreenState::changed, this, &PlayerInput::changed);
}

PlayerInput::~PlayerInput() = default;

bool PlayerInput::mounted() const { return !s_.disposed_; }

// ---- Keys ----

bool PlayerInput::handlePlayerKey(int qtKey, PlayerKeyPhase phase) {
  if (phase == PlayerKeyPhase::up) return false;
  const LogicalKey key = logicalKey(qtKey);
  if (phase == PlayerKeyPhase::repeat && key != LogicalKey::arrowLeft &&
      key != LogicalKey::arrowRight) {
    return false;
  }
  PlayerControls& controls = *s_.controls_;
  const bool liveList = s_.screen_.hasLiveList();
  const bool back = isBackKey(key);
  const bool selectOrEnter = isSelectKey(key);
  // The open swipe row or channel list takes Back and nothing else.
  if (liveList && s_._showSwipeChannelRow()) {
    if (back) s_._closeSwipeChannelRow();
    return back;
  }
  if (liveList && s_._showChannelList()) {
    if (back) s_._toggleChannelList();
    return back;
  }
  // Channel numbers and zapping.
  if (liveList) {
    if (const int digit = playerKeyDigit(qtKey); digit >= 0) {
      s_._handleLiveNumberPadDigit(digit);
      return true;
    }
    const size_t count = s_.liveChannels_.size();
    if (key == LogicalKey::arrowUp || key == LogicalKey::channelUp) {
      s_._switchToChannel(s_.liveChannelIndex_ == 0 ? count - 1 : s_.liveChannelIndex_ - 1);
      return true;
    }
    if (key == LogicalKey::arrowDown || key == LogicalKey::channelDown) {
      s_._switchToChannel(s_.liveChannelIndex_ + 1 >= count ? 0 : s_.liveChannelIndex_ + 1);
      return true;
    }
    // Select on a live list without controls brings them up.
    if (!s_.controlsVisible_ && selectOrEnter) {
      controls.showControlsAndResetTimer();
      return true;
    }
  }
  // Arrow seeks, by the step, controls left as they are.
  if (key == LogicalKey::arrowLeft || key == LogicalKey::arrowRight) {
    const int step = key == LogicalKey::arrowLeft ? -arrowSeekSeconds_ : arrowSeekSeconds_;
    if (s_.screen_.isLive) {
      s_._timeshiftSeekRelative(step, true);
    } else {
      seekRelative(step, false);
    }
    return true;
  }
  if (key == LogicalKey::space || key == LogicalKey::mediaPlayPause) {
    playPausePressed();
    return true;
  }
  // Back: a skip offer goes first, then the controls, then the player.
  if (back) {
    if (s_._hasActiveSkipSegment()) {
      s_._dismissSkipSegmentOffer();
    } else if (s_.controlsVisible_) {
      controls.toggleControls();
    } else {
      detach(s_.lifecycle_->exit(true, true), "Player");
    }
    return true;
  }
  // Focus moves among the shown controls.
  if (s_.controlsVisible_) return false;
  // Without controls, select skips the offered segment, or plays and pauses.
  if (selectOrEnter) {
    if (s_._hasActiveSkipSegment()) {
      s_._skipActiveSegment();
    } else {
      playPausePressed();
    }
    return true;
  }
  // Any other key brings the controls up.
  controls.showControlsAndResetTimer();
  return true;
}

bool PlayerInput::handleControlActivation(int qtKey, PlayerKeyPhase phase, bool& activate) {
  const LogicalKey key = logicalKey(qtKey);
  activate = false;
  if (key != LogicalKey::enter && key != LogicalKey::numpadEnter && key != LogicalKey::space &&
      key != LogicalKey::select) {
    return false;
  }
  activate = phase == PlayerKeyPhase::down;
  return true;
}

bool PlayerInput::isActivationKey(int qtKey) const {
  bool activate = false;
  return handleControlActivation(qtKey, PlayerKeyPhase::down, activate);
}

// ---- Pointer ----

void PlayerInput::pointerTap() {
  if (s_.screen_.isLive) {
    s_.controls_->toggleControls();
    return;
  }
  // The first click of a double click is not a tap.
  QPointer<PlayerScreenState> guard(&s_);
  pendingTap_ = s_.clock().schedule(doubleClickInterval(), [this, guard] {
    if (!guard) return;
    pendingTap_.reset();
    s_.controls_->toggleControls();
  });
}

void PlayerInput::pointerDoubleTap(double x, double width) {
  pendingTap_.reset();
  if (s_.screen_.isLive) return;
  handleDoubleTapSeek(x, width);
}

void PlayerInput::pointerMoved() { s_.controls_->showControlsAndResetTimer(); }

void PlayerInput::handleDoubleTapSeek(double x, double width) {
  if (s_.screen_.isLive || s_.disposed_ || s_.closing_ || s_.terminalErrorCode_) return;
  const int direction = x >= width / 2 ? 1 : -1;
  doubleTapTimer_.reset();
  const DoubleTapSeekUpdate update = doubleTapSession_.add(
      std::chrono::duration_cast<std::chrono::milliseconds>(s_.progress_->effectivePosition()),
      direction);
  s_.refresh();
  detach(s_.seek_->seekToPosition(update.target), "Player");
  s_.controls_->showControlsAndResetTimer();
  QPointer<PlayerScreenState> guard(&s_);
  doubleTapTimer_ = s_.clock().schedule(kDoubleTapSeries, [this, guard] {
    if (!guard) return;
    doubleTapTimer_.reset();
    doubleTapSession_.reset();
    s_.refresh();
  });
}

// ---- Seeking and playback ----

void PlayerInput::seekRelative(int seconds, bool showControls) {
  if (s_.screen_.isLive) return;
  if (!showControls) arrowSeekQuietUntil_ = s_.clock().now().add(kArrowSeekQuiet);
  Duration target = s_.progress_->effectivePosition() + std::chrono::seconds(seconds);
  const Duration duration = s_.progress_->effectiveDuration();
  if (target < Duration::zero()) target = Duration::zero();
  if (duration > Duration::zero() && target > duration) target = duration;
  if (!showControls) {
    // The display shows the target before the engine reports it.
    s_.position_ = s_.seek_->isReplay() ? target - s_.seek_->replayOffset() : target;
    s_.refresh();
  }
  detach(s_.seek_->seekToPosition(target), "Player");
  if (showControls) {
    s_.controls_->showControlsAndResetTimer();
    return;
  }
  showArrowSeekProgress();
}

void PlayerInput::showArrowSeekProgress() {
  arrowSeekHudVisible_ = true;
  QPointer<PlayerScreenState> guard(&s_);
  arrowSeekHudTimer_ = s_.clock().schedule(kArrowSeekHud, [this, guard] {
    if (!guard) return;
    arrowSeekHudTimer_.reset();
    arrowSeekHudVisible_ = false;
    s_.refresh();
  });
  s_.refresh();
}

void PlayerInput::controlSeek(int seconds) {
  if (s_.screen_.isLive) {
    s_._timeshiftSeekRelative(seconds, false);
  } else {
    seekRelative(seconds);
  }
  s_.controls_->showControlsAndResetTimer();
}

void PlayerInput::seekDragTo(double ms) {
  seekDragMs_ = ms;
  s_.controls_->startHideTimer();
  s_.refresh();
}

void PlayerInput::seekDragEnded() {
  const double value = seekDragMs_.value_or(0);
  const bool dragged = seekDragMs_.has_value();
  seekDragMs_.reset();
  if (dragged) onSeek(value);
}

void PlayerInput::onSeek(double valueMs) {
  Duration target{std::chrono::milliseconds(static_cast<int64_t>(valueMs))};
  const Duration duration = s_.progress_->effectiveDuration();
  if (target > duration) target = duration;
  detach(s_.seek_->seekToPosition(target), "Player");
  s_.controls_->startHideTimer();
}

QCoro::Task<void> PlayerInput::togglePlayback() {
  QPointer<PlayerScreenState> guard(&s_);
  const bool playing = s_.isPlaying_;
  if (s_.screen_.isLive) {
    s_._setLivePausedByUser(playing);
    if (playing) s_._cancelLiveRecoveryTimers();
  }
  std::shared_ptr<UnifiedPlayer> player = s_.player_;
  if (!player || s_.disposed_) co_return;
  if (playing) {
    auto pausing = player->pause();
    co_await std::move(pausing);
    if (!guard) co_return;
    if (!s_.screen_.isLive) s_._saveProgress(true);
  } else {
    auto resuming = player->play();
    co_await std::move(resuming);
  }
}

void PlayerInput::playPausePressed() {
  detach(togglePlayback(), "Player");
  s_.controls_->showControlsAndResetTimer();
}

QCoro::Task<void> PlayerInput::restartPlaybackFromBeginning() {
  QPointer<PlayerScreenState> guard(&s_);
  if (s_.screen_.isLive) {
    s_._enterTimeshiftAtProgrammeStart();
    co_return;
  }
  auto seeking = s_.seek_->seekToPosition(Duration::zero());
  co_await std::move(seeking);
  if (!guard || s_.disposed_ || s_.closing_) co_return;
  if (std::shared_ptr<UnifiedPlayer> player = s_.player_) {
    auto resuming = player->play();
    co_await std::move(resuming);
    if (!guard || s_.disposed_ || s_.closing_) co_return;
  }
  s_.controls_->showControlsAndResetTimer();
}

void PlayerInput::restartPressed() { detach(restartPlaybackFromBeginning(), "Player"); }

void PlayerInput::setVolumeLevel(double level) {
  level = std::clamp(level, 0.0, 1.0);
  if (std::shared_ptr<UnifiedPlayer> player = s_.player_; player && !s_.disposed_) {
    detach(player->setVolume(level * 100), "Player");
  }
  s_.controls_->startHideTimer();
  s_.refresh();
}

double PlayerInput::volumeLevel() const {
  if (!s_.player_) return 1;
  return std::clamp(s_.player_->volume() / 100, 0.0, 1.0);
}

// ---- Settings and touch hooks ----

void PlayerInput::loadArrowSeekSeconds() {
  if (!s_.services_.arrowSeekSeconds) return;
  QPointer<PlayerScreenState> guard(&s_);
  auto run = [](QPointer<PlayerScreenState> guard, PlayerInput* self) -> QCoro::Task<void> {
    auto reading = guard->services_.arrowSeekSeconds();
    const int seconds = co_await std::move(reading);
    if (!guard || guard->disposed_) co_return;
    const bool known = seconds == 10 || seconds == 20 || seconds == 30 || seconds == 60;
    self->arrowSeekSeconds_ = known ? seconds : kDefaultArrowSeekSeconds;
  };
  detach(run(guard, this), "Player");
}

void PlayerInput::cancelTouchGestures() {
  cancelTvRemoteSeek();
  ++touchGestureGeneration_;
  touchGestureActive_ = false;
  volumeHaptics_.reset(std::nullopt);
  brightnessHaptics_.reset(std::nullopt);
  // No view builds the touch help, and this desktop has no system volume or
  // brightness writes to cancel.
}

void PlayerInput::onTouchHelpVisibilityChanged(bool visible) {
  if (s_.disposed_ || s_.closing_ || visible == touchHelpVisible_) return;
  touchHelpVisible_ = visible;
  s_.refresh();
  s_.controls_->cancelHideTimer();
  if (!visible && s_.controlsVisible_ && s_.isPlaying_ && !s_.isBuffering_) {
    s_.controls_->startHideTimer();
  }
}

void PlayerInput::handleTvRemoteTouch(int kind, bool seekBarFocused) {
  const bool acts = !s_.disposed_ && !s_.closing_ && s_.appActive_ && s_.controlsVisible_ &&
                    s_.controls_->openPanelCount() == 0 && seekBarFocused &&
                    s_.controls_->playerRouteOnTop();
  if (!acts) {
    cancelTvRemoteSeek();
    return;
  }
  if (kind == 2 || kind == 5) {
    tvOsSeekGesture_.cancel();
  } else if (kind == 3) {
    cancelTvRemoteSeek();
  }
  // 0 and 1 drive the touch-surface seek, which this desktop does not have;
  // 4 and above 5 are ignored.
}

void PlayerInput::cancelTvRemoteSeek() {
  tvOsSeekGesture_.cancel();
  tvRemoteSeekActive_ = false;
}

void PlayerInput::cancelTimers() {
  arrowSeekHudTimer_.reset();
  doubleTapTimer_.reset();
  pendingTap_.reset();
  tvOsSeekGesture_.cancel();
}

// ---- Read by views ----

bool PlayerInput::arrowSeekHudShown() const {
  return arrowSeekHudVisible_ && !s_.controlsVisible_ && !s_._showChannelList() &&
         !s_._showSwipeChannelRow();
}

double PlayerInput::arrowSeekProgress() const {
  if (s_.screen_.isLive) return s_.timeshift_->arrowSeekProgress();
  return ombrix::arrowSeekProgress(s_.progress_->effectivePosition(),
                                   s_.progress_->effectiveDuration());
}

QString PlayerInput::arrowSeekTimeText() const {
  if (s_.screen_.isLive) return s_.timeshift_->timeText();
  return formatPlayerDuration(s_.progress_->effectivePosition()) + " / " +
         formatPlayerDuration(s_.progress_->effectiveDuration());
}

QString PlayerInput::seekFeedbackText() const {
  return ombrix::seekFeedbackText(doubleTapSession_.offsetSeconds());
}

QString PlayerInput::seekFeedbackLabel() const {
  const int seconds = doubleTapSession_.offsetSeconds();
  const AppLocalizations& l = AppLocalizations::instance();
  return seconds > 0 ? l.seekForwardSeconds(seconds) : l.seekBackwardSeconds(std::abs(seconds));
}

}  // namespace ombrix
