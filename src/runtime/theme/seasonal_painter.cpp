/*
 * Draws a seasonal ornament in design units and repeats it along a sidebar strip. paint() scales
 * the painter from units to pixels, motif() picks the drawing for the theme, and link() joins a
 * copy to the next one. The drawings share one painter, so each has to leave its transform as it
 * found it; those that move it do so between save() and restore(). Many colours come in pairs for
 * dark and light, chosen by pick().
 */
#include "runtime/theme/seasonal_painter.h"

#include <array>
#include <optional>

#include "runtime/theme/seasonal_painter_internal.h"

namespace ombrix {

namespace ornament {

// Replaces the alpha of `c` rather than multiplying it, so a colour that was already translucent
// loses its former value.
QColor at(const QColor& c, double alpha) {
  QColor out = c;
  out.setAlphaF(static_cast<float>(alpha));
  return out;
}

// Blends each channel, alpha included: t = 0 gives `a` and t = 1 gives `b`. A channel going from
// 0.2 to 1 at t = 0.3 becomes 0.44.
QColor mix(const QColor& a, const QColor& b, double t) {
  auto lerp = [t](float x, float y) { return static_cast<float>(x + (y - x) * t); };
  return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()),
                          lerp(a.blueF(), b.blueF()), lerp(a.alphaF(), b.alphaF()));
}

}  // namespace ornament

QColor SeasonalPainter::pick(QColor darkColor, QColor lightColor) const {
  return dark() ? darkColor : lightColor;
}

// Builds a star with four points at distance `s` from the centre. The control points lie close to
// the centre, so the sides curve inwards. For (18, 26) and s = 5 the tips are (18, 21), (23, 26),
// (18, 31) and (13, 26).
QPainterPath SeasonalPainter::sparkPath(QPointF c, double s) {
  const double x = c.x(), y = c.y();
  QPainterPath path({x, y - s});
  path.quadTo(x + 0.22 * s, y - 0.2 * s, x + s, y);
  path.quadTo(x + 0.22 * s, y + 0.2 * s, x, y + s);
  path.quadTo(x - 0.22 * s, y + 0.2 * s, x - s, y);
  path.quadTo(x - 0.22 * s, y - 0.2 * s, x, y - s);
  path.closeSubpath();
  return path;
}

void SeasonalPainter::spark(QPainter& p, QPointF centre, double s, const QColor& color) const {
  ornament::fillPath(p, sparkPath(centre, s), color);
}

void SeasonalPainter::paint(QPainter& p, QSizeF canvas) const {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  const QSizeF scale = ornamentScale(in_.form, canvas);
  p.scale(scale.width(), scale.height());
  motif(p);
  const int repeats = ornamentRepeatCount(in_.form, canvas.width());
  const double w = ornamentDesignWidth(in_.form);
  // Each translate adds to the one before, and link() runs first because it draws in the
  // coordinates of the copy just finished. For christmas with size 100 on a strip 250 pixels wide,
  // w is 200 units, or 100 pixels, and three copies start at 0, 100 and 200 pixels.
  for (int k = 1; k < repeats; ++k) {
    link(p, w);
    p.translate(w, 0);
    motif(p);
  }
  p.restore();
}

void SeasonalPainter::link(QPainter& p, double designWidth) const {
  using Id = VisualThemeId;
  // `from` is where the line ends in one copy and `to` where it starts in the next, each in that
  // copy's own coordinates. The values repeat those in the motif methods: the christmas garland
  // also runs from (-7, 12) to (174, 5). Change both together.
  struct Link {
    QPointF from, to;
    QColor dark, light;
    double opacity;
  };
  std::optional<Link> l;
  switch (in_.form.themeId) {
    case Id::christmas:
      l = Link{{174, 5}, {-7, 12}, QColor(121, 168, 145), QColor(63, 105, 81), 0.55};
      break;
    case Id::valentine:
      l = Link{{178, 13}, {-5, 6}, QColor(221, 161, 185), QColor(165, 93, 125), 0.4};
      break;
    case Id::easter:
    case Id::spring:
      l = Link{{183, 8}, {-6, 18}, QColor(160, 182, 155), QColor(97, 123, 86), 0.6};
      break;
    case Id::autumn:
      l = Link{{183, 9}, {-4, 12}, QColor(201, 161, 122), QColor(147, 104, 67), 0.65};
      break;
    default:
      return;  // newYear repeats without a visible link
  }
  // `l` holds a value here, as the default case has returned.
  const QPointF f = l->from;
  // Shifting `to` by one design width puts it into the coordinates of the current copy: the
  // christmas link goes from (174, 5) to (193, 12).
  const QPointF t = l->to + QPointF(designWidth, 0);
  QPainterPath path(f);
  path.cubicTo(f + QPointF(7, 1), t - QPointF(7, 1), t);
  ornament::strokePath(p, path,
                       ornament::line(ornament::at(pick(l->dark, l->light), l->opacity), 0.7));
}

