#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointF>
#include <QString>

#include "base/time/date_time.h"
#include "core/player/player_enums.h"

class QQmlEngine;
class QJSEngine;

namespace ombrix {

// The measures and texts of the player's views, as plain functions so that
// tests check them without a scene. Views reach them through
// `PlayerViewRules` (a QML singleton); the player's facets call them directly.

// The clock text of a duration: "m:ss" below an hour ("59:59"), else
// "h:mm:ss" with unpadded hours ("1:02:03", "10:00:00").
QString formatPlayerDuration(Duration duration);

// The title line of on-demand content: "S01E05 - Pilot" when an episode id,
// season and number are all there (the " - title" part only for a title that
// is not blank once trimmed), otherwise the title itself.
std::string episodeTitleLine(const std::optional<std::string>& episodeId,
                             std::optional<int64_t> season, std::optional<int64_t> number,
                             const std::string& title);

// The centre controls are compact below 875 × 375; the bottom bar also when
// the text scale is above 1.3 (12 px text drawn larger than 15.6 px).
bool playerCenterCompact(double width, double height);
bool playerBottomCompact(double width, double height, double textScale);

// How the video view is scaled about its centre in a W × H area for a
// video of vw × vh pixels (the surface itself draws the picture fitted
// inside). Both factors are 1 while the video size is unknown (0).
struct VideoScaleFactors {
  double horizontal = 1;
  double vertical = 1;
  bool operator==(const VideoScaleFactors&) const = default;
};
VideoScaleFactors videoScaleFactors(VideoScaleMode mode, double width, double height,
                                    double videoWidth, double videoHeight);

// The side panel's height on a screen `screenHeight` high: 32 px less,
// clamped to 0 … 560.
double playerPanelHeight(double screenHeight);

// The terminal error view's side margins and symbol size for the width it
// has: 24 and 48 below 600 px, else 48 and 56.
struct PlayerErrorViewMetrics {
  double sideMargin = 48;
  double symbolSize = 56;
};
PlayerErrorViewMetrics playerErrorViewMetrics(double width);

// The volume slider: a pointer at `y` in a slider `height` high gives the
// level there (the top full, the bottom empty, clamped to 0 … 1); its label
// is the level in whole percent ("1%" for 0.005, "0%" for 0.004); only a
// level of exactly 0 shows the crossed-out speaker.
double volumeLevelAt(double y, double height);
QString volumeLevelLabel(double level);
bool volumeLevelMuted(double level);

// The arrow-seek display's progress (0 … 1; 0 while the duration is under
// 1 ms) and the left edge of its 10 px dot on a track `trackWidth` wide.
double arrowSeekProgress(Duration position, Duration duration);
double arrowSeekDotX(double progress, double trackWidth);

// The double-tap badge's text: "+20 s", "-30 s".
QString seekFeedbackText(int seconds);

// The seek bar's range in milliseconds: 0 … duration, or 0 … 1 with the
// value at 0 while the duration is under 1 ms; the value clamped into it.
struct SeekBarRange {
  double maximum = 1;
  double value = 0;
};
SeekBarRange seekBarRange(Duration position, Duration duration);

// The subtitle line clears the bottom bar while the controls show: it is
// lifted by the bar's extent (its reach above the bottom edge, in px);
// hidden controls lift nothing.
double subtitleLift(bool controlsShown, double bottomBarExtent);
// The engine's own subtitle position for that lift in a player `height`
// high: the percentage of the height where its subtitles stand, 100 (their
// usual place) while nothing is lifted or the height is unknown, never
// below 0.
int subtitleEnginePosition(double lift, double height);

// The rules for QML (`PlayerViewRules.formatDuration(ms)` …).
class PlayerViewRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // The text family with tabular figures (clock texts keep their width).
  Q_PROPERTY(QString tabularFamily READ tabularFamily CONSTANT)

 public:
  using QObject::QObject;
  static PlayerViewRules* create(QQmlEngine*, QJSEngine*) { return new PlayerViewRules(); }

