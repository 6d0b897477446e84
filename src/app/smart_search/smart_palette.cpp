/*
 * Holds the two constant colour sets of smart search and the arithmetic that fades and mixes
 * colours.
 */
#include "app/smart_search/smart_palette.h"

#include <algorithm>

namespace ombrix {

const SmartPalette& SmartPalette::of(bool dark) {
  static const SmartPalette darkSet{
      QColor(0xFF0B0E15u), QColor(0xFF171C26u), QColor(0xFFF2F5FCu), QColor(0xFFADBAD0u),
      QColor(0xFF354159u), QColor(0xFF82B6FFu), QColor(0xFFFFD88Bu), true};
  static const SmartPalette lightSet{
      QColor(0xFFF5F7FCu), QColor(0xFFFFFFFFu), QColor(0xFF18243Au), QColor(0xFF53617Au),
      QColor(0xFFCBD5E5u), QColor(0xFF386CB7u), QColor(0xFF90651Eu), false};
  return dark ? darkSet : lightSet;
}

QColor SmartPalette::withOpacity(QColor color, double opacity) {
  // Scales the alpha the colour already has: 0.5 at opacity 0.5 gives 0.25.
  color.setAlphaF(static_cast<float>(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
  return color;
}

QColor SmartPalette::mix(const QColor& from, const QColor& to, double t) {
  // Works on one channel and expects `t` in 0 … 1: from 0.2 to 0.6 at 0.25 it gives 0.3.
  const auto lerp = [t](float a, float b) { return static_cast<float>(a + (b - a) * t); };
  return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                          lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}

}  // namespace ombrix
