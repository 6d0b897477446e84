#pragma once

#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "base/async/clock.h"
#include "base/time/date_time.h"
#include "core/player/double_tap_seek_session.h"
#include "core/player/player_session.h"
#include "core/player/player_system_controls.h"

namespace ombrix {

// The touch-surface seek of a TV remote; only its cancellation exists here.
struct TvOsSeekGesture {
  std::optional<double> state;
  void cancel() { state.reset(); }
};

// How a key event reaches a handler.
enum class PlayerKeyPhase { down, repeat, up };

// What the user's keys and pointer do on the player screen: the root key
// table, the activation keys of focused controls, clicks, double clicks and
// pointer moves, relative and arrow-key seeks with their display, double-tap
// seeks with their badge, play/pause, restart, the seek bar's drag, and the
// volume slider. Touch gestures and a TV remote's touch surface are not
// built; their hooks (`touchGestureActive`, `cancelTouchGestures`, …) keep
// their defaults.
//
// Thread affinity: the UI thread; owned by its PlayerScreenState (a child).
class PlayerInput : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Part of a player screen")
  Q_PROPERTY(bool arrowSeekHudShown READ arrowSeekHudShown NOTIFY changed)
  Q_PROPERTY(double arrowSeekProgress READ arrowSeekProgress NOTIFY changed)
  Q_PROPERTY(QString arrowSeekTimeText READ arrowSeekTimeText NOTIFY changed)
  // The double-tap badge: the signed seconds of the run (0: none), its text
  // and its spoken label.
  Q_PROPERTY(int seekFeedbackSeconds READ seekFeedbackSeconds NOTIFY changed)
  Q_PROPERTY(QString seekFeedbackText READ seekFeedbackText NOTIFY changed)
  Q_PROPERTY(QString seekFeedbackLabel READ seekFeedbackLabel NOTIFY changed)
  // The volume slider's level (0 … 1): the engine's volume.
  Q_PROPERTY(double volumeLevel READ volumeLevel NOTIFY changed)
  Q_PROPERTY(bool seekDragging READ seekDragging NOTIFY changed)

 public:
  static constexpr Millis kArrowSeekHud{1800};
  static constexpr Millis kDoubleTapSeries{700};
  static constexpr Millis kArrowSeekQuiet{2000};
  static constexpr int kDefaultArrowSeekSeconds = 10;

  explicit PlayerInput(PlayerSession& state);
  ~PlayerInput() override;

  // ---- Keys ----
  // The root key table. Handled keys stop there; the others go on to the
  // views around the player (focus traversal).
  bool handlePlayerKey(int qtKey, PlayerKeyPhase phase);
  Q_INVOKABLE bool handleKeyPress(int qtKey, bool autoRepeat) {
    return handlePlayerKey(qtKey, autoRepeat ? PlayerKeyPhase::repeat : PlayerKeyPhase::down);
  }
  // A focused control's keys: Enter, keypad Enter and Space are its own in
  // every phase (true); a key-down of them runs its action (`activate`).
  static bool handleControlActivation(int qtKey, PlayerKeyPhase phase, bool& activate);
  Q_INVOKABLE bool isActivationKey(int qtKey) const;

  // ---- Pointer ----
  // A click: toggles the controls once it is clear it is not the first of
  // a double click (at once where double clicks do nothing).
  Q_INVOKABLE void pointerTap();
  // A double click at `x` of a player `width` wide.
  Q_INVOKABLE void pointerDoubleTap(double x, double width);
  Q_INVOKABLE void pointerMoved();
  void handleDoubleTapSeek(double x, double width);

  // ---- Seeking and playback ----
  void seekRelative(int seconds, bool showControls = true);
  // Shows the arrow-seek display for 1800 ms from now.
  void showArrowSeekProgress();
  Q_INVOKABLE void seekBackward10() { controlSeek(-10); }
  Q_INVOKABLE void seekForward10() { controlSeek(10); }
  // The seek bar: a drag value, and the drag's end (seeks there).
  Q_INVOKABLE void seekDragTo(double ms);
  Q_INVOKABLE void seekDragEnded();
  void onSeek(double valueMs);
  QCoro::Task<void> togglePlayback();
  Q_INVOKABLE void playPausePressed();
  QCoro::Task<void> restartPlaybackFromBeginning();
  Q_INVOKABLE void restartPressed();
  // The volume slider's new level (0 … 1).
  Q_INVOKABLE void setVolumeLevel(double level);

  // ---- Settings and touch hooks ----
  void loadArrowSeekSeconds();
  int arrowSeekSeconds() const { return arrowSeekSeconds_; }
  void cancelTouchGestures();
  void onTouchHelpVisibilityChanged(bool visible);
  // Event kinds of a TV remote's touch surface: 0 and 1 drive a seek (not
  // built), 2 and 5 clear the gesture, 3 cancels the remote seek.
  void handleTvRemoteTouch(int kind, bool seekBarFocused);
  void cancelTvRemoteSeek();
  // Dispose: no timer of this facet fires any more.
  void cancelTimers();
  bool touchGestureActive() const { return touchGestureActive_; }
  bool touchHelpVisible() const { return touchHelpVisible_; }
  int touchGestureGeneration() const { return touchGestureGeneration_; }

  // ---- Read by views and tests ----
  bool arrowSeekHudShown() const;
  double arrowSeekProgress() const;
  QString arrowSeekTimeText() const;
  int seekFeedbackSeconds() const { return doubleTapSession_.offsetSeconds(); }
  QString seekFeedbackText() const;
  QString seekFeedbackLabel() const;
  double volumeLevel() const;
  bool seekDragging() const { return seekDragMs_.has_value(); }
  const std::optional<double>& seekDragMs() const { return seekDragMs_; }
  const DateTime& arrowSeekQuietUntil() const { return arrowSeekQuietUntil_; }
  bool tapPending() const { return pendingTap_ != nullptr; }

 signals:
  void changed();

 private:
  void controlSeek(int seconds);
  // A live seek by `seconds` within the programme (timeshift).
  void timeshiftSeekRelative(int seconds, bool arrowSeekDisplay);
  bool mounted() const;

  PlayerSession& s_;
  int arrowSeekSeconds_ = kDefaultArrowSeekSeconds;
  DateTime arrowSeekQuietUntil_;
  bool arrowSeekHudVisible_ = false;
  std::unique_ptr<ClockTimer> arrowSeekHudTimer_;
  DoubleTapSeekSession doubleTapSession_;
  std::unique_ptr<ClockTimer> doubleTapTimer_;
  std::unique_ptr<ClockTimer> pendingTap_;
  std::optional<double> seekDragMs_;
  bool touchGestureActive_ = false;
  bool touchHelpVisible_ = false;
  int touchGestureGeneration_ = 0;
  bool tvRemoteSeekActive_ = false;
  TvOsSeekGesture tvOsSeekGesture_;
  PlayerLevelHaptics volumeHaptics_;
  PlayerLevelHaptics brightnessHaptics_;
};

}  // namespace ombrix
