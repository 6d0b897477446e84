/*
 * Builds the set of text styles for the app, scales and blends them, and turns single styles into
 * QFont objects. Sizes and letter spacing are in pixels, and line height is a multiplier kept
 * beside the font. A separate step loads the playback fonts ahead of use and counts its requests.
 */
#include "core/theme/ombrix_text_theme.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QRawFont>
#include <algorithm>
#include <cmath>

#include "core/theme/bundled_fonts.h"
#include "core/theme/ombrix_theme_tokens.h"

namespace ombrix {

namespace {

QFont::Weight _weight(int w) { return static_cast<QFont::Weight>(w); }

// Takes family, colour and the tabular flag from base; the arguments replace everything else,
// including the weight set on base.
OmbrixTextStyle _style(const OmbrixTextStyle& base, int size, int weight, double letterSpacing,
                       double lineHeight) {
  OmbrixTextStyle s = base;
  s.pixelSize = size;
  s.weight = weight;
  s.letterSpacing = letterSpacing;
  s.lineHeight = lineHeight;
  return s;
}

int playbackRequests = 0;

QColor _lerpColor(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgba(lerpArgb(a.rgba(), b.rgba(), t));
}

// Rebuilds the set by position, so this order must match the field order of OmbrixTextStyles. A
// swapped pair would still compile and silently exchange two styles.
template <typename F>
OmbrixTextStyles _each(const OmbrixTextStyles& a, F&& f) {
  return {f(a.displayLarge),  f(a.displayMedium), f(a.displaySmall), f(a.headlineLarge),
          f(a.headlineMedium), f(a.headlineSmall), f(a.titleLarge),   f(a.titleMedium),
          f(a.titleSmall),     f(a.bodyLarge),     f(a.bodyMedium),   f(a.bodySmall),
          f(a.labelLarge),     f(a.labelMedium),   f(a.labelSmall)};
}

}  // namespace

// Carries neither colour nor line height, since QFont has no place for them; whoever draws the
// text must apply both.
QFont OmbrixTextStyle::qfont() const {
  QFont f(tabularFigures ? tabularFamilyOf(family) : family);
  f.setPixelSize(pixelSize);
  f.setWeight(_weight(weight));
  f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  return f;
}

OmbrixTextStyle OmbrixTextStyle::scaled(double factor) const {
  OmbrixTextStyle s = *this;
  // At least 1, because QFont rejects a pixel size of zero or less. Size 13 at factor 0.9 gives
  // 11.7, hence 12.
  s.pixelSize = std::max(1, static_cast<int>(std::lround(pixelSize * factor)));
  return s;
}

OmbrixTextStyle OmbrixTextStyle::lerp(const OmbrixTextStyle& other, double t) const {
  // Family and the tabular flag cannot be blended, so they switch at the midpoint; the numeric
  // fields and the colour are overwritten below.
  OmbrixTextStyle s = t < 0.5 ? *this : other;
  s.color = _lerpColor(color, other.color, t);
  s.pixelSize = static_cast<int>(std::lround(pixelSize + (other.pixelSize - pixelSize) * t));
  // Rounds to whole hundreds: halfway from 400 to 700 is 550, which becomes 600.
  s.weight = static_cast<int>(std::lround((weight + (other.weight - weight) * t) / 100.0)) * 100;
  s.letterSpacing = letterSpacing + (other.letterSpacing - letterSpacing) * t;
  s.lineHeight = lineHeight + (other.lineHeight - lineHeight) * t;
  return s;
}

OmbrixTextStyles OmbrixTextStyles::scaled(double factor) const {
  return _each(*this, [factor](const OmbrixTextStyle& s) { return s.scaled(factor); });
}

OmbrixTextStyles OmbrixTextStyles::lerp(const OmbrixTextStyles& o, double t) const {
  return {displayLarge.lerp(o.displayLarge, t),     displayMedium.lerp(o.displayMedium, t),
          displaySmall.lerp(o.displaySmall, t),     headlineLarge.lerp(o.headlineLarge, t),
          headlineMedium.lerp(o.headlineMedium, t), headlineSmall.lerp(o.headlineSmall, t),
          titleLarge.lerp(o.titleLarge, t),         titleMedium.lerp(o.titleMedium, t),
          titleSmall.lerp(o.titleSmall, t),         bodyLarge.lerp(o.bodyLarge, t),
          bodyMedium.lerp(o.bodyMedium, t),         bodySmall.lerp(o.bodySmall, t),
          labelLarge.lerp(o.labelLarge, t),         labelMedium.lerp(o.labelMedium, t),
          labelSmall.lerp(o.labelSmall, t)};
}

// p selects the font families and the display metrics, while h is the line height of titles and
// body text only; labels stay at 1.2. The rows below follow the field order of OmbrixTextStyles,
// from displayLarge to labelSmall.
OmbrixTextStyles OmbrixTextTheme::build(bool p, QColor color, double h) {
  OmbrixTextStyle d;
  d.family = p ? QStringLiteral("BricolageGrotesque") : QStringLiteral("PlusJakartaSans");
  d.weight = 600;
  d.lineHeight = p ? 1.05 : 1.15;
  d.color = color;
  OmbrixTextStyle b;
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

OmbrixTextStyle OmbrixTextTheme::displayGlyph(QColor color, int size) {
  OmbrixTextStyle s;
  s.family = QStringLiteral("PlusJakartaSans");
  s.weight = 600;
  s.pixelSize = size;
  // Tracking grows with the glyph: size 40 gives -2 pixels.
  s.letterSpacing = -0.05 * size;
  s.lineHeight = 1.0;
  s.color = color;
  return s;
}

OmbrixTextStyle OmbrixTextTheme::tabular(OmbrixTextStyle style) {
  style.tabularFigures = true;
  return style;
}

}  // namespace ombrix

namespace ombrix {

// Only the first call does anything, so it should come once the QGuiApplication exists; without
// one, the requests are counted but no font is loaded.
void OmbrixTextTheme::preparePlaybackFonts() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  QFont display(fonts::playerDisplay);
  display.setWeight(QFont::DemiBold);
  const QFont body(fonts::playerBody);
  for (const QFont& font : {display, body}) {
    ++playbackRequests;
    // Resolving the raw font loads its file; the result itself is not kept.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      // Comes before the raw font is resolved, so that the bundled families are available to match
      // against.
      loadBundledFonts();
      (void)QRawFont::fromFont(font);
    }
  }
}

int OmbrixTextTheme::playbackFontRequests() { return playbackRequests; }

}  // namespace ombrix
