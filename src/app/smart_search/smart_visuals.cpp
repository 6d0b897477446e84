/*
 * Paints the page backdrop, the two-star mark and the entry field's surface, and computes where
 * the assistant is drawn while it flies between two places. The backdrop and the mark are drawn in
 * fixed unit coordinates that the painter scales to the requested size, so their shapes stretch
 * with it. The entry surface instead keeps its paths and brushes in pixels and rebuilds them when
 * paint() meets a new size. Each painting entry point saves and restores the painter, so
 * transforms, clips and hints do not leak to the caller.
 */
#include "app/smart_search/smart_visuals.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include "app/smart_search/clock_tween.h"

namespace ombrix {

namespace {

QColor faded(const QColor& c, double o) { return SmartPalette::withOpacity(c, o); }

// Draws a unit circle that the transform turns into a rotated ellipse; centre and radii are in the
// caller's current coordinates. The rotation comes in radians, while QPainter::rotate takes
// degrees.
void glow(QPainter& p, QPointF centre, const QColor& colour, QSizeF radii, double rotation,
          double o) {
  p.save();
  p.translate(centre);
  p.rotate(rotation * 180 / std::numbers::pi);
  p.scale(radii.width(), radii.height());
  QRadialGradient g(QPointF(0, 0), 1);
  g.setColorAt(0, faded(colour, o));
  g.setColorAt(0.3, faded(colour, 0.67 * o));
  g.setColorAt(0.66, faded(colour, 0.2 * o));
  // Ends fully transparent at the radius, so the ellipse shows no rim.
  g.setColorAt(1, faded(colour, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(QPointF(0, 0), 1.0, 1.0);
  p.restore();
}

// Adds a four-pointed star. Both control points of each side coincide near the centre, which pulls
// the sides inward: for centre (11, 16) and r = 10 the tips are (11, 6), (21, 16), (11, 26) and
// (1, 16), and the first side bends toward (13.2, 13.8).
void glint(QPainterPath& path, double cx, double cy, double r) {
  const double k = 0.22 * r;
  path.moveTo(cx, cy - r);
  path.cubicTo(cx + k, cy - k, cx + k, cy - k, cx + r, cy);
  path.cubicTo(cx + k, cy + k, cx + k, cy + k, cx, cy + r);
  path.cubicTo(cx - k, cy + k, cx - k, cy + k, cx - r, cy);
  path.cubicTo(cx - k, cy - k, cx - k, cy - k, cx, cy - r);
  path.closeSubpath();
}

}  // namespace

void paintSmartSearchBackdrop(QPainter& p, QSizeF size, const SmartPalette& palette) {
  if (size.width() <= 0 || size.height() <= 0) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setClipRect(QRectF(QPointF(0, 0), size));
  p.fillRect(QRectF(QPointF(0, 0), size), palette.background);
  // From here on coordinates are fractions of the area, so the clip and the fill, given in pixels,
  // must come first. On 1000 x 500 the centre (0.54, 0.24) lands at (540, 120).
  p.scale(size.width(), size.height());
  struct Glow {
    QPointF centre;
    QSizeF radii;
    double rotation;
    QColor dark;
    double darkOpacity;
    QColor light;
    double lightOpacity;
  };
  static const Glow glows[] = {{{0.54, 0.24},
                                {0.76, 0.43},
                                -0.35,
                                QColor(0x1E, 0x3F, 0x9A),
                                0.48,
                                QColor(0x8E, 0xA6, 0xF2),
                                0.20},
                               {{0.12, 0.49},
                                {0.62, 0.34},
                                -0.46,
                                QColor(0x4A, 0x27, 0x8F),
                                0.32,
                                QColor(0xB9, 0xA8, 0xEE),
                                0.16},
                               {{0.96, 0.69},
                                {0.59, 0.37},
                                -0.54,
                                QColor(0x35, 0x5E, 0x8C),
                                0.24,
                                QColor(0x8C, 0xC8, 0xF2),
                                0.13}};
  for (const Glow& g : glows)
    glow(p, g.centre, palette.dark ? g.dark : g.light, g.radii, g.rotation,
         palette.dark ? g.darkOpacity : g.lightOpacity);
  p.restore();
}

void paintSmartMark(QPainter& p, QSizeF size, const SmartPalette& palette) {
  if (size.width() <= 0 || size.height() <= 0) return;
  // Built once and shared by all calls, as the path depends on neither size nor palette; both
  // stars lie in a 28 x 28 box.
  static const QPainterPath glints = [] {
    QPainterPath path;
    glint(path, 11, 16, 10);
    glint(path, 22, 6, 5);
    return path;
  }();
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size.width() / 28, size.height() / 28);
  QLinearGradient g(QPointF(0, 28), QPointF(28, 0));
  g.setColorAt(0, palette.accent);
  g.setColorAt(0.55, palette.foreground);
  g.setColorAt(1, palette.highlight);
  p.fillPath(glints, g);
  p.restore();
}

EntrySurfacePainter::EntrySurfacePainter(const SmartPalette& palette, bool enabled,
                                         bool rightToLeft)
    : palette_(palette), enabled_(enabled), rightToLeft_(rightToLeft) {
  edgePen_.setWidthF(kEdgeWidth);
}

// Rebuilds everything cached for one size. paint() compares only the size, so a change to the
// palette, enabled state or direction alone would not bring it here.
void EntrySurfacePainter::updateSurface(QSizeF size) {
  ++layouts_;
  size_ = size;
  const QRectF area(QPointF(0, 0), size);
  shape_.clear();
  shape_.addRoundedRect(area, kRadius, kRadius);
  edge_.clear();
  // A stroke straddles its path, so the outline is moved inward; the radius shrinks by the same
  // 0.75 to keep the corners concentric.
  const QRectF inset = area.adjusted(0.75, 0.75, -0.75, -0.75);
  edge_.addRoundedRect(inset, kRadius - 0.75, kRadius - 0.75);
  const QPointF from = rightToLeft_ ? area.topRight() : area.topLeft();
  const QPointF to = rightToLeft_ ? area.bottomLeft() : area.bottomRight();
  QLinearGradient fill(from, to);
  // accent over surface, to surface.
  const QColor washed =
      SmartPalette::mix(palette_.surface, palette_.accent, enabled_ ? 0.15 : 0.04);
  fill.setColorAt(0, washed);
  fill.setColorAt(1, palette_.surface);
  fill_ = QBrush(fill);
  QLinearGradient edge(from, to);
  edge.setColorAt(0, faded(palette_.accent, enabled_ ? 0.64 : 0.25));
  edge.setColorAt(0.5, palette_.outline);
  edge.setColorAt(1, faded(palette_.accent, enabled_ ? 0.52 : 0.2));
  edgePen_.setBrush(edge);
}

void EntrySurfacePainter::paint(QPainter& p, QSizeF size, double sweep) {
  if (size.width() <= 0 || size.height() <= 0) return;
  if (!size_ || *size_ != size) updateSurface(size);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(shape_, fill_);
  p.strokePath(edge_, edgePen_);
  if (sweep > 0 && sweep < 1) {
    const double a = 1.4 * size.height();
    // The band's centre travels from a before one side to a past the other. For 300 x 50, a is 70
    // and x runs from -70 to 370; a sweep of 0.25 gives 40, or 260 right to left.
    const double x = (size.width() + 2 * a) * (rightToLeft_ ? 1 - sweep : sweep) - a;
    QLinearGradient band(QPointF(x - a / 2, size.height()), QPointF(x + a / 2, 0));
    band.setColorAt(0, faded(palette_.accent, 0));
    band.setColorAt(0.5, faded(palette_.accent, 0.2));
    band.setColorAt(1, faded(palette_.accent, 0));
    p.fillPath(shape_, band);
    // Shares the band's gradient line, so the brighter edge highlight moves in step with the fill.
    QLinearGradient rim(band.start(), band.finalStop());
    rim.setColorAt(0, faded(palette_.accent, 0));
    rim.setColorAt(0.5, faded(palette_.accent, 0.95));
    rim.setColorAt(1, faded(palette_.accent, 0));
    QPen pen(QBrush(rim), kEdgeWidth);
    p.strokePath(edge_, pen);
  }
  p.restore();
}

QRectF smartAvatarFlightRect(const std::optional<QRectF>& start, const QRectF& dest,
                             double flight) {
  if (!start || flight >= 1) return dest;
  const double t = easeInOutCubic(flight);
  // The sideways swing is 13% of the horizontal distance, capped at 28: a move of 100 gives 13,
  // one of 400 gives 28 rather than 52.
  const double swing = std::clamp(0.13 * (dest.center().x() - start->center().x()), -28.0, 28.0);
  const auto l = [t](double a, double b) { return a + (b - a) * t; };
  QRectF r(l(start->x(), dest.x()), l(start->y(), dest.y()), l(start->width(), dest.width()),
           l(start->height(), dest.height()));
  // The sine is zero at both ends, so the path still meets start and dest. The shift opposes the
  // travel: halfway through a move of 100 to the right, the offset is 50 - 13 = 37.
  r.translate(-std::sin(std::numbers::pi * t) * swing, 0);
  return r;
}

}  // namespace ombrix
