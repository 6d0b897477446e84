/*
 * Draws a rounded-rectangle outline, whole or dashed, as a Qt Quick painted item. The contour is
 * modelled as eight stretches, straight edges alternating with quarter arcs, and dashes are
 * distance intervals measured along it. For a dashed outline the total length is cut into
 * intervals, and each interval is turned back into a path by walking the same stretches, so both
 * steps must use the same rectangle and radius. The setters only store a value and schedule a
 * repaint; the path is rebuilt at each paint.
 */
#include "app/kit/dashed_rrect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QPainter>
#include <QPen>

namespace ombrix {

namespace {

// One stretch of the contour: a straight edge from `a` to `b`, or a quarter
// arc of the corner centred at `a` starting at the angle `b.x()` (degrees,
// counter-clockwise from 3 o'clock as QPainterPath counts them), sweeping
// clockwise.
struct Stretch {
  bool arc = false;
  QPointF a;
  QPointF b;
  qreal length = 0;
};

// The radius is limited to half the shorter side so that no straight edge gets a negative length:
// 100 × 20 with a radius of 12 uses 10, and the vertical edges shrink to 0. Neither side may be
// negative, because std::clamp needs its upper bound to be at least 0.
std::vector<Stretch> stretches(const QRectF& rect, qreal radius) {
  const qreal r = std::clamp(radius, qreal(0), std::min(rect.width(), rect.height()) / 2);
  const qreal quarter = std::numbers::pi * r / 2;
  const qreal l = rect.left();
  const qreal t = rect.top();
  const qreal rt = rect.right();
  const qreal b = rect.bottom();
  return {
      {false, {l + r, t}, {rt - r, t}, rect.width() - 2 * r},
      {true, {rt - r, t + r}, {90, 0}, quarter},
      {false, {rt, t + r}, {rt, b - r}, rect.height() - 2 * r},
      {true, {rt - r, b - r}, {0, 0}, quarter},
      {false, {rt - r, b}, {l + r, b}, rect.width() - 2 * r},
      {true, {l + r, b - r}, {270, 0}, quarter},
      {false, {l, b - r}, {l, t + r}, rect.height() - 2 * r},
      {true, {l + r, t + r}, {180, 0}, quarter},
  };
}

}  // namespace

// With the default dash and gap, a length of 25 gives (0, 6), (11, 17) and a cut (22, 25).
// Requiring a positive dash makes each pass move forward, so the loop ends.
std::vector<std::pair<qreal, qreal>> contourDashes(qreal length, qreal dash, qreal gap) {
  std::vector<std::pair<qreal, qreal>> pieces;
  if (length <= 0 || dash <= 0 || gap < 0) return pieces;
  for (qreal d = 0; d < length;) {
    const qreal end = std::min(d + dash, length);
    pieces.emplace_back(d, end);
    d = end + gap;
  }
  return pieces;
}

qreal roundedRectContourLength(const QRectF& rect, qreal radius) {
  qreal total = 0;
  for (const Stretch& s : stretches(rect, radius)) total += s.length;
  return total;
}

QPainterPath roundedRectContourPiece(const QRectF& rect, qreal radius, qreal from, qreal to) {
  QPainterPath path;
  const qreal r = std::clamp(radius, qreal(0), std::min(rect.width(), rect.height()) / 2);
  qreal at = 0;
  bool started = false;
  for (const Stretch& s : stretches(rect, radius)) {
    // Overlap of the wanted interval with this stretch. With a top edge of 76 and a radius of 12,
    // the piece from 70 to 82 takes the edge's last 6, then 6 of the 18.85 long arc, a sweep of
    // about 29 degrees.
    const qreal begin = std::max(from, at);
    const qreal end = std::min(to, at + s.length);
    if (end > begin && s.length > 0) {
      const qreal u0 = (begin - at) / s.length;
      const qreal u1 = (end - at) / s.length;
      if (s.arc) {
        const QRectF box(s.a.x() - r, s.a.y() - r, 2 * r, 2 * r);
        const qreal start = s.b.x() - 90 * u0;
        // Only the first overlapping stretch moves the pen, so a dash that rounds a corner stays
        // one connected line.
        if (!started) path.arcMoveTo(box, start);
        // QPainterPath counts angles counter-clockwise, so the negative sweep runs clockwise.
        path.arcTo(box, start, -90 * (u1 - u0));
      } else {
        const QPointF p0 = s.a + (s.b - s.a) * u0;
        const QPointF p1 = s.a + (s.b - s.a) * u1;
        if (!started) path.moveTo(p0);
        path.lineTo(p1);
      }
      started = true;
    }
    at += s.length;
    if (at >= to) break;
  }
  return path;
}

DashedRRect::DashedRRect(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
  connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void DashedRRect::setColor(const QColor& color) {
  if (color_ == color) return;
  color_ = color;
  emit changed();
  update();
}

void DashedRRect::setStrokeWidth(qreal width) {
  if (strokeWidth_ == width) return;
  strokeWidth_ = width;
  emit changed();
  update();
}

void DashedRRect::setDashed(bool dashed) {
  if (dashed_ == dashed) return;
  dashed_ = dashed;
  emit changed();
  update();
}

QPainterPath DashedRRect::outline(QSizeF size, qreal strokeWidth, bool dashed) {
  const qreal inset = strokeWidth / 2;
  // A stroke is centred on its path. Insetting by half its width puts the outer edge on the item's
  // bounds: a stroke of 2 in 100 × 50 follows a 98 × 48 rectangle at (1, 1).
  const QRectF rect(inset, inset, size.width() - 2 * inset, size.height() - 2 * inset);
  if (rect.width() <= 0 || rect.height() <= 0) return {};
  if (!dashed) {
    QPainterPath whole;
    whole.addRoundedRect(rect, kRadius, kRadius);
    return whole;
  }
  QPainterPath path;
  for (const auto& [from, to] : contourDashes(roundedRectContourLength(rect, kRadius))) {
    path.addPath(roundedRectContourPiece(rect, kRadius, from, to));
  }
  return path;
}

void DashedRRect::paint(QPainter* painter) {
  ++paints_;
  QPen pen(color_, strokeWidth_);
  // QPen's default square cap would lengthen each dash by half the stroke width at both ends and
  // narrow the gaps.
  pen.setCapStyle(Qt::FlatCap);
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(pen);
  painter->setBrush(Qt::NoBrush);
  painter->drawPath(outline(size(), strokeWidth_, dashed_));
  emit painted();
}

}  // namespace ombrix
