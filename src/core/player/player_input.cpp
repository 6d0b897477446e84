/*
 * Turns key presses, clicks, drags and remote touches on the player screen into calls on the
 * screen's other facets. Keys go through one ordered chain of checks in which the first match
 * wins, so the order of those checks decides what a key means in each state. Live screens seek
 * through the timeshift facet and on-demand screens through the seek facet. Asynchronous work is
 * started detached, while short-lived displays run on clock timers whose handles are members.
 * Timer callbacks and resumed coroutines test a guarded session pointer before touching anything,
 * because the screen may have gone in the meantime.
 */
#include "core/player/player_input.h"

#include <QGuiApplication>
#include <QPointer>
#include <QStyleHints>

#include "base/async/async.h"
#include "core/player/player_channel_overlays.h"
#include "core/player/player_controls.h"
#include "core/player/player_engine_events.h"
#include "core/player/player_lifecycle.h"
#include "core/player/player_live_recovery.h"
#include "core/player/player_live_zapping.h"
#include "core/player/player_progress.h"
#include "core/player/player_seek.h"
#include "core/player/player_skip_segment_control.h"
#include "core/player/player_timeshift.h"
#include "core/player/player_view_rules.h"
#include "core/player/unified_player.h"
#include "runtime/focus/key_names.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

// The digit of a main-row or keypad digit key (both arrive as Qt's digit
// keys), or -1.
int playerKeyDigit(int qtKey) {
  // Qt numbers its digit keys consecutively, so Key_7 minus Key_0 gives 7.
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey - Qt::Key_0;
  return -1;
}

// Falls back to 400 ms when Qt offers no style hints or reports zero or a negative interval, so
// the wait for a second click always has a positive length.
Millis doubleClickInterval() {
  const int ms = QGuiApplication::styleHints()
                     ? QGuiApplication::styleHints()->mouseDoubleClickInterval()
                     : 400;
  return Millis(ms > 0 ? ms : 400);
}

}  // namespace

// The session is the QObject parent, so this object cannot outlive it. Its change signal is passed
// on, which lets a view bound to this object re-read the getters at the end of the file.
PlayerInput::PlayerInput(PlayerSession& state) : QObject(&state), s_(state) {
  connect(&state, &PlayerSession::changed, this, &PlayerInput::changed);
}

PlayerInput::~PlayerInput() = default;

bool PlayerInput::mounted() const { return !s_.isDisposed(); }

// ---- Keys ----

