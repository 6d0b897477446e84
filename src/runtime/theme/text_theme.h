#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>

namespace ombrix {

// Gives `font` a size of `pixels` logical pixels, fraction kept. A font
// takes a fractional size only in points, so the size is set as the point
// size that renders at it: read it back as `pointSizeF` (QML:
// `font.pointSize`), never as the pixel size.
void setFontPixelSize(QFont& font, double pixels);
// The point size that renders at `pixels` logical pixels.
double pointSizeForPixels(double pixels);

// One text style. QML: `font: Theme.bodyMedium.font`,
// `lineHeight: Theme.bodyMedium.lineHeight` (a multiple of the font size),
// `color: Theme.bodyMedium.color`; a view that takes only the size of a
// style writes `font.pointSize: Theme.bodyMedium.font.pointSize`.
struct TextStyle {
  Q_GADGET
  QML_VALUE_TYPE(ombrixTextStyle)
  Q_PROPERTY(QFont font READ qfont CONSTANT)
  Q_PROPERTY(QColor color READ qcolor CONSTANT)
  Q_PROPERTY(qreal lineHeight MEMBER lineHeight CONSTANT)

 public:
  QString family;
  double pixelSize = 14;     // logical pixels, fractions kept
  int weight = 400;          // 100…900
  double letterSpacing = 0;  // logical pixels
  double lineHeight = 1.0;   // multiple of the size
  QColor color;
  bool tabularFigures = false;

  // The font: the family's tabular companion when `tabularFigures` is set.
  QFont qfont() const;
  QColor qcolor() const { return color; }

  // The same style at `factor` times the size (at least 1 pixel), fraction
  // kept: 14 at 1.25 is 17.5.
  TextStyle scaled(double factor) const;
  // Between this style (t = 0) and `other` (t = 1): the colour, size, letter
  // spacing and line height linear in t, weight to the nearest hundred, the
  // family and figures switching at t = 0.5.
  TextStyle lerp(const TextStyle& other, double t) const;

  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// The fifteen styles of the application.
struct TextStyles {
  TextStyle displayLarge, displayMedium, displaySmall;
  TextStyle headlineLarge, headlineMedium, headlineSmall;
  TextStyle titleLarge, titleMedium, titleSmall;
  TextStyle bodyLarge, bodyMedium, bodySmall;
  TextStyle labelLarge, labelMedium, labelSmall;

  TextStyles scaled(double factor) const;
  TextStyles lerp(const TextStyles& other, double t) const;
};

struct TextTheme {
  // The player's variant uses "BricolageGrotesque" for display styles and
  // "Onest" for the rest; the application uses "PlusJakartaSans" for both.
  static TextStyles build(bool preservePlayback, QColor color, double bodyHeight);
  // A large glyph: weight 600, letter spacing −0.05 × size, line height 1.
  static TextStyle displayGlyph(QColor color, int size);
  // The same style with tabular figures (every digit one width).
  static TextStyle tabular(TextStyle style);
  // Starts loading the player's two families ("BricolageGrotesque" at 600
  // and "Onest") before the player needs them; only the first call of the
  // process does anything. UI thread only.
  static void preparePlaybackFonts();
  // How many families `preparePlaybackFonts` has requested in this process.
  static int playbackFontRequests();
};

}  // namespace ombrix
