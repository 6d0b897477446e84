#pragma once

#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include "base/async/clock.h"
#include "core/player/player_enums.h"
#include "core/player/player_session.h"
#include "runtime/platform/window_fullscreen.h"

class QWindow;

namespace ombrix {

class PlatformSettings;
class UnifiedPlayer;

// The player's controls layer and the state that decides when it shows: the
// top bar (title chip, live badge, format and full-screen buttons), the
// centre controls, the bottom bar (seek bar, time, pills), the 4 s auto-hide
// timer, the 3 s pointer timer, the count of open panels, the scale mode and
// native full screen of the window.
//
// Layers. The player view stacks its layers bottom to top in the order of
// `PlayerLayer` (below); each layer reads here (or on its own facet) when it
// shows. A facet that adds a layer takes the slot its enum value names, adds
// its view to PlayerView.qml with `z: PlayerLayer.<Name>` and exposes its
// visibility rule as a property of its own facet object.
//
// Pills and buttons. Whether a centre button or bottom pill shows is one
// property each (`showSeekButtons`, `showRestartPill`, …), asked of the
// facets that own what they show (timeshift, next episode, channel list);
// a facet the content does not have shows nothing.
//
// Thread affinity: the UI thread; owned by its PlayerScreenState (a child).
class PlayerControls : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Part of a player screen")
  // _controlsVisible, and whether the layer is drawn (not while the touch
  // help, the channel list or the swipe row shows).
  Q_PROPERTY(bool visible READ visible NOTIFY changed)
  Q_PROPERTY(bool layerShown READ layerShown NOTIFY changed)
  Q_PROPERTY(bool cursorVisible READ cursorVisible NOTIFY changed)
  Q_PROPERTY(int openPanelCount READ openPanelCount NOTIFY changed)
  Q_PROPERTY(bool hideTimerRunning READ hideTimerRunning NOTIFY changed)
  Q_PROPERTY(bool fullscreen READ fullscreen NOTIFY changed)
  Q_PROPERTY(ScaleMode scaleMode READ scaleModeValue NOTIFY changed)
  Q_PROPERTY(QString formatTooltip READ formatTooltip NOTIFY changed)
  Q_PROPERTY(QString fullscreenTooltip READ fullscreenTooltip NOTIFY changed)
  Q_PROPERTY(QString title READ effectiveTitle NOTIFY changed)
  Q_PROPERTY(QString mediaInfoLine READ mediaInfoLine NOTIFY changed)
  Q_PROPERTY(bool isLive READ isLive CONSTANT)
  Q_PROPERTY(bool hasLiveList READ hasLiveList CONSTANT)
  Q_PROPERTY(QString playPauseLabel READ playPauseLabel NOTIFY changed)
  // Playback runs as the user left it: playing, or a live stream being
  // brought back (the play/pause control shows pause).
  Q_PROPERTY(bool playbackRunning READ playbackRunning NOTIFY changed)
  Q_PROPERTY(bool showSeekButtons READ showSeekButtons NOTIFY changed)
  Q_PROPERTY(bool showSeekBar READ showSeekBar NOTIFY changed)
  Q_PROPERTY(bool showTimeText READ showTimeText NOTIFY changed)
  Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
  Q_PROPERTY(bool showRestartPill READ showRestartPill NOTIFY changed)
  Q_PROPERTY(bool showNextEpisodePill READ showNextEpisodePill NOTIFY changed)
  Q_PROPERTY(bool showBackToLivePill READ showBackToLivePill NOTIFY changed)
  Q_PROPERTY(bool showChannelsPill READ showChannelsPill NOTIFY changed)
  // The seek bar in milliseconds (the drag value while dragging).
  Q_PROPERTY(double seekBarMaximum READ seekBarMaximum NOTIFY changed)
  Q_PROPERTY(double seekBarValue READ seekBarValue NOTIFY changed)
  Q_PROPERTY(QString seekBarLabel READ seekBarLabel NOTIFY changed)
  // The volume slider (mounted always, shown with the controls).
  Q_PROPERTY(bool volumeSliderShown READ volumeSliderShown NOTIFY changed)
  // The window the player's full screen applies to (bound by the view).
  Q_PROPERTY(QWindow* window READ window WRITE setWindow NOTIFY changed)
  Q_PROPERTY(bool reducedMotion READ reducedMotion NOTIFY changed)
  // The view's measures the subtitle line follows: the bottom bar's extent
  // above the player's bottom edge and the player's height.
  Q_PROPERTY(double bottomBarExtent READ bottomBarExtent WRITE setBottomBarExtent NOTIFY changed)
  Q_PROPERTY(double playerHeight READ playerHeight WRITE setPlayerHeight NOTIFY changed)
  // How far the subtitle line is lifted (px) to clear the bottom bar.
  Q_PROPERTY(double subtitleLift READ subtitleLift NOTIFY changed)

 public:
  static constexpr Millis kHideDelay{4000};
  static constexpr Millis kCursorDelay{3000};
  static constexpr Millis kScaleMessageDuration{1000};

  // The layer slots of the player view, bottom to top (QML: PlayerLayer.Video …).
  enum Layer {
    Video = 10,
    StartupLogo = 20,
    PauseInformation = 30,
    Buffering = 40,
    LiveSwitchShade = 50,
    NextEpisodePopup = 60,
    Controls = 70,
    ArrowSeek = 80,
    SkipSegment = 90,
    VolumeSlider = 100,
    ChannelList = 110,
    SwipeChannelRow = 120,
    NumberPad = 130,
    Statistics = 140,
    SeekFeedback = 150,
    TerminalError = 160,
    PanelShade = 170,
    Panel = 180,
    SubtitleSheet = 190,
  };
  Q_ENUM(Layer)

