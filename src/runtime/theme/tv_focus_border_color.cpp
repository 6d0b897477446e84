/*
 * Finds the focus-ring colour of a theme and blends two optional ring colours; when neither side
 * has one, the result stays empty.
 */
#include "runtime/theme/tv_focus_border_color.h"

#include "runtime/theme/theme_data.h"

namespace ombrix {

Argb TvFocusBorderColor::of(const ThemeData& theme) {
  return theme.tvFocusBorder.color.value_or(theme.scheme.primary);
}

TvFocusBorderColor TvFocusBorderColor::lerp(const TvFocusBorderColor& other, double t) const {
  const std::optional<Argb> target = other.color ? other.color : color;
  if (!target) return {};
  if (!color) return {withOpacity(*target, t)};
  return {lerpArgb(*color, *target, t)};
}

}  // namespace ombrix
