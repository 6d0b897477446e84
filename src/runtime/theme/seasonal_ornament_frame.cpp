/*
 * Works out the ornament's geometry and its repaint test as plain functions of the form, without
 * drawing. Box size, design width and scale have to agree: the painter scales by ornamentScale(),
 * then draws in units of which kOrnamentDesignHeight fill the canvas height.
 */
#include "runtime/theme/seasonal_ornament_frame.h"

#include <algorithm>
#include <cmath>

namespace ombrix {

bool isWideOrnamentTheme(VisualThemeId id) {
  using Id = VisualThemeId;
  return id == Id::halloween || id == Id::pride || id == Id::summer || id == Id::winter;
}

QSizeF ornamentBoxSize(const SeasonalOrnamentForm& form) {
  if (!isSeasonal(form.themeId)) return {0, 0};
  if (form.sidebar) {
    const double height = isWideOrnamentTheme(form.themeId) ? form.size * 0.8 : form.size / 2;
    return {form.width.value_or(form.size), height};
  }
  const double width = form.themeId == VisualThemeId::newYear ? form.size * 1.4 : form.size;
  return {width, form.size / 2};
}

bool ornamentClipsToBox(const SeasonalOrnamentForm& form) {
  using Id = VisualThemeId;
  return form.sidebar || form.themeId == Id::pride || form.themeId == Id::summer ||
         form.themeId == Id::winter;
}

double ornamentDesignWidth(const SeasonalOrnamentForm& form) {
  if (form.sidebar && isWideOrnamentTheme(form.themeId)) return 125;
  if (form.sidebar && form.themeId == VisualThemeId::newYear) return 160;
  return form.themeId == VisualThemeId::newYear && !form.sidebar ? 280 : 200;
}

QSizeF ornamentScale(const SeasonalOrnamentForm& form, QSizeF canvas) {
  // In the sidebar form the scale across follows `size`, not the canvas, so a wider strip shows
  // more units instead of stretching the motif: newYear at size 200 gets 200 / 160 = 1.25 pixels
  // per unit.
  const double reference = form.sidebar ? form.size : canvas.width();
  return {reference / ornamentDesignWidth(form), canvas.height() / kOrnamentDesignHeight};
}

int ornamentRepeatCount(const SeasonalOrnamentForm& form, double canvasWidth) {
  // The negated test also catches a NaN size, which `size <= 0` would let through to the division.
  if (!form.sidebar || isWideOrnamentTheme(form.themeId) || !(form.size > 0)) return 1;
  // The 1e-9 keeps a quotient that rounding pushed just above a whole number from adding a copy.
  // 250 / 100 = 2.5 gives 3, and 300 / 100 gives 3 as well.
  return std::max(1, static_cast<int>(std::ceil(canvasWidth / form.size - 1e-9)));
}

bool ornamentShouldRepaint(const SeasonalPainterInputs& previous,
                           const SeasonalPainterInputs& next) {
  const auto& a = previous.form;
  const auto& b = next.form;
  // Not-a-number compares unequal to itself, so such a size always repaints.
  return a.themeId != b.themeId || previous.primary != next.primary ||
         previous.onSurface != next.onSurface || previous.brightness != next.brightness ||
         a.compact != b.compact || a.sidebar != b.sidebar || a.width != b.width ||
         !(a.size == b.size);
}

}  // namespace ombrix
