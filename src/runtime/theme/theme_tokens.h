#pragma once

#include <chrono>
#include <cstdint>

namespace ombrix {

// A colour as AARRGGBB (alpha first; 0xFF is opaque).
using Argb = uint32_t;

enum class Brightness { dark, light };

// Each channel linear in t, rounded to the nearest step.
Argb lerpArgb(Argb a, Argb b, double t);
// The colour at `opacity` (0…1) of its own alpha.
Argb withOpacity(Argb color, double opacity);

// The sixteen colours of one visual theme in one brightness.
struct Palette {
  Argb background;  // deepest tone
  Argb surface;     // page, canvas, bars
  Argb card;        // cards, chips, fields, sheets, dialogs
  Argb raised;      // navigation indicator, snack bars, tracks
  Argb raisedHigh;
  Argb hairline;       // dividers and hairline borders
  Argb strongOutline;  // opaque borders
  Argb faintText;      // hints, unselected navigation, disabled labels
  Argb mutedText;      // secondary text, field labels
  Argb bodyText;
  Argb text;  // titles, selected navigation
  Argb accent;
  Argb accentDeep;
  Argb accentMuted;
  Argb onAccent;
  Argb accentGlow;  // translucent, for overlays and glows
};

struct ShapeTokens {
  double radiusSmall;
  double radiusMedium;
  double radiusLarge;
  double focusBorderWidth;  // views use 1 when the control is not focused

  ShapeTokens lerp(const ShapeTokens& other, double t) const;
  friend bool operator==(const ShapeTokens&, const ShapeTokens&) = default;
};

// A cubic Bézier easing through (0, 0) and (1, 1).
struct Curve {
  double x1, y1, x2, y2;
  friend bool operator==(const Curve&, const Curve&) = default;
};

struct MotionTokens {
  std::chrono::microseconds durationShort;
  std::chrono::microseconds durationMedium;
  std::chrono::microseconds durationLong;
  Curve curve;

  // Durations linear in t (to the nearest microsecond, halves away from
  // zero); the curve switches to `other`'s at t ≥ 0.5 (or t not a number).
  MotionTokens lerp(const MotionTokens& other, double t) const;
  // Zero when the platform asks for reduced motion, else `duration`.
  static std::chrono::microseconds resolve(bool prefersReducedMotion,
                                           std::chrono::microseconds duration);
  friend bool operator==(const MotionTokens&, const MotionTokens&) = default;
};

// The colours views need beyond the colour scheme's slots.
struct ThemeExtras {
  Argb background;
  Argb card;
  Argb raised;
  Argb raisedHigh;
  Argb hairline;
  Argb strongOutline;
  Argb faintText;
  Argb mutedText;
  Argb text;
  Argb accentMuted;
  Argb accentDeep;
  Argb accentGlow;
  Argb cardAlt;
  Argb raisedHighAlt;
  Argb success;
  Argb warning;
  Argb danger;

  // Brightness only chooses the three status colours.
  static ThemeExtras fromPalette(const Palette& palette, Brightness brightness);
  ThemeExtras lerp(const ThemeExtras& other, double t) const;
  // For views outside any themed scope, by the ambient brightness.
  static const ThemeExtras fallbackDark;
  static const ThemeExtras fallbackLight;

  friend bool operator==(const ThemeExtras&, const ThemeExtras&) = default;
};

// The value a fraction `t` of the way from `a` to `b`.
double lerpDouble(double a, double b, double t);

}  // namespace ombrix