  // The QML face of VideoScaleMode (same order).
  enum class ScaleMode { Fit, Fill, Zoom, FixedHeight, FixedWidth, Force4x3 };
  Q_ENUM(ScaleMode)

  explicit PlayerControls(PlayerSession& state);
  ~PlayerControls() override;

  bool visible() const { return visible_; }
  // Shown or hidden without a redraw or a timer (the caller redraws).
  void setVisible(bool visible) { visible_ = visible; }
  bool layerShown() const;
  bool cursorVisible() const { return cursorVisible_; }
  int openPanelCount() const { return openPanelCount_; }
  bool hideTimerRunning() const { return hideTimer_ != nullptr; }
  bool fullscreen() const { return fullscreen_; }
  VideoScaleMode scaleMode() const { return scaleMode_; }
  ScaleMode scaleModeValue() const { return static_cast<ScaleMode>(scaleMode_); }
  QString scaleModeLabel(VideoScaleMode mode) const;
  QString formatTooltip() const;
  QString fullscreenTooltip() const;
  QString effectiveTitle() const;
  QString mediaInfoLine() const;
  bool isLive() const;
  bool hasLiveList() const;
  QString playPauseLabel() const;
  bool playbackRunning() const;
  bool showSeekButtons() const;
  bool showSeekBar() const { return !isLive(); }
  bool showTimeText() const;
  QString timeText() const;
  bool showRestartPill() const;
  bool showNextEpisodePill() const;
  bool showBackToLivePill() const;
  bool showChannelsPill() const { return hasLiveList(); }
  double seekBarMaximum() const;
  double seekBarValue() const;
  QString seekBarLabel() const;
  bool volumeSliderShown() const;
  QWindow* window() const;
  void setWindow(QWindow* window);
  bool reducedMotion() const;
  bool accessibleNavigation() const { return accessibleNavigation_; }
  // The application is resumed or inactive (not paused, hidden or detached).
  bool appActive() const { return appActive_; }
  void setAppActive(bool active) { appActive_ = active; }

  // ---- The subtitle line over the bottom bar ----
  double bottomBarExtent() const { return bottomBarExtent_; }
  void setBottomBarExtent(double extent);
  double playerHeight() const { return playerHeight_; }
  void setPlayerHeight(double height);
  // Lifted while the controls layer shows over the full player.
  double subtitleLift() const;
  // Gives the engine the subtitle position of the current lift when it
  // differs from what the engine has (run on every change of the controls).
  void applySubtitlePosition();

  // ---- Visibility and timers ----
  // Flips the controls; shown: the hide timer (playing, not buffering) and
  // the pointer; hidden: the pointer goes too.
  Q_INVOKABLE void toggleControls();
  Q_INVOKABLE void showControlsAndResetTimer();
  // A new 4 s hide timer, unless accessible navigation is on, the
  // application is not active, a touch gesture runs, the touch help shows or
  // a panel is open.
  void startHideTimer();
  void cancelHideTimer() { hideTimer_.reset(); }
  void showCursor();
  void hideCursor();
  // The controls hidden without the timer (Back, an opened channel list).
  void hideControls();
  // Shown without touching the timer (buffering of a film).
  void showControlsQuietly();
  // Dispose: no timer of this facet fires any more.
  void cancelTimers();

  // ---- Panels ----
  void beginPlayerPanel();
  void endPlayerPanel();
  // The options panel; completes when it has closed.
  QCoro::Task<void> showPlayerOptions();
  Q_INVOKABLE void openPlayerOptions();

  // ---- Scale mode and full screen ----
  Q_INVOKABLE void cycleVideoScaleMode();
  void setVideoScaleMode(VideoScaleMode mode, bool fromGesture = false);
  QCoro::Task<void> toggleFullscreen();
  Q_INVOKABLE void requestToggleFullscreen();
  // Leaves full screen when it is on (leaving the player); never fails.
  QCoro::Task<void> leaveFullscreen();

  // ---- The title chip (pointer only): minimise or exit ----
  Q_INVOKABLE void leavePlayer();

  // The player route shows the player (not minimised, not gone).
  bool playerRouteOnTop() const;

 signals:
  void changed();

 private:
  void onPlatformSettingsChanged();
  // The live list's guide is read again (the controls appear).
  void refreshOverlayGuide();
  bool timeshiftCapable() const;
  bool timeshiftActive() const;
  QCoro::Task<void> requestFullscreen(bool enter);
  bool mounted() const;

  PlayerSession& s_;
  PlatformSettings* platformSettings_;
  bool visible_ = false;
  bool fullscreen_ = false;
  bool appActive_ = true;
  std::unique_ptr<ClockTimer> hideTimer_;
  std::unique_ptr<ClockTimer> cursorTimer_;
  bool cursorVisible_ = true;
  int openPanelCount_ = 0;
  VideoScaleMode scaleMode_ = VideoScaleMode::fit;
  bool accessibleNavigation_ = false;
  WindowFullscreen windowFullscreen_;
  double bottomBarExtent_ = 0;
  double playerHeight_ = 0;
  // The engine that has `enginePosition_` as its subtitle position.
  std::weak_ptr<UnifiedPlayer> positionedEngine_;
  int enginePosition_ = 100;
};

}  // namespace ombrix
