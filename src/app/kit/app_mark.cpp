/*
 * Draws a rounded square with a white, round-tipped triangle on it, from one geometry laid out in
 * a square of side `kSide`. The painter, image, SVG and Quick item outputs all start from
 * `outline` and `triangle`, so a change to either shape reaches each of them. Scaling happens only
 * when painting, while the SVG keeps the geometry's own coordinates.
 */
#include "app/kit/app_mark.h"

#include <QPainter>
#include <QString>

namespace ombrix::app_mark {

namespace {

// An SVG path's data for `path`, in its own coordinates.
QByteArray svgPathData(const QPainterPath& path) {
  QByteArray data;
  const auto number = [](double v) { return QByteArray::number(v, 'f', 3); };
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    switch (e.type) {
      case QPainterPath::MoveToElement:
        data += 'M';
        break;
      case QPainterPath::LineToElement:
        data += 'L';
        break;
      case QPainterPath::CurveToElement:
        data += 'C';
        break;
      case QPainterPath::CurveToDataElement:
        // Qt stores a cubic as one curve element and two data elements, so a single C is followed
        // by three points parted by spaces.
        data += ' ';
        break;
    }
    data += number(e.x) + ' ' + number(e.y);
  }
  // The one Z closes only the last subpath, so `path` should hold a single contour.
  return data + 'Z';
}

// A straight piece as a cubic: both controls on the line, a third of the
// way from each end.
Cubic line(QPointF from, QPointF to) {
  // From (0,0) to (9,0) the controls fall at x = 3 and x = 6.
  return {from + (to - from) / 3.0, from + (to - from) * (2.0 / 3.0), to};
}

}  // namespace

const QPainterPath& outline() {
  // Built on the first call and kept, so the returned reference stays valid.
  static const QPainterPath p = [] {
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, kSide, kSide), kCornerRatio * kSide, kCornerRatio * kSide);
    return path;
  }();
  return p;
}

const Contour& triangle() {
  static const Contour c = [] {
    // 0.62 of the side wide, 0.844 of that high, centred; the upright edge
    // at 0.18 of the triangle's width.
    const double w = 0.62 * kSide;
    const double h = w * 0.8442622950819673;
    // For a side of 100, w is 62 and x0 is 19, which puts the upright edge at x = 30.16 and the
    // tip at x = 76.04.
    const double x0 = (kSide - w) / 2;
    const double y0 = (kSide - h) / 2;
    const QPointF top(x0 + 0.18 * w, y0);
    const QPointF tip(x0 + 0.92 * w, y0 + h / 2);
    const QPointF bottom(x0 + 0.18 * w, y0 + h);
    // The contour starts halfway down the upright edge, so it closes on a straight piece and not
    // at a corner.
    const QPointF start(top.x(), y0 + h / 2);
    // Both slanted edges stop at 82% of the way to the tip. The cubic between them has both
    // controls on the tip, which rounds that corner.
    const QPointF upper = top + (tip - top) * 0.82;
    const QPointF lower = bottom + (tip - bottom) * 0.82;
    Contour out;
    out.start = start;
    out.segments = {line(start, top), line(top, upper), Cubic{tip, tip, lower}, line(lower, bottom),
                    line(bottom, start)};
    return out;
  }();
  return c;
}

QPainterPath path(const Contour& contour) {
  QPainterPath p(contour.start);
  for (const Cubic& s : contour.segments) p.cubicTo(s.c1, s.c2, s.end);
  p.closeSubpath();
  return p;
}

void paint(QPainter& painter, double side) {
  // Restores the caller's transform and render hints afterwards.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(side / kSide, side / kSide);
  painter.fillPath(outline(), kBlue);
  painter.fillPath(path(triangle()), Qt::white);
  painter.restore();
}

QImage image(int side) {
  QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, and the corners outside the rounded square are never
  // painted.
  out.fill(Qt::transparent);
  QPainter painter(&out);
  paint(painter, side);
  return out;
}

QByteArray svg() {
  const QByteArray side = QByteArray::number(kSide, 'f', 0);
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + side + "\" height=\"" + side +
         "\" viewBox=\"0 0 " + side + ' ' + side + "\">\n  <path fill=\"" +
         kBlue.name().toLatin1() + "\" d=\"" + svgPathData(outline()) +
         "\"/>\n  <path fill=\"#ffffff\" d=\"" + svgPathData(path(triangle())) + "\"/>\n</svg>\n";
}

}  // namespace ombrix::app_mark

namespace ombrix {

AppMark::AppMark(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void AppMark::paint(QPainter* painter) {
  // Also keeps the division by the height below from meeting zero.
  if (width() <= 0 || height() <= 0) return;
  // Stretches the square mark to fill the item: at 40 by 20 it is drawn with side 20 and doubled
  // in width.
  painter->scale(width() / height(), 1.0);
  app_mark::paint(*painter, height());
}

}  // namespace ombrix