  QString tabularFamily() const;
  Q_INVOKABLE QString formatDuration(double ms) const;
  Q_INVOKABLE bool centerCompact(double width, double height) const {
    return playerCenterCompact(width, height);
  }
  Q_INVOKABLE bool bottomCompact(double width, double height, double textScale) const {
    return playerBottomCompact(width, height, textScale);
  }
  // x: the horizontal factor, y: the vertical one; `mode` a
  // PlayerControls.ScaleMode.
  Q_INVOKABLE QPointF videoScale(int mode, double width, double height, double videoWidth,
                                 double videoHeight) const;
  Q_INVOKABLE double panelHeight(double screenHeight) const {
    return playerPanelHeight(screenHeight);
  }
  Q_INVOKABLE double errorSideMargin(double width) const {
    return playerErrorViewMetrics(width).sideMargin;
  }
  Q_INVOKABLE double errorSymbolSize(double width) const {
    return playerErrorViewMetrics(width).symbolSize;
  }
  Q_INVOKABLE double volumeLevelAt(double y, double height) const {
    return ombrix::volumeLevelAt(y, height);
  }
  Q_INVOKABLE QString volumeLabel(double level) const { return volumeLevelLabel(level); }
  Q_INVOKABLE bool volumeMuted(double level) const { return volumeLevelMuted(level); }
  Q_INVOKABLE double arrowSeekDotX(double progress, double trackWidth) const {
    return ombrix::arrowSeekDotX(progress, trackWidth);
  }
  Q_INVOKABLE QString seekFeedbackText(int seconds) const {
    return ombrix::seekFeedbackText(seconds);
  }
};

// The glyphs of the player's controls (QML: `PlayerGlyphs.rewind10` …).
class PlayerGlyphs : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString rewind10 READ rewind10 CONSTANT)
  Q_PROPERTY(QString forward10 READ forward10 CONSTANT)
  Q_PROPERTY(QString restart READ rewind10 CONSTANT)
  Q_PROPERTY(QString nextEpisode READ nextEpisode CONSTANT)
  Q_PROPERTY(QString backToLive READ backToLive CONSTANT)
  Q_PROPERTY(QString settings READ settings CONSTANT)
  Q_PROPERTY(QString subtitles READ subtitles CONSTANT)
  Q_PROPERTY(QString channels READ channels CONSTANT)
  Q_PROPERTY(QString format READ format CONSTANT)
  Q_PROPERTY(QString enterFullscreen READ enterFullscreen CONSTANT)
  Q_PROPERTY(QString exitFullscreen READ exitFullscreen CONSTANT)
  Q_PROPERTY(QString volume READ volume CONSTANT)
  Q_PROPERTY(QString volumeMuted READ volumeMuted CONSTANT)
  Q_PROPERTY(QString seekForward READ seekForward CONSTANT)
  Q_PROPERTY(QString seekBackward READ seekBackward CONSTANT)
  Q_PROPERTY(QString alert READ alert CONSTANT)
  Q_PROPERTY(QString retry READ retry CONSTANT)
  Q_PROPERTY(QString back READ back CONSTANT)
  Q_PROPERTY(QString close READ close CONSTANT)
  Q_PROPERTY(QString chevron READ chevron CONSTANT)
  Q_PROPERTY(QString check READ check CONSTANT)
  Q_PROPERTY(QString play READ play CONSTANT)
  Q_PROPERTY(QString pause READ pause CONSTANT)
  Q_PROPERTY(QString sleepTimer READ sleepTimer CONSTANT)
  Q_PROPERTY(QString timer READ timer CONSTANT)
  Q_PROPERTY(QString timerOff READ timerOff CONSTANT)
  Q_PROPERTY(QString endOfContent READ endOfContent CONSTANT)
  Q_PROPERTY(QString account READ account CONSTANT)
  Q_PROPERTY(QString anonymous READ anonymous CONSTANT)
  Q_PROPERTY(QString download READ download CONSTANT)
  Q_PROPERTY(QString forcedSubtitle READ forcedSubtitle CONSTANT)
  Q_PROPERTY(QString palette READ palette CONSTANT)

 public:
  using QObject::QObject;
  static PlayerGlyphs* create(QQmlEngine*, QJSEngine*) { return new PlayerGlyphs(); }

  QString rewind10() const;
  QString forward10() const;
  QString nextEpisode() const;
  QString backToLive() const;
  QString settings() const;
  QString subtitles() const;
  QString channels() const;
  QString format() const;
  QString enterFullscreen() const;
  QString exitFullscreen() const;
  QString volume() const;
  QString volumeMuted() const;
  QString seekForward() const;
  QString seekBackward() const;
  QString alert() const;
  QString retry() const;
  QString back() const;
  QString close() const;
  QString chevron() const;
  QString check() const;
  QString play() const;
  QString pause() const;
  QString sleepTimer() const;
  QString timer() const;
  QString timerOff() const;
  QString endOfContent() const;
  QString account() const;
  QString anonymous() const;
  QString download() const;
  QString forcedSubtitle() const;
  QString palette() const;
};

}  // namespace ombrix
