#pragma once

#include <optional>

#include <QBrush>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QSizeF>

#include "app/smart_search/smart_palette.h"

class QPainter;

namespace ombrix {

// The smart search page's backdrop: the palette's background and three
// soft glows whose shades follow the brightness. Nothing for an empty area.
void paintSmartSearchBackdrop(QPainter& painter, QSizeF size, const SmartPalette& palette);

// The smart search sparkle: two four-pointed glints in a 28 × 28 design box
// scaled to `size`, in one gradient from accent through foreground to
// highlight.
void paintSmartMark(QPainter& painter, QSizeF size, const SmartPalette& palette);

// The entry tile's surface: a rounded tile with a diagonal wash and a
// glowing edge, and while a sweep runs (strictly between 0 and 1) a
// slanted band of light crossing it in the reading direction. Its shape and
// paints are rebuilt only when the size changes.
class EntrySurfacePainter {
 public:
  static constexpr double kRadius = 28;
  static constexpr double kEdgeWidth = 1.5;

  EntrySurfacePainter(const SmartPalette& palette, bool enabled, bool rightToLeft);

  void paint(QPainter& painter, QSizeF size, double sweep);
  bool shouldRepaint(const SmartPalette& palette, bool enabled, bool rightToLeft) const {
    return !(palette == palette_) || enabled != enabled_ || rightToLeft != rightToLeft_;
  }
  // How many times the surface was laid out (tests).
  int layouts() const { return layouts_; }

 private:
  void updateSurface(QSizeF size);

  SmartPalette palette_;
  bool enabled_;
  bool rightToLeft_;
  std::optional<QSizeF> size_;
  QPainterPath shape_;
  QPainterPath edge_;
  QBrush fill_;
  QPen edgePen_;
  int layouts_ = 0;
};

// Where the flying assistant is drawn: the destination when no flight runs
// (no start, or `flight` at 1), else on the way from `start` to `dest` at
// easeInOutCubic(flight), bowed sideways against the direction of travel by
// up to 28.
QRectF smartAvatarFlightRect(const std::optional<QRectF>& start, const QRectF& dest, double flight);

}  // namespace ombrix
