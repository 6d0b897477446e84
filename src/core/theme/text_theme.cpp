/*
 * Builds the application's text styles by copying two base styles, one for display and headline
 * text and one for everything else, and overriding size, weight, spacing and line height for each.
 * A finished style turns into a QFont on request.
 */
#include "core/theme/text_theme.h"

namespace ombrix {

namespace {

QFont::Weight _weight(int w) { return static_cast<QFont::Weight>(w); }

TextStyle _style(const TextStyle& base, int size, int weight, double letterSpacing,
                       double lineHeight) {
  TextStyle s = base;
  s.pixelSize = size;
  s.weight = weight;
  s.letterSpacing = letterSpacing;
  s.lineHeight = lineHeight;
  return s;
}

}  // namespace

// Line height and colour have no place in the QFont built here, so whoever draws the text applies
// them separately.
QFont TextStyle::qfont() const {
  QFont f(family);
  f.setPixelSize(pixelSize);
  f.setWeight(_weight(weight));
  f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  return f;
}

// The returned list fills TextStyles by position, so its order must follow the field declarations.
// Titles and body text take the line height `h`, while labels stay at 1.2 whatever the theme.
TextStyles TextTheme::build(bool p, QColor color, double h) {
  TextStyle d;
  d.family = p ? QStringLiteral("BricolageGrotesque") : QStringLiteral("PlusJakartaSans");
  d.weight = 600;
  d.lineHeight = p ? 1.05 : 1.15;
  d.color = color;
  TextStyle b;
  b.family = p ? QStringLiteral("Onest") : QStringLiteral("PlusJakartaSans");
  b.weight = 400;
  b.lineHeight = h;
  b.color = color;
  return {
      _style(d, 64, 700, -2.2, p ? 0.95 : 1.05),
      _style(d, 44, p ? 600 : 700, p ? -1.1 : -1.3, p ? 1.0 : 1.08),
      _style(d, 30, p ? 600 : 700, p ? -0.45 : -0.65, d.lineHeight),
      _style(d, 22, p ? 600 : 700, p ? -0.33 : -0.45, d.lineHeight),
      _style(d, 18, 600, -0.18, d.lineHeight),
      _style(d, 16, 600, -0.1, d.lineHeight),
      _style(b, 18, 600, 0, h),
      _style(b, 16, 500, 0, h),
      _style(b, 15, 500, 0, h),
      _style(b, 18, 400, 0, h),
      _style(b, 16, 400, 0, h),
      _style(b, 13, 400, 0, h),
      _style(b, 16, 600, 0.08, 1.2),
      _style(b, 13, 500, 0.02, 1.2),
      _style(b, 11, 500, 0.04, 1.2),
  };
}

TextStyle TextTheme::displayGlyph(QColor color, int size) {
  TextStyle s;
  s.family = QStringLiteral("PlusJakartaSans");
  s.weight = 600;
  s.pixelSize = size;
  // Spacing grows with the glyph: size 40 gives −2 pixels.
  s.letterSpacing = -0.05 * size;
  s.lineHeight = 1.0;
  s.color = color;
  return s;
}

TextStyle TextTheme::tabular(TextStyle style) {
  style.tabularFigures = true;
  return style;
}

}  // namespace ombrix