void SeasonalPainter::motif(QPainter& p) const {
  using Id = VisualThemeId;
  switch (in_.form.themeId) {
    case Id::halloween:
      return halloween(p);
    case Id::christmas:
      return christmas(p);
    case Id::newYear:
      return newYear(p);
    case Id::valentine:
      return valentine(p);
    case Id::easter:
      return floweringBough(p, true);
    case Id::spring:
      return floweringBough(p, false);
    case Id::pride:
      return pride(p);
    case Id::summer:
      return summer(p);
    case Id::autumn:
      return autumn(p);
    case Id::winter:
      return winter(p);
    default:
      return;
  }
}

void SeasonalPainter::halloween(QPainter& p) const {
  const QPen web = ornament::line(ornament::at(in_.onSurface, dark() ? 0.25 : 0.22), 0.65);
  const QColor moon = ornament::at(pick(QColor(226, 215, 189), QColor(128, 103, 68)), 0.9);
  const QPointF o(-3, -2);
  const std::array<double, 7> angles = {0, 0.25, 0.53, 0.83, 1.12, 1.39, ornament::kPi / 2};
  // Stretches the circle to 1.15 across and 0.8 down. The angles cover a quarter turn, so the web
  // spreads right and down from `o`; radius 104 reaches x = 116.6 and y = 81.2.
  auto webPoint = [&](int i, double r) {
    return o + QPointF(1.15 * r * std::cos(angles[i]), 0.8 * r * std::sin(angles[i]));
  };
  for (int i = 0; i < 7; ++i) ornament::strokeLine(p, o, webPoint(i, 104), web);
  for (double r : {23.0, 44.0, 67.0, 91.0}) {
    QPainterPath ring(webPoint(0, r));
    for (int j = 1; j < 7; ++j) {
      // The control point is the middle of the chord pulled 15% towards `o`, which makes the
      // strand sag inwards between two spokes.
      const QPointF mid = (webPoint(j - 1, r) + webPoint(j, r)) / 2;
      ring.quadTo(o + 0.85 * (mid - o), webPoint(j, r));
    }
    ornament::strokePath(p, ring, web);
  }
  QPainterPath full;
  full.addEllipse(QRectF(QPointF(145, 12), QPointF(168, 35)));
  QPainterPath bite;
  bite.addEllipse(QRectF(QPointF(152, 8), QPointF(175, 31)));
  // Cutting the second disc, shifted 7 right and 4 up, out of the path leaves a crescent that
  // shows whatever lies behind it; painting over the first disc would need a background colour.
  ornament::fillPath(p, full.subtracted(bite), moon);
  spark(p, {181, 16}, 2.1, ornament::at(in_.primary, 0.65));
  ornament::fillCircle(p, {137, 40}, 0.8, ornament::at(in_.onSurface, 0.4));
  if (in_.form.sidebar) {
    spark(p, {248, 24}, 2.4, ornament::at(in_.primary, 0.6));
    spark(p, {314, 14}, 1.8, ornament::at(in_.onSurface, 0.5));
  }
}

