/*
 * Holds the arithmetic and text rules behind the player's view: time and volume labels, layout
 * thresholds, picture scaling, seek positions, subtitle placement and icons. The free functions
 * keep no state and work only from their arguments. Some results are the input of another rule:
 * seek progress places the dot, and the subtitle lift becomes an engine position. PlayerViewRules
 * wraps a few of them for callers that pass plain numbers. Sizes or durations that are not known
 * yet give a neutral result instead of a division by zero.
 */
#include "core/player/player_view_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "runtime/theme/bundled_fonts.h"
#include "runtime/theme/lucide_icons.h"

namespace ombrix {

namespace {

// Pads to at least two digits, so 5 gives "05", while 100 keeps its three.
QString playerTwoDigits(int64_t value) {
  return QStringLiteral("%1").arg(value, 2, 10, QChar('0'));
}

}  // namespace

// Fractions of a second are dropped, not rounded. 3725.9 s counts as 3725: 1 hour, 62 - 60 = 2
// minutes and 3725 - 3720 = 5 seconds, giving "1:02:05". Under an hour the hour part is left out,
// so 65 s gives "01:05".
QString formatPlayerDuration(Duration duration) {
  const int64_t totalSeconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
  const int64_t hours = totalSeconds / 3600;
  const int64_t minutes = totalSeconds / 60 - 60 * hours;
  const int64_t seconds = totalSeconds - 60 * (totalSeconds / 60);
  if (hours <= 0) return playerTwoDigits(minutes) + ":" + playerTwoDigits(seconds);
  return QString::number(hours) + ":" + playerTwoDigits(minutes) + ":" + playerTwoDigits(seconds);
}

std::string episodeTitleLine(const std::optional<std::string>& episodeId,
                             std::optional<int64_t> season, std::optional<int64_t> number,
                             const std::string& title) {
  // The episode id only decides whether there is a prefix; its value is not shown. Season 1,
  // number 5 and " Pilot " give "S01E05 - Pilot", and a blank title gives "S01E05". With any of
  // the three missing the title returns untrimmed.
  if (!episodeId || !season || !number) return title;
  std::string line =
      "S" + playerTwoDigits(*season).toStdString() + "E" + playerTwoDigits(*number).toStdString();
  const QString trimmed = QString::fromStdString(title).trimmed();
  if (!trimmed.isEmpty()) line += " - " + trimmed.toStdString();
  return line;
}

// Both limits are exclusive: 875 by 375 is not compact yet.
bool playerCenterCompact(double width, double height) { return width < 875 || height < 375; }

bool playerBottomCompact(double width, double height, double textScale) {
  // With a little slack: 12 × 1.3 is 15.600000000000001 in binary.
  return playerCenterCompact(width, height) || 12 * textScale > 15.6 + 1e-9;
}

// The factors are relative to the picture already fitted into the view, whose scale is h. For a
// 1920x800 video in a 1920x1080 view, f is 1, g is 1.35 and h is 1, so fill gives 1.35 and
// fixedWidth gives 1.
VideoScaleFactors videoScaleFactors(VideoScaleMode mode, double width, double height,
                                    double videoWidth, double videoHeight) {
  // Written as !(x > 0) so that NaN is rejected too; x <= 0 would let it through.
  if (!(videoWidth > 0) || !(videoHeight > 0) || !std::isfinite(width) || !std::isfinite(height) ||
      !(width > 0) || !(height > 0)) {
    return {};
  }
  const double f = width / videoWidth;
  const double g = height / videoHeight;
  const double h = std::min(f, g);
  auto uniform = [](double factor) { return VideoScaleFactors{factor, factor}; };
  switch (mode) {
    case VideoScaleMode::fit:
      return {};
    case VideoScaleMode::fill:
      return uniform(std::max(f, g) / h);
    case VideoScaleMode::zoom:
      return uniform(std::max(f, g) / h * 1.33);
    case VideoScaleMode::fixedHeight:
      return uniform(g / h);
    case VideoScaleMode::fixedWidth:
      return uniform(f / h);
    case VideoScaleMode::force4x3: {
      // The largest 4:3 box that fits the view. A 1920x1080 video in a view of the same size gets
      // a 1440x1080 box, so the factors are 0.75 across and 1 down.
      const double boxWidth = std::min(width, height * 4 / 3);
      return {boxWidth / (videoWidth * h), (boxWidth * 3 / 4) / (videoHeight * h)};
    }
  }
  // Reached when the mode is no named enum value, which the int cast in videoScale makes possible.
  return {};
}

// Leaves 32 free until the cap applies: 400 gives 368, 720 gives 560, and a height below 32 gives
// 0.
double playerPanelHeight(double screenHeight) { return std::clamp(screenHeight - 32, 0.0, 560.0); }

PlayerErrorViewMetrics playerErrorViewMetrics(double width) {
  if (width < 600) return {24, 48};
  return {48, 56};
}

double volumeLevelAt(double y, double height) {
  if (!(height > 0)) return 0;
  // y counts down from the top: at height 200, y = 50 gives 0.75. A drag past either end stays at
  // 0 or 1.
  return std::clamp(1 - y / height, 0.0, 1.0);
}

QString volumeLevelLabel(double level) {
  return QString::number(static_cast<int64_t>(std::lround(level * 100))) + "%";
}

// The exact comparison works for volumeLevelAt, which returns exactly 0 at the bottom edge and
// below.
bool volumeLevelMuted(double level) { return level == 0; }

double arrowSeekProgress(Duration position, Duration duration) {
  const double durationMs = std::chrono::duration<double, std::milli>(duration).count();
  if (durationMs < 1) return 0;
  const double positionMs = std::chrono::duration<double, std::milli>(position).count();
  return std::clamp(positionMs / durationMs, 0.0, 1.0);
}

double arrowSeekDotX(double progress, double trackWidth) {
  // On a track of 200, progress 0.5 gives 95 and progress 1 stops at 190. The inner max keeps the
  // upper bound from dropping below 0 on a track shorter than 10, since std::clamp is undefined
  // with crossed bounds.
  return std::clamp(progress * trackWidth - 5, 0.0, std::max(0.0, trackWidth - 10));
}

QString seekFeedbackText(int seconds) {
  // The sign is written separately, so abs keeps a negative number from adding a second minus.
  return QString(seconds > 0 ? "+" : "-") + QString::number(std::abs(seconds)) + " s";
}

SeekBarRange seekBarRange(Duration position, Duration duration) {
  const double durationMs =
      static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
  // An unknown duration still gets a range of length 1, so the bar's range is not empty.
  if (durationMs < 1) return {1, 0};
  const double positionMs =
      static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(position).count());
  // A position past the end is held there: 65 s of 60 s gives 60000 of 60000.
  return {durationMs, std::clamp(positionMs, 0.0, durationMs)};
}

