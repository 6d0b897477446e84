/*
 * Describes text styles in logical pixels and turns them into fonts at the last moment.
 * TextTheme::build fills a whole TextStyles set, which can then be resized or blended style by
 * style, and TextStyle::qfont makes the QFont a view uses. Sizes stay fractional until that step
 * converts them to points. The playback functions load the player's two fonts ahead of use and
 * count the requests in process-wide state that has no lock.
 */
#include "runtime/theme/text_theme.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QRawFont>
#include <algorithm>
#include <cmath>

#include "runtime/theme/bundled_fonts.h"
#include "runtime/theme/theme_tokens.h"

// QtGui's own DPI for font sizes given in points (exported, declared only
// in its private headers).
Q_GUI_EXPORT int qt_defaultDpiY();

namespace ombrix {

namespace {

QFont::Weight _weight(int w) { return static_cast<QFont::Weight>(w); }

// Family, colour and figures come from `base`; its own weight and line height are overwritten, so
// `d.lineHeight` counts only where build passes it in.
TextStyle _style(const TextStyle& base, int size, int weight, double letterSpacing,
                 double lineHeight) {
  TextStyle s = base;
  s.pixelSize = size;
  s.weight = weight;
  s.letterSpacing = letterSpacing;
  s.lineHeight = lineHeight;
  return s;
}

int playbackRequests = 0;

// Blends packed 8-bit channels, so any finer precision a QColor holds is dropped.
QColor _lerpColor(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgba(lerpArgb(a.rgba(), b.rgba(), t));
}

template <typename F>
TextStyles _each(const TextStyles& a, F&& f) {
  // The braces fill TextStyles by position, so this list must keep its declaration order; swapped
  // entries would still compile.
  return {f(a.displayLarge),   f(a.displayMedium), f(a.displaySmall), f(a.headlineLarge),
          f(a.headlineMedium), f(a.headlineSmall), f(a.titleLarge),   f(a.titleMedium),
          f(a.titleSmall),     f(a.bodyLarge),     f(a.bodyMedium),   f(a.bodySmall),
          f(a.labelLarge),     f(a.labelMedium),   f(a.labelSmall)};
}

}  // namespace

// A point is 1/72 inch, so at 96 DPI 14 pixels become 14 × 72 / 96 = 10.5 points.
double pointSizeForPixels(double pixels) { return pixels * 72.0 / qt_defaultDpiY(); }

void setFontPixelSize(QFont& font, double pixels) {
  font.setPointSizeF(pointSizeForPixels(pixels));
}

QFont TextStyle::qfont() const {
  // A QFont cannot carry the line height, so views have to apply that separately.
  QFont f(tabularFigures ? tabularFamilyOf(family) : family);
  setFontPixelSize(f, pixelSize);
  f.setWeight(_weight(weight));
  f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  return f;
}

TextStyle TextStyle::scaled(double factor) const {
  TextStyle s = *this;
  // The floor keeps the size positive, as setPointSizeF requires, even for a factor of 0.
  s.pixelSize = std::max(1.0, pixelSize * factor);
  return s;
}

TextStyle TextStyle::lerp(const TextStyle& other, double t) const {
  // Supplies the fields that cannot be blended; at exactly 0.5 they already come from `other`.
  TextStyle s = t < 0.5 ? *this : other;
  s.color = _lerpColor(color, other.color, t);
  s.pixelSize = pixelSize + (other.pixelSize - pixelSize) * t;
  // From 400 to 700 at t = 0.5 the weight is 550; 5.5 rounds away from zero, giving 600.
  s.weight = static_cast<int>(std::lround((weight + (other.weight - weight) * t) / 100.0)) * 100;
  s.letterSpacing = letterSpacing + (other.letterSpacing - letterSpacing) * t;
  s.lineHeight = lineHeight + (other.lineHeight - lineHeight) * t;
  return s;
}

TextStyles TextStyles::scaled(double factor) const {
  return _each(*this, [factor](const TextStyle& s) { return s.scaled(factor); });
}

TextStyles TextStyles::lerp(const TextStyles& o, double t) const {
  return {displayLarge.lerp(o.displayLarge, t),     displayMedium.lerp(o.displayMedium, t),
          displaySmall.lerp(o.displaySmall, t),     headlineLarge.lerp(o.headlineLarge, t),
          headlineMedium.lerp(o.headlineMedium, t), headlineSmall.lerp(o.headlineSmall, t),
          titleLarge.lerp(o.titleLarge, t),         titleMedium.lerp(o.titleMedium, t),
          titleSmall.lerp(o.titleSmall, t),         bodyLarge.lerp(o.bodyLarge, t),
          bodyMedium.lerp(o.bodyMedium, t),         bodySmall.lerp(o.bodySmall, t),
          labelLarge.lerp(o.labelLarge, t),         labelMedium.lerp(o.labelMedium, t),
          labelSmall.lerp(o.labelSmall, t)};
}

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
  // Filled by position in TextStyles order. `h` reaches the title and body rows; the labels fix
  // 1.2, and the rows made from `d` ignore `h`.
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
  // Proportional to the size: a 100-pixel glyph gets −5 pixels.
  s.letterSpacing = -0.05 * size;
  s.lineHeight = 1.0;
  s.color = color;
  return s;
}

TextStyle TextTheme::tabular(TextStyle style) {
  // Sets only the flag on the copy; qfont swaps the family later.
  style.tabularFigures = true;
  return style;
}

}  // namespace ombrix

namespace ombrix {

void TextTheme::preparePlaybackFonts() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  QFont display(fonts::playerDisplay);
  display.setWeight(QFont::DemiBold);
  const QFont body(fonts::playerBody);
  for (const QFont& font : {display, body}) {
    // Counted before the application check, so the total reaches 2 even without a QGuiApplication.
    ++playbackRequests;
    // Resolving the raw font loads its file; the result itself is not kept.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      // Comes before the lookup because a family can be matched only once it is registered.
      loadBundledFonts();
      (void)QRawFont::fromFont(font);
    }
  }
}

int TextTheme::playbackFontRequests() { return playbackRequests; }

}  // namespace ombrix
