/*
 * Computes the sizes of the side rail and the dock from text size, available width and animation
 * progress, without keeping state. Widths and progress are clamped, so an animation that
 * overshoots or a very narrow window still gives a value in range.
 */
#include "app/shell/shell_layout.h"

#include <algorithm>
#include <cmath>

#include "runtime/theme/seasonal_ornament_frame.h"
#include "runtime/theme/visual_theme.h"

namespace ombrix {

qreal ShellLayout::railOrnamentHeight(const QString& visualTheme) {
  const VisualThemeId id = visualThemeIdFromStorage(visualTheme.toStdString());
  if (!isSeasonal(id)) return 0;
  return isWideOrnamentTheme(id) ? 64 : 40;
}

qreal ShellLayout::railOrnamentClipWidth(qreal available) {
  return std::clamp(available - 8, 0.0, kRailOrnamentWidth);
}

qreal ShellLayout::railExpandedWidth(bool isTv, qreal scaled14) {
  return isTv && scaled14 <= 14 ? 224 : 248;
}

qreal ShellLayout::railWidth(qreal expandedWidth, qreal progress) {
  return kRailCollapsedWidth +
         (expandedWidth - kRailCollapsedWidth) * std::clamp(progress, 0.0, 1.0);
}

qreal ShellLayout::railItemHeight(bool isTv, qreal scaledLabel) {
  return std::max(isTv ? 42.0 : 46.0, scaledLabel * 1.25 + 16);
}

qreal ShellLayout::railProfileItemHeight(bool isTv, qreal scaledLabel, qreal scaled11) {
  return std::max(isTv ? 48.0 : 52.0, (scaledLabel + scaled11) * 1.25 + 14);
}

qreal ShellLayout::railLabelOpacity(qreal progress) {
  // Progress 0.61 is halfway through the fade, so t is 0.5 and the opacity 0.75.
  const qreal t = std::clamp((progress - kLabelFadeStart) / (1 - kLabelFadeStart), 0.0, 1.0);
  return 1 - (1 - t) * (1 - t);  // ease-out
}

qreal ShellLayout::dockFullHeight(qreal textScale) {
  // At scale 1 the sum is 53.2, so the minimum of 56 holds; at 1.5 it is 71.3, giving 72.
  return std::max(56.0, std::ceil(3 + dockIconSize(textScale) + 1.2 * 11 * textScale + 14));
}

qreal ShellLayout::dockCompactHeight(qreal textScale) {
  return std::max(48.0, std::ceil(dockIconSize(textScale) + 14));
}

qreal ShellLayout::dockFullWidth(qreal windowWidth) {
  return std::clamp(windowWidth - 2 * kDockSideMargin, 0.0, kDockMaxWidth);
}

qreal ShellLayout::dockCompactWidth(int count, qreal fullWidth) {
  // The inner max keeps the upper bound from falling below 0, which std::clamp requires.
  return std::clamp(count * 56.0 + 10, 0.0, std::max(fullWidth, 0.0));
}

qreal ShellLayout::dockHighlightAlignment(int index, int count) {
  // Also avoids a division by zero below. Index 1 of 5 gives -0.5.
  if (count <= 1) return 0;
  return -1 + 2.0 * std::clamp(index, 0, count - 1) / (count - 1);
}

}  // namespace ombrix
