/*
 * Pure functions that size, scale and clip a seasonal ornament from its form, and compare two sets
 * of painter inputs to decide on a repaint. They keep no state, so they can be called in any
 * order.
 */
#include "core/theme/seasonal_ornament_frame.h"

namespace ombrix {

QSizeF ornamentBoxSize(const SeasonalOrnamentForm& form) {
  if (!isSeasonal(form.themeId)) return {0, 0};
  // The 1.4 matches the design widths 280:200, so a canvas of this size scales evenly: newYear at
  // size 100 gets 140 × 50, which is 0.5 on both axes.
  const double width = form.themeId == VisualThemeId::newYear ? form.size * 1.4 : form.size;
  return {width, form.size / 2};
}

bool ornamentClipsToBox(const SeasonalOrnamentForm& form) {
  using Id = VisualThemeId;
  return form.themeId == Id::pride || form.themeId == Id::summer || form.themeId == Id::winter;
}

double ornamentDesignWidth(const SeasonalOrnamentForm& form) {
  return form.themeId == VisualThemeId::newYear ? 280 : 200;
}

QSizeF ornamentScale(const SeasonalOrnamentForm& form, QSizeF canvas) {
  return {canvas.width() / ornamentDesignWidth(form), canvas.height() / kOrnamentDesignHeight};
}

bool ornamentShouldRepaint(const SeasonalPainterInputs& previous,
                           const SeasonalPainterInputs& next) {
  const auto& a = previous.form;
  const auto& b = next.form;
  // Not-a-number compares unequal to itself, so such a size always repaints.
  return a.themeId != b.themeId || previous.primary != next.primary ||
         previous.onSurface != next.onSurface || previous.brightness != next.brightness ||
         a.compact != b.compact || !(a.size == b.size);
}

}  // namespace ombrix