double subtitleLift(bool controlsShown, double bottomBarExtent) {
  return controlsShown ? std::max(0.0, bottomBarExtent) : 0.0;
}

int subtitleEnginePosition(double lift, double height) {
  if (lift <= 0 || height <= 0) return 100;
  // 100 is the unlifted position, and the lift is subtracted as a percentage of the height. A lift
  // of 108 in 1080 gives 90.
  return static_cast<int>(std::lround(std::clamp(100.0 - 100.0 * lift / height, 0.0, 100.0)));
}

QString PlayerViewRules::tabularFamily() const { return fonts::textTabular; }

QString PlayerViewRules::formatDuration(double ms) const {
  // The argument order matters: std::max returns its first argument when the second is NaN, so NaN
  // formats as zero, like a negative time.
  return formatPlayerDuration(std::chrono::duration_cast<Duration>(
      std::chrono::duration<double, std::milli>(std::max(0.0, ms))));
}

QPointF PlayerViewRules::videoScale(int mode, double width, double height, double videoWidth,
                                    double videoHeight) const {
  const VideoScaleFactors factors =
      videoScaleFactors(static_cast<VideoScaleMode>(mode), width, height, videoWidth, videoHeight);
  return {factors.horizontal, factors.vertical};
}

// The getters are named by role and the icon is chosen here, so an icon can change without
// touching the callers.
QString PlayerGlyphs::rewind10() const { return lucide::glyph(lucide::rotateCcw); }
QString PlayerGlyphs::forward10() const { return lucide::glyph(lucide::rotateCw); }
QString PlayerGlyphs::nextEpisode() const { return lucide::glyph(lucide::skipForward); }
QString PlayerGlyphs::backToLive() const { return lucide::glyph(lucide::radio); }
QString PlayerGlyphs::settings() const { return lucide::glyph(lucide::settings); }
QString PlayerGlyphs::subtitles() const { return lucide::glyph(lucide::captions); }
QString PlayerGlyphs::channels() const { return lucide::glyph(lucide::tv); }
QString PlayerGlyphs::format() const { return lucide::glyph(lucide::proportions); }
QString PlayerGlyphs::enterFullscreen() const { return lucide::glyph(lucide::expand); }
QString PlayerGlyphs::exitFullscreen() const { return lucide::glyph(lucide::shrink); }
QString PlayerGlyphs::volume() const { return lucide::glyph(lucide::volume2); }
QString PlayerGlyphs::volumeMuted() const { return lucide::glyph(lucide::volumeX); }
QString PlayerGlyphs::seekForward() const { return lucide::glyph(lucide::fastForward); }
QString PlayerGlyphs::seekBackward() const { return lucide::glyph(lucide::rewind); }
QString PlayerGlyphs::alert() const { return lucide::glyph(lucide::circleAlert); }
QString PlayerGlyphs::retry() const { return lucide::glyph(lucide::refreshCw); }
QString PlayerGlyphs::back() const { return lucide::glyph(lucide::arrowLeft); }
QString PlayerGlyphs::close() const { return lucide::glyph(lucide::x); }
QString PlayerGlyphs::chevron() const { return lucide::glyph(lucide::chevronRight); }
QString PlayerGlyphs::check() const { return lucide::glyph(lucide::check); }
QString PlayerGlyphs::play() const { return lucide::glyph(lucide::play); }
QString PlayerGlyphs::pause() const { return lucide::glyph(lucide::pause); }
QString PlayerGlyphs::sleepTimer() const { return lucide::glyph(lucide::moon); }
QString PlayerGlyphs::timer() const { return lucide::glyph(lucide::timer); }
QString PlayerGlyphs::timerOff() const { return lucide::glyph(lucide::timerOff); }
QString PlayerGlyphs::endOfContent() const { return lucide::glyph(lucide::flag); }
QString PlayerGlyphs::account() const { return lucide::glyph(lucide::user); }
QString PlayerGlyphs::anonymous() const { return lucide::glyph(lucide::userX); }
QString PlayerGlyphs::download() const { return lucide::glyph(lucide::download); }
QString PlayerGlyphs::forcedSubtitle() const { return lucide::glyph(lucide::captionsOff); }
QString PlayerGlyphs::palette() const { return lucide::glyph(lucide::slidersHorizontal); }

}  // namespace ombrix