void SeasonalPainter::christmas(QPainter& p) const {
  const QColor garland = pick(QColor(121, 168, 145), QColor(63, 105, 81));
  const QPen string = ornament::line(ornament::at(in_.onSurface, dark() ? 0.27 : 0.22), 0.7);
  const QColor gold = pick(QColor(236, 213, 162), QColor(154, 121, 61));
  const std::array<QColor, 5> bulbs = {QColor(255, 219, 145), QColor(233, 146, 155),
                                       QColor(166, 213, 184), QColor(185, 206, 241),
                                       QColor(235, 194, 140)};

  QPainterPath path({-7, 12});
  path.cubicTo(35, -3, 75, 12, 105, 7);
  path.quadTo(141, 0, 174, 5);
  ornament::strokePath(p, path, ornament::line(ornament::at(garland, 0.55), 1));

  const QPen needle = ornament::line(ornament::at(garland, 0.45), 0.7);
  for (double x = 3; x < 169; x += 9) {
    // The needles follow a sine that stays roughly near the garland, not the path itself, so a new
    // course for `path` needs a new formula here.
    const QPointF base(x, 6 + 3 * std::sin(x / 36));
    ornament::strokeLine(p, base, base + QPointF(-6, -4), needle);
    ornament::strokeLine(p, base, base + QPointF(-4, 6), needle);
  }

  for (int i = 0; i < 9; ++i) {
    const QPointF at_ = ornament::pointAlong(path, 0.06 + 0.105 * i).point;
    const QPointF bulb = at_ + QPointF(0, 3.5);
    const QColor base = bulbs[i % 5];
    const QColor c = dark() ? base : ornament::mix(base, QColor(120, 98, 56), 0.28);
    ornament::strokeLine(p, at_, bulb, ornament::line(ornament::at(garland, 0.65), 0.6));
    // The gradient reaches alpha 0 at radius 6, the radius of the circle filled with it, so the
    // glow has no visible edge.
    QRadialGradient glow(bulb, 6);
    glow.setColorAt(0, ornament::at(c, dark() ? 0.24 : 0.12));
    glow.setColorAt(1, ornament::at(c, 0));
    ornament::fillCircle(p, bulb, 6, glow);
    QPainterPath oval;
    oval.addEllipse(bulb, 1.4, 2.1);
    ornament::fillPath(p, oval, c);
    ornament::fillCircle(p, bulb + QPointF(-0.35, -0.65), 0.65, ornament::at(Qt::white, 0.85));
  }

  auto bauble = [&](double x, double y, double r, QColor colour) {
    ornament::strokeLine(p, {x, 8}, {x, y - r - 3}, string);
    QPainterPath cap;
    // The cap starts where the thread ends and reaches 0.5 into the ball, which is filled later
    // and covers that edge.
    cap.addRoundedRect(QRectF(x - 2.5, y - r - 3, 5, 3.5), 0.8, 0.8);
    ornament::fillPath(p, cap, ornament::at(QColor(194, 164, 109), 0.85));
    // The highlight lies up and to the left, about 0.74 * r from the centre, so the gradient's
    // radius `r` ends inside the ball. PadSpread fills the rest with the last, darkened colour.
    QRadialGradient ball(QPointF(x - 0.5 * r, y - 0.55 * r), r);
    ball.setColorAt(0, ornament::mix(colour, Qt::white, 0.3));
    ball.setColorAt(0.5, colour);
    ball.setColorAt(1, ornament::mix(colour, Qt::black, 0.2));
    ball.setSpread(QGradient::PadSpread);
    ornament::fillCircle(p, {x, y}, r, ball);
    const double inset = 0.24 * r;
    const QRectF shine(x - r + inset, y - r + inset, 2 * (r - inset), 2 * (r - inset));
    ornament::strokePath(p, ornament::arcPath(shine, 1.1 * ornament::kPi, 0.35 * ornament::kPi),
                         ornament::line(ornament::at(Qt::white, 0.38), 0.65));
  };
  bauble(22, 36, 8, QColor(184, 94, 100));
  bauble(78, 24, 6, QColor(190, 161, 108));
  bauble(132, 49, 10, QColor(107, 156, 145));

  for (const auto& [x, y, s] :
       {std::array<double, 3>{53, 43, 1.8}, {103, 24, 2.1}, {116, 53, 1.3}, {175, 12, 1.6}})
    spark(p, {x, y}, s, ornament::at(gold, 0.8));
  for (const QPointF dot :
       {QPointF(40, 48), QPointF(60, 52), QPointF(99, 42), QPointF(113, 33), QPointF(160, 13)})
    ornament::fillCircle(p, dot, 0.55, ornament::at(gold, 0.65));
  spark(p, {160, 27}, 2, ornament::at(QColor(194, 164, 109), 0.6));
}

