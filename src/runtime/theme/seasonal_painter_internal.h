#pragma once

// Drawing helpers shared by the files of SeasonalPainter.

#include <cmath>
#include <numbers>

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace ombrix::ornament {

inline constexpr double kPi = std::numbers::pi;

// A stroke of width `width` with round caps.
inline QPen line(const QColor& color, double width) {
  QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
  return pen;
}

inline void strokePath(QPainter& p, const QPainterPath& path, const QPen& pen) {
  p.strokePath(path, pen);
}

inline void strokeLine(QPainter& p, QPointF a, QPointF b, const QPen& pen) {
  QPainterPath path(a);
  path.lineTo(b);
  p.strokePath(path, pen);
}

inline void fillPath(QPainter& p, const QPainterPath& path, const QBrush& brush) {
  p.fillPath(path, brush);
}

inline void fillCircle(QPainter& p, QPointF centre, double radius, const QBrush& brush) {
  QPainterPath path;
  path.addEllipse(centre, radius, radius);
  p.fillPath(path, brush);
}

// The arc of the ellipse inscribed in `rect` from `start` sweeping `sweep`
// (radians, clockwise on screen from the positive x axis).
inline QPainterPath arcPath(const QRectF& rect, double start, double sweep) {
  const double startDeg = -start * 180 / kPi;
  const double sweepDeg = -sweep * 180 / kPi;
  QPainterPath path;
  path.arcMoveTo(rect, startDeg);
  path.arcTo(rect, startDeg, sweepDeg);
  return path;
}

// The position at `t` of the path's length, and the tangent's angle as the
// motifs turn to it (radians, −atan2(dy, dx)).
struct PathPoint {
  QPointF point;
  double turn = 0;
};
inline PathPoint pointAlong(const QPainterPath& path, double t) {
  const double percent = path.percentAtLength(t * path.length());
  // angleAtPercent: degrees, counter-clockwise on screen, i.e. −atan2(dy, dx).
  return {path.pointAtPercent(percent), path.angleAtPercent(percent) * kPi / 180};
}

// Translates to the point and rotates by its turn (radians, clockwise on
// screen as the painter rotates).
inline void turnTo(QPainter& p, const PathPoint& at) {
  p.translate(at.point);
  p.rotate(at.turn * 180 / kPi);
}

}  // namespace ombrix::ornament