bool PlayerInput::handlePlayerKey(int qtKey, PlayerKeyPhase phase) {
  // The result tells the caller whether the key was consumed. Releases never are, so one press
  // acts once.
  if (phase == PlayerKeyPhase::up) return false;
  const LogicalKey key = logicalKey(qtKey);
  // A held Left or Right keeps seeking. Other held keys are left unconsumed, otherwise holding a
  // digit would enter it repeatedly and holding Select would toggle playback back and forth.
  if (phase == PlayerKeyPhase::repeat && key != LogicalKey::arrowLeft &&
      key != LogicalKey::arrowRight) {
    return false;
  }
  PlayerControls& controls = *s_.facets().controls;
  const bool liveList = s_.screen().hasLiveList();
  const bool back = isBackKey(key);
  const bool selectOrEnter = isSelectKey(key);
  // The terminal error view takes Back (it leaves the player); its buttons
  // take the other keys.
  if (s_.terminalErrorShown()) {
    if (back) s_.facets().lifecycle->handlePlayerBack();
    return back;
  }
  // The open swipe row or channel list takes Back and nothing else.
  PlayerChannelOverlays* overlays = s_.facets().channelOverlays;
  // The row and the list are tested before digits and zapping, so Up and Down do not change the
  // channel while one of them is open. Returning false leaves those keys to whoever handles them
  // next.
  if (liveList && overlays && overlays->channelRowShown()) {
    if (back) overlays->closeSwipeChannelRow();
    return back;
  }
  if (liveList && overlays && overlays->channelListShown()) {
    if (back) overlays->toggleChannelList();
    return back;
  }
  // Channel numbers and zapping.
  if (PlayerLiveZapping* zapping = s_.facets().liveZapping; liveList && overlays && zapping) {
    if (const int digit = playerKeyDigit(qtKey); digit >= 0) {
      overlays->handleLiveNumberPadDigit(digit);
      return true;
    }
    const size_t count = s_.liveChannels().size();
    if (key == LogicalKey::arrowUp || key == LogicalKey::channelUp) {
      // Zapping wraps at both ends. With 5 channels, Up at index 0 goes to 4, and Down at index 4
      // goes to 0 because 4 + 1 reaches the count.
      zapping->switchToChannel(s_.liveChannelIndex() == 0 ? count - 1 : s_.liveChannelIndex() - 1);
      return true;
    }
    if (key == LogicalKey::arrowDown || key == LogicalKey::channelDown) {
      zapping->switchToChannel(s_.liveChannelIndex() + 1 >= count ? 0 : s_.liveChannelIndex() + 1);
      return true;
    }
    // Select on a live list without controls brings them up.
    if (!s_.facets().controls->visible() && selectOrEnter) {
      controls.showControlsAndResetTimer();
      return true;
    }
  }
  // Arrow seeks, by the step, controls left as they are.
  if (key == LogicalKey::arrowLeft || key == LogicalKey::arrowRight) {
    // The sign carries the direction: with a step of 10, Left gives -10 and Right gives 10.
    const int step = key == LogicalKey::arrowLeft ? -arrowSeekSeconds_ : arrowSeekSeconds_;
    if (s_.screen().isLive) {
      timeshiftSeekRelative(step, true);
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
  PlayerSkipSegmentControl* skip = s_.facets().skipSegments;
  if (back) {
    if (skip && skip->hasActiveSegment()) {
      skip->dismiss();
    } else if (s_.facets().controls->visible()) {
      controls.toggleControls();
    } else {
      detach(s_.facets().lifecycle->exit(true, true), "Player");
    }
    return true;
  }
  // Focus moves among the shown controls.
  if (s_.facets().controls->visible()) return false;
  // Without controls, select skips the offered segment, or plays and pauses.
  if (selectOrEnter) {
    if (skip && skip->hasActiveSegment()) {
      skip->skip();
    } else {
      playPausePressed();
    }
    return true;
  }
  // Any other key brings the controls up.
  controls.showControlsAndResetTimer();
  return true;
}

// The return value says whether the key belongs to the control, and `activate` whether it should
// fire now. Repeats and releases of an activation key are consumed without firing, so holding
// Enter presses a button once.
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

// Asks with a press, but the answer depends on the key alone, since the phase affects just the
// discarded flag.
bool PlayerInput::isActivationKey(int qtKey) const {
  bool activate = false;
  return handleControlActivation(qtKey, PlayerKeyPhase::down, activate);
}

// ---- Pointer ----

void PlayerInput::pointerTap() {
  // A live double click does nothing, so a live click need not wait to see whether a second one
  // follows.
  if (s_.screen().isLive) {
    s_.facets().controls->toggleControls();
    return;
  }
  // The first click of a double click is not a tap.
  QPointer<PlayerSession> guard(&s_);
  // The toggle waits for one double-click interval. With 400 ms, a double click reported after 250
  // ms drops the handle first and the controls stay as they were.
  pendingTap_ = s_.clock().schedule(doubleClickInterval(), [this, guard] {
    if (!guard) return;
    pendingTap_.reset();
    s_.facets().controls->toggleControls();
  });
}

void PlayerInput::pointerDoubleTap(double x, double width) {
  pendingTap_.reset();
  if (s_.screen().isLive) return;
  handleDoubleTapSeek(x, width);
}

void PlayerInput::pointerMoved() { s_.facets().controls->showControlsAndResetTimer(); }

void PlayerInput::handleDoubleTapSeek(double x, double width) {
  if (s_.screen().isLive || s_.isDisposed() || s_.isClosing() || s_.terminalErrorCode()) return;
  // The exact middle counts as forward: at a width of 1000, x = 500 seeks forward and x = 499
  // backward.
  const int direction = x >= width / 2 ? 1 : -1;
  // The old series timer goes before the tap is added and a new one starts below, so a series ends
  // when kDoubleTapSeries passes without another double tap. Until then the session keeps its
  // accumulated offset, which the feedback text reads.
  doubleTapTimer_.reset();
  const DoubleTapSeekUpdate update =
      doubleTapSession_.add(std::chrono::duration_cast<std::chrono::milliseconds>(
                                s_.facets().progress->effectivePosition()),
                            direction);
  s_.refresh();
  detach(s_.facets().seek->seekToPosition(update.target), "Player");
  s_.facets().controls->showControlsAndResetTimer();
  QPointer<PlayerSession> guard(&s_);
  doubleTapTimer_ = s_.clock().schedule(kDoubleTapSeries, [this, guard] {
    if (!guard) return;
    doubleTapTimer_.reset();
    doubleTapSession_.reset();
    s_.refresh();
  });
}

// ---- Seeking and playback ----

void PlayerInput::seekRelative(int seconds, bool showControls) {
  if (s_.screen().isLive) return;
  if (!showControls) arrowSeekQuietUntil_ = s_.clock().now().add(kArrowSeekQuiet);
  Duration target = s_.facets().progress->effectivePosition() + std::chrono::seconds(seconds);
  const Duration duration = s_.facets().progress->effectiveDuration();
  // The target is kept within the film: 5 s minus 10 s becomes 0, and 3595 s plus 10 s in a 3600 s
  // film becomes 3600. The upper limit applies only to a known duration, as a zero duration would
  // otherwise pull every forward seek back to the start.
  if (target < Duration::zero()) target = Duration::zero();
  if (duration > Duration::zero() && target > duration) target = duration;
  // In a replay the session position counts from the replay offset while the target does not. A
  // target of 600 s with an offset of 540 s is therefore stored as 60 s, but the seek below still
  // receives 600 s.
  if (!showControls) {
    // The display shows the target before the engine reports it.
    s_.setPosition(s_.facets().seek->isReplay() ? target - s_.facets().seek->replayOffset()
                                                : target);
    s_.refresh();
  }
  detach(s_.facets().seek->seekToPosition(target), "Player");
  if (showControls) {
    s_.facets().controls->showControlsAndResetTimer();
    return;
  }
  showArrowSeekProgress();
}

void PlayerInput::showArrowSeekProgress() {
  // Each arrow seek replaces the timer, so the display stays until kArrowSeekHud after the last
  // press, not the first.
  arrowSeekHudVisible_ = true;
  QPointer<PlayerSession> guard(&s_);
  arrowSeekHudTimer_ = s_.clock().schedule(kArrowSeekHud, [this, guard] {
    if (!guard) return;
    arrowSeekHudTimer_.reset();
    arrowSeekHudVisible_ = false;
    s_.refresh();
  });
  s_.refresh();
}

void PlayerInput::timeshiftSeekRelative(int seconds, bool arrowSeekDisplay) {
  PlayerTimeshift* timeshift = s_.facets().timeshift;
  if (!timeshift) return;
  // The timeshift calls take an unsigned step in milliseconds and the direction is in the choice
  // of method: -10 becomes a rewind by 10000 ms.
  const Millis step{std::abs(seconds) * 1000};
  detach(seconds < 0 ? timeshift->liveRewind(step, arrowSeekDisplay)
                     : timeshift->liveForward(step, arrowSeekDisplay),
         "LiveTv");
}

void PlayerInput::controlSeek(int seconds) {
  if (s_.screen().isLive) {
    timeshiftSeekRelative(seconds, false);
  } else {
    seekRelative(seconds);
  }
  s_.facets().controls->showControlsAndResetTimer();
}

// Dragging just records the value and keeps postponing the hiding of the controls. The seek itself
// happens once, when the drag ends.
void PlayerInput::seekDragTo(double ms) {
  seekDragMs_ = ms;
  s_.facets().controls->startHideTimer();
  s_.refresh();
}

void PlayerInput::seekDragEnded() {
  const double value = seekDragMs_.value_or(0);
  const bool dragged = seekDragMs_.has_value();
  // Cleared before seeking, so the drag value no longer stands when the seek begins. An end
  // without any recorded movement seeks nowhere, and the 0 above is then unused.
  seekDragMs_.reset();
  if (dragged) onSeek(value);
}

void PlayerInput::onSeek(double valueMs) {
  Duration target{std::chrono::milliseconds(static_cast<int64_t>(valueMs))};
  const Duration duration = s_.facets().progress->effectiveDuration();
  if (target > duration) target = duration;
  detach(s_.facets().seek->seekToPosition(target), "Player");
  s_.facets().controls->startHideTimer();
}

QCoro::Task<void> PlayerInput::togglePlayback() {
  QPointer<PlayerSession> guard(&s_);
  const bool playing = s_.facets().controls->playbackRunning();
  if (s_.screen().isLive) {
    if (PlayerLiveRecovery* recovery = s_.facets().liveRecovery) {
      // `playing` is the state before the toggle, so true means the user is pausing now. This is
      // recorded, and the recovery timers are stopped, before the engine is asked to pause, so
      // that those timers cannot fire into a deliberate pause.
      recovery->setLivePausedByUser(playing);
      if (playing) recovery->cancelLiveRecoveryTimers();
    }
  }
  // The local shared pointer keeps the player alive across the waits below even if the session
  // lets go of it meanwhile.
  std::shared_ptr<UnifiedPlayer> player = s_.player();
  if (!player || s_.isDisposed()) co_return;
  if (playing) {
    // Paused by the user, a film is not late with its picture.
    s_.facets().events->cancelOpeningDeadline();
    auto pausing = player->pause();
    co_await std::move(pausing);
    if (!guard) co_return;
    // Progress is saved after the pause has completed, and for on-demand playback alone. The
    // saving is not awaited.
    if (!s_.screen().isLive) detach(s_.facets().progress->saveProgress(true), "Player");
  } else {
    auto resuming = player->play();
    co_await std::move(resuming);
  }
}

void PlayerInput::playPausePressed() {
  detach(togglePlayback(), "Player");
  s_.facets().controls->showControlsAndResetTimer();
}

QCoro::Task<void> PlayerInput::restartPlaybackFromBeginning() {
  QPointer<PlayerSession> guard(&s_);
  if (s_.screen().isLive) {
    if (PlayerTimeshift* timeshift = s_.facets().timeshift) {
      detach(timeshift->enterTimeshift(0), "LiveTv");
    }
    co_return;
  }
  auto seeking = s_.facets().seek->seekToPosition(Duration::zero());
  // Playback resumes only after the seek has finished, and it resumes even if the film was paused
  // before. The session is checked again after each wait because closing may have begun during it.
  co_await std::move(seeking);
  if (!guard || s_.isDisposed() || s_.isClosing()) co_return;
  if (std::shared_ptr<UnifiedPlayer> player = s_.player()) {
    auto resuming = player->play();
    co_await std::move(resuming);
    if (!guard || s_.isDisposed() || s_.isClosing()) co_return;
  }
  s_.facets().controls->showControlsAndResetTimer();
}

void PlayerInput::restartPressed() { detach(restartPlaybackFromBeginning(), "Player"); }

void PlayerInput::setVolumeLevel(double level) {
  level = std::clamp(level, 0.0, 1.0);
  // The level runs from 0 to 1 and the engine's volume from 0 to 100, so 0.4 is sent as 40.
  // Without a player the level is dropped, not remembered.
  if (std::shared_ptr<UnifiedPlayer> player = s_.player(); player && !s_.isDisposed()) {
    detach(player->setVolume(level * 100), "Player");
  }
  s_.facets().controls->startHideTimer();
  s_.refresh();
}

double PlayerInput::volumeLevel() const {
  // Without a player the level reads as full. An engine volume above 100 is also shown as 1.
  if (!s_.player()) return 1;
  return std::clamp(s_.player()->volume() / 100, 0.0, 1.0);
}

// ---- Settings and touch hooks ----

void PlayerInput::loadArrowSeekSeconds() {
  if (!s_.services().arrowSeekSeconds) return;
  QPointer<PlayerSession> guard(&s_);
  // The lambda captures nothing and takes its values as parameters, which are copied into the
  // coroutine frame. Captures would live in the temporary lambda object and dangle once the
  // coroutine resumed after this method had returned.
  auto run = [](QPointer<PlayerSession> guard, PlayerInput* self) -> QCoro::Task<void> {
    auto reading = guard->services().arrowSeekSeconds();
    const int seconds = co_await std::move(reading);
    if (!guard || guard->isDisposed()) co_return;
    // A stored value outside these four steps, such as 15, falls back to the default. Until the
    // reading completes, arrow seeks use the step already set.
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
  if (s_.isDisposed() || s_.isClosing() || visible == touchHelpVisible_) return;
  touchHelpVisible_ = visible;
  s_.refresh();
  // The hide timer stops on either change. It starts again only when the help closes over visible
  // controls during running playback; paused or buffering, the controls stay up.
  s_.facets().controls->cancelHideTimer();
  if (!visible && s_.facets().controls->visible() && s_.isPlaying() && !s_.isBuffering()) {
    s_.facets().controls->startHideTimer();
  }
}

void PlayerInput::handleTvRemoteTouch(int kind, bool seekBarFocused) {
  // All conditions must hold at every event. As soon as one fails, for example when a panel opens
  // or focus leaves the seek bar, a gesture in progress is cancelled, not suspended.
  const bool acts = !s_.isDisposed() && !s_.isClosing() && s_.facets().controls->appActive() &&
                    s_.facets().controls->visible() &&
                    s_.facets().controls->openPanelCount() == 0 && seekBarFocused &&
                    s_.facets().controls->playerRouteOnTop();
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

// Dropping a handle cancels its callback, so a click still waiting to count as a tap is forgotten
// as well.
void PlayerInput::cancelTimers() {
  arrowSeekHudTimer_.reset();
  doubleTapTimer_.reset();
  pendingTap_.reset();
  tvOsSeekGesture_.cancel();
}

// ---- Read by views ----

bool PlayerInput::arrowSeekHudShown() const {
  const PlayerChannelOverlays* overlays = s_.facets().channelOverlays;
  // The flag stays set while controls or a channel overlay cover the display, so it reappears if
  // they close before its timer runs out.
  return arrowSeekHudVisible_ && !s_.facets().controls->visible() &&
         !(overlays && (overlays->channelListShown() || overlays->channelRowShown()));
}

double PlayerInput::arrowSeekProgress() const {
  // No null check is needed for a live screen, because the timeshift facet exists for every live
  // screen.
  if (s_.screen().isLive) return s_.facets().timeshift->arrowSeekProgress();
  // The namespace must be spelled out: inside the class, the member of the same name hides the
  // free function.
  return ombrix::arrowSeekProgress(s_.facets().progress->effectivePosition(),
                                   s_.facets().progress->effectiveDuration());
}

QString PlayerInput::arrowSeekTimeText() const {
  if (s_.screen().isLive) return s_.facets().timeshift->timeText();
  return formatPlayerDuration(s_.facets().progress->effectivePosition()) + " / " +
         formatPlayerDuration(s_.facets().progress->effectiveDuration());
}

QString PlayerInput::seekFeedbackText() const {
  return ombrix::seekFeedbackText(doubleTapSession_.offsetSeconds());
}

QString PlayerInput::seekFeedbackLabel() const {
  const int seconds = doubleTapSession_.offsetSeconds();
  const AppLocalizations& l = AppLocalizations::instance();
  // The direction is in the wording, so the backward text gets the amount without its sign: an
  // offset of -20 is passed as 20.
  return seconds > 0 ? l.seekForwardSeconds(seconds) : l.seekBackwardSeconds(std::abs(seconds));
}

}  // namespace ombrix