void SeasonalPainter::newYear(QPainter& p) const {
  const QColor gold = pick(QColor(225, 198, 143), QColor(146, 114, 62));
  const QColor steel = pick(QColor(184, 200, 221), QColor(98, 117, 141));
  const QPen thread = ornament::line(ornament::at(gold, 0.35), 0.7);

  for (const auto& [x, y, s] : {std::array<double, 3>{18, 26, 5}, {69, 16, 3.5}, {118, 40, 6}}) {
    // The thread stops at the star's upper tip, which is `s` above its centre.
    ornament::strokeLine(p, {x, 0}, {x, y - s}, thread);
    spark(p, {x, y}, s, ornament::at(gold, 0.85));
  }
  QPainterPath streamer({0, 3});
  streamer.quadTo(30, 60, 48, 34);
  streamer.quadTo(55, 20, 38, 22);
  ornament::strokePath(p, streamer, thread);
  spark(p, {151, 17}, 2.1, ornament::at(gold, 0.6));
  ornament::fillCircle(p, {90, 43}, 1, ornament::at(gold, 0.5));
  // The sidebar form's motif ends here (its design width is 160).
  if (in_.form.sidebar) return;

  auto firework = [&](QPointF centre, double radius, const QColor& colour, int rays) {
    const QPen ray = ornament::line(ornament::at(colour, dark() ? 0.75 : 0.65), 0.65);
    for (int i = 0; i < rays; ++i) {
      const double theta = 2 * ornament::kPi * i / rays - ornament::kPi / 2;
      const QPointF dir(std::cos(theta), std::sin(theta));
      // Rays alternate between full length and 78%; an even `rays` keeps that pattern unbroken
      // where the circle closes. With radius 15 they start at 4.2 and end at 15 or 11.7, and every
      // third one has a dot 2.5 beyond its end.
      const double length = i % 2 == 0 ? radius : 0.78 * radius;
      ornament::strokeLine(p, centre + 0.28 * radius * dir, centre + length * dir, ray);
      if (i % 3 == 0)
        ornament::fillCircle(p, centre + (length + 2.5) * dir, 0.7, ornament::at(colour, 0.7));
    }
  };
  const bool compact = in_.form.compact;
  // Compact bursts are smaller and sit nearer the top edge. Both lie beyond x = 160, outside a
  // sidebar copy of this motif.
  firework(compact ? QPointF(193, 8) : QPointF(193, 21), compact ? 6 : 15, gold, 12);
  firework(compact ? QPointF(248, 9) : QPointF(248, 30), compact ? 7 : 21, steel, 16);
  spark(p, {220, 9}, 1.6, ornament::at(gold, 0.65));
}

void SeasonalPainter::valentine(QPainter& p) const {
  const QColor rose = pick(QColor(221, 161, 185), QColor(165, 93, 125));
  const QColor gold = pick(QColor(225, 198, 143), QColor(146, 114, 62));
  const QPen string = ornament::line(ornament::at(rose, 0.4), 0.7);

  QPainterPath path({-5, 6});
  path.cubicTo(25, 48, 85, 6, 178, 13);
  ornament::strokePath(p, path, string);

  for (const auto& [t, drop, s] :
       {std::array<double, 3>{0.16, 10, 9}, {0.47, 8, 7}, {0.78, 14, 11}}) {
    const QPointF at_ = ornament::pointAlong(path, t).point;
    const double x = at_.x();
    const double y0 = at_.y() + drop;
    ornament::strokeLine(p, at_, {x, y0 + 0.15 * s}, string);
    ornament::fillCircle(p, at_, 1.1, ornament::at(gold, 0.7));
    // The outline starts at the lower tip, climbs the left side to the notch at y0 + 0.15 * s,
    // where the thread ends, and comes back down the right.
    QPainterPath heart({x, y0 + 0.9 * s});
    heart.cubicTo(x - s, y0 + 0.3 * s, x - 0.45 * s, y0 - 0.3 * s, x, y0 + 0.15 * s);
    heart.cubicTo(x + 0.45 * s, y0 - 0.3 * s, x + s, y0 + 0.3 * s, x, y0 + 0.9 * s);
    ornament::fillPath(p, heart, ornament::at(rose, dark() ? 0.18 : 0.12));
    ornament::strokePath(p, heart, ornament::line(ornament::at(rose, 0.85), 0.85));
  }

  for (double t : {0.06, 0.31, 0.61, 0.94}) {
    p.save();
    ornament::turnTo(p, ornament::pointAlong(path, t));
    for (double sigma : {-1.0, 1.0}) {
      // The leaf is drawn from the origin after turnTo() has placed the painter, and `sigma`
      // mirrors it to the other side of the thread.
      QPainterPath leaf({0, 0});
      leaf.quadTo(-5, 8 * sigma, -10, 4 * sigma);
      leaf.quadTo(-6, sigma, 0, 0);
      ornament::fillPath(p, leaf, ornament::at(rose, 0.4));
    }
    ornament::fillCircle(p, {0, 0}, 1.25, ornament::at(gold, 0.8));
    p.restore();
  }

  for (const auto& [x, y, s] :
       {std::array<double, 3>{12, 39, 1.8}, {65, 49, 2.2}, {113, 35, 1.6}, {168, 31, 2}})
    spark(p, {x, y}, s, ornament::at(gold, 0.65));
}

}  // namespace ombrix
