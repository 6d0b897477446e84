/*
 * Does the arithmetic behind colours, shapes and motion, mostly blends of two values by a fraction
 * t. lerpDouble() is the base: lerpArgb() applies it to each channel, and the token structs apply
 * one or the other field by field. fromPalette() maps a palette to the extras, and two constants
 * hold ready-made extras.
 */
#include "runtime/theme/theme_tokens.h"

#include <algorithm>
#include <cmath>

namespace ombrix {

namespace {

int _channel(Argb c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

}  // namespace

double lerpDouble(double a, double b, double t) { return a + (b - a) * t; }

// Alpha is blended like the other channels. From 0 to 255 at t = 0.5 the value is 127.5, which
// lround takes to 128. The clamp matters once t leaves 0…1: at 1.2 the same channel reaches 306
// and would spill into its neighbour's bits.
Argb lerpArgb(Argb a, Argb b, double t) {
  Argb out = 0;
  for (int shift : {24, 16, 8, 0}) {
    const double v = lerpDouble(_channel(a, shift), _channel(b, shift), t);
    const auto c = static_cast<Argb>(std::clamp(std::lround(v), 0L, 255L));
    out |= c << shift;
  }
  return out;
}

// Scales the alpha the colour already has: 0x80 at 0.5 becomes 0x40.
Argb withOpacity(Argb color, double opacity) {
  const auto alpha =
      static_cast<Argb>(std::clamp(std::lround(opacity * _channel(color, 24)), 0L, 255L));
  return (color & 0x00FFFFFFu) | (alpha << 24);
}

ShapeTokens ShapeTokens::lerp(const ShapeTokens& other, double t) const {
  return {lerpDouble(radiusSmall, other.radiusSmall, t),
          lerpDouble(radiusMedium, other.radiusMedium, t),
          lerpDouble(radiusLarge, other.radiusLarge, t),
          lerpDouble(focusBorderWidth, other.focusBorderWidth, t)};
}

MotionTokens MotionTokens::lerp(const MotionTokens& other, double t) const {
  auto d = [t](std::chrono::microseconds a, std::chrono::microseconds b) {
    return std::chrono::microseconds(std::llround(
        lerpDouble(static_cast<double>(a.count()), static_cast<double>(b.count()), t)));
  };
  // The explicit test is needed because a NaN compares false with 0.5 and would otherwise keep
  // this side's curve.
  const bool switchCurve = std::isnan(t) || t >= 0.5;
  return {d(durationShort, other.durationShort), d(durationMedium, other.durationMedium),
          d(durationLong, other.durationLong), switchCurve ? other.curve : curve};
}

std::chrono::microseconds MotionTokens::resolve(bool prefersReducedMotion,
                                                std::chrono::microseconds duration) {
  return prefersReducedMotion ? std::chrono::microseconds(0) : duration;
}

// cardAlt and raisedHighAlt repeat card and raisedHigh here, while the fallback constants give
// them tones of their own.
ThemeExtras ThemeExtras::fromPalette(const Palette& p, Brightness brightness) {
  const bool dark = brightness == Brightness::dark;
  return {p.background,
          p.card,
          p.raised,
          p.raisedHigh,
          p.hairline,
          p.strongOutline,
          p.faintText,
          p.mutedText,
          p.text,
          p.accentMuted,
          p.accentDeep,
          p.accentGlow,
          p.card,
          p.raisedHigh,
          dark ? 0xFF6EBA85u : 0xFF378A56u,
          dark ? 0xFFE0A672u : 0xFFA76E2Cu,
          dark ? 0xFFCD4A2Cu : 0xFFA63220u};
}

ThemeExtras ThemeExtras::lerp(const ThemeExtras& o, double t) const {
  auto l = [t](Argb a, Argb b) { return lerpArgb(a, b, t); };
  return {l(background, o.background),
          l(card, o.card),
          l(raised, o.raised),
          l(raisedHigh, o.raisedHigh),
          l(hairline, o.hairline),
          l(strongOutline, o.strongOutline),
          l(faintText, o.faintText),
          l(mutedText, o.mutedText),
          l(text, o.text),
          l(accentMuted, o.accentMuted),
          l(accentDeep, o.accentDeep),
          l(accentGlow, o.accentGlow),
          l(cardAlt, o.cardAlt),
          l(raisedHighAlt, o.raisedHighAlt),
          l(success, o.success),
          l(warning, o.warning),
          l(danger, o.danger)};
}

// Positional, in field order. The last three repeat the dark status colours of fromPalette() and
// have to change with them.
const ThemeExtras ThemeExtras::fallbackDark = {
    0xFF090A0C, 0xFF1C1D22, 0xFF282A30, 0xFF34363D, 0x663D4048, 0xFF626570,
    0xFFA1A4AE, 0xFFB5B7BF, 0xFFFAFAFC, 0xFFA8ADB9, 0xFFDFE0E6, 0x4DF5F5F7,
    0xFF202127, 0xFF383A42, 0xFF6EBA85, 0xFFE0A672, 0xFFCD4A2C};

const ThemeExtras ThemeExtras::fallbackLight = {
    0xFFECECF0, 0xFFFFFFFF, 0xFFEAEAEE, 0xFFDEDEE5, 0x66C5C6CE, 0xFF92949E,
    0xFF5E616C, 0xFF555864, 0xFF17181D, 0xFF555864, 0xFF101114, 0x4D202127,
    0xFFDFDFE6, 0xFFF0F0F4, 0xFF378A56, 0xFFA76E2C, 0xFFA63220};

}  // namespace ombrix
