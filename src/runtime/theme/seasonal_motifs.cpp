// The motifs of easter, spring, pride, summer, autumn and winter.
#include <array>
#include <vector>

#include "runtime/theme/seasonal_painter.h"
#include "runtime/theme/seasonal_painter_internal.h"

namespace ombrix {

// Draws a branch with leaves and blossoms, and hangs eggs from it when `eggs` is set; motif()
// passes true for easter and false for spring. Later parts cover earlier ones, so the order of the
// blocks matters.
void SeasonalPainter::floweringBough(QPainter& p, bool eggs) const {
  const QColor bough = pick(QColor(160, 182, 155), QColor(97, 123, 86));
  const QColor heart = pick(QColor(212, 189, 142), QColor(148, 120, 77));
  const QColor petal =
      dark() ? ornament::at(QColor(240, 221, 214), 0.8) : ornament::at(QColor(187, 127, 135), 0.6);

  // The branch runs from (-6, 18) to (183, 8). SeasonalPainter::link() holds the same two points,
  // colours and opacity to join repeated copies, so a change here has to be made there too, or the
  // joint shows a step.
  QPainterPath branch({-6, 18});
  branch.cubicTo(34, -2, 79, 20, 114, 10);
  branch.quadTo(150, -1, 183, 8);
  ornament::strokePath(p, branch, ornament::line(ornament::at(bough, 0.6), 0.8));

  for (const auto& [x, y, sigma] :
       {std::array<double, 3>{12, 11, -1}, {62, 11, 1}, {116, 10, -1}, {158, 5, 1}}) {
    // `sigma` flips the leaf about the branch. With y growing downwards, -1 points it up: the leaf
    // at (12, 11) has its tip at (21, 2).
    QPainterPath leaf({x, y});
    leaf.quadTo(x + 2, y + 9 * sigma, x + 9, y + 9 * sigma);
    leaf.quadTo(x + 11, y + 2 * sigma, x, y);
    ornament::fillPath(p, leaf, ornament::at(bough, 0.4));
  }

  for (const QPointF centre : {QPointF(42, 8), QPointF(111, 10), QPointF(172, 6)}) {
    for (int k = 0; k < 5; ++k) {
      // Five petals stand 72 degrees apart, the first straight up because of the -pi/2. Their
      // circles of radius 2.3 sit 2.8 from the centre, so neighbours overlap but leave a small gap
      // in the middle.
      const double theta = 2 * ornament::kPi * k / 5 - ornament::kPi / 2;
      ornament::fillCircle(p, centre + 2.8 * QPointF(std::cos(theta), std::sin(theta)), 2.3, petal);
    }
    // Drawn after the petals, this covers the gap between them, which reaches about 0.66 units
    // from the centre.
    ornament::fillCircle(p, centre, 1.1, heart);
  }
  if (!eggs) return;

  struct Egg {
    double x, y, w, top;
    QColor colour;
  };
  for (const Egg& egg :
       {Egg{24, 43, 7.5, 11, QColor(210, 195, 229)}, Egg{85, 32, 6, 14, QColor(229, 211, 172)},
        Egg{146, 48, 9, 4, QColor(183, 204, 190)}}) {
    const double x = egg.x, y = egg.y, w = egg.w;
    // `r` is the top of the shell, where thread and bow meet it. For the first egg, y = 43 and w =
    // 7.5 give r = 34, and the shell runs down to y + w = 50.5.
    const double r = y - 1.2 * w;
    ornament::strokeLine(p, {x, egg.top}, {x, r}, ornament::line(ornament::at(heart, 0.45), 0.55));
    QPainterPath bow({x, r});
    bow.cubicTo(x - 7, r - 7, x - 6, r + 1, x, r);
    bow.cubicTo(x + 7, r - 7, x + 6, r + 1, x, r);
    ornament::strokePath(p, bow, ornament::line(ornament::at(heart, 0.7), 0.6));
    QPainterPath shell({x, r});
    shell.cubicTo(x - 0.9 * w, r, x - 1.5 * w, y + w, x, y + w);
    shell.cubicTo(x + 1.5 * w, y + w, x + 0.9 * w, r, x, r);
    shell.closeSubpath();
    ornament::fillPath(p, shell,
                       dark() ? ornament::mix(egg.colour, Qt::white, 0.05)
                              : ornament::mix(egg.colour, bough, 0.12));
    p.save();
    // The band runs from x - w to x + w while the shell reaches only about 0.91 * w to each side,
    // so the clip trims the band's ends to the outline. IntersectClip keeps a clip that is already
    // set, and the restore() below lifts this one before the next egg.
    p.setClipPath(shell, Qt::IntersectClip);
    QPainterPath band({x - w, y + 1});
    band.quadTo(x, y + 4, x + w, y + 1);
    ornament::strokePath(p, band, ornament::line(ornament::at(Qt::white, 0.65), 0.8));
    for (const auto& [a, b] : {std::array<double, 2>{-0.28, -0.4}, {0.3, -0.2}, {-0.1, 0.5}})
      ornament::fillCircle(p, {x + a * w, y + b * w}, 0.65, ornament::at(bough, 0.5));
    p.restore();
  }
}

void SeasonalPainter::pride(QPainter& p) const {
  const QPen string = ornament::line(ornament::at(in_.onSurface, dark() ? 0.32 : 0.26), 0.7);
  std::array<QColor, 6> rainbow = {QColor(229, 110, 121), QColor(236, 164, 99),
                                   QColor(241, 213, 117), QColor(125, 190, 152),
                                   QColor(120, 172, 224), QColor(177, 138, 216)};
  if (!dark())
    for (QColor& c : rainbow) c = ornament::mix(c, QColor(86, 59, 101), 0.18);
  const QColor sparkle = pick(QColor(240, 221, 180), QColor(154, 117, 69));
  const bool sidebar = in_.form.sidebar;
  // In the sidebar form `size` spans 125 units for this theme, so a string end at x = 338 lies
  // about 2.7 times `size` from the left.
  const double end = sidebar ? 338 : 184;

  QPainterPath path({70, 7});
  path.cubicTo(105, 24, end - 45, -3, end, 13);
  ornament::strokePath(p, path, string);

  for (int i = 0; i < 6; ++i) {
    // The arcs share the centre (-4, -5) and shrink from radius 45 to 24. Steps of 4.2 with a pen
    // 2.7 wide leave 1.5 units between the bands.
    const double radius = 45 - 4.2 * i;
    const QRectF circle(-4 - radius, -5 - radius, 2 * radius, 2 * radius);
    ornament::strokePath(p, ornament::arcPath(circle, 0, ornament::kPi / 2),
                         ornament::line(ornament::at(rainbow[i], 0.8), 2.7));
  }

  const int pennants = sidebar ? 12 : 6;
  for (int i = 0; i < pennants; ++i) {
    p.save();
    // The positions run from 0.06 to 0.94 of the string for either count, in steps of 0.176 for 6
    // pennants and 0.08 for 12. The count has to stay above 1 because of the divisor, and 0.88 * i
    // comes first, so the division is not an integer one.
    ornament::turnTo(p, ornament::pointAlong(path, 0.06 + 0.88 * i / (pennants - 1)));
    QPainterPath flag({-7, 0});
    flag.lineTo(7, 0);
    flag.quadTo(5, 9, 1, 16);
    flag.quadTo(-5, 9, -7, 0);
    flag.closeSubpath();
    ornament::fillPath(p, flag, ornament::at(rainbow[i % 6], 0.9));
    ornament::strokeLine(p, {-5, 2}, {5, 2}, ornament::line(ornament::at(Qt::white, 0.3), 0.65));
    p.restore();
  }

  for (const auto& [x, y, s] : {std::array<double, 3>{55, 34, 2.1}, {96, 39, 1.4}, {170, 38, 2}})
    spark(p, {x, y}, s, ornament::at(sparkle, 0.65));
  if (sidebar) {
    for (const auto& [x, y, s] : {std::array<double, 3>{232, 39, 1.8}, {316, 39, 2}})
      spark(p, {x, y}, s, ornament::at(sparkle, 0.65));
  }
}

void SeasonalPainter::summer(QPainter& p) const {
  const QColor sun = pick(QColor(255, 209, 138), QColor(179, 124, 50));
  const QColor leaf = pick(QColor(154, 189, 161), QColor(93, 131, 98));

  const QPointF centre(-5, -7);
  ornament::fillCircle(p, centre, 36, ornament::at(sun, 0.16));
  QPainterPath outline;
  outline.addEllipse(centre, 36, 36);
  ornament::strokePath(p, outline, ornament::line(ornament::at(sun, 0.65), 1.2));
  // Steps of pi/14 spread the eight rays over a quarter turn, from pointing right to pointing
  // down, the side of the sun that faces into the box.
  for (int i = 0; i < 8; ++i) {
    const double theta = ornament::kPi * i / 14;
    const QPointF dir(std::cos(theta), std::sin(theta));
    ornament::strokeLine(p, centre + 41 * dir, centre + 47 * dir,
                         ornament::line(ornament::at(sun, 0.65), 1));
  }

  // Trunk, fronds and waves take their x positions from this point, so the palm moves as a whole
  // between the two forms; the heights of the trunk's foot and of the waves are fixed.
  const QPointF top(in_.form.sidebar ? 176 : 141, 11);
  QPainterPath trunk({top.x() - 5, 56});
  trunk.cubicTo(top.x() + 2, 42, top.x() + 4, 25, top.x(), top.y());
  ornament::strokePath(p, trunk, ornament::line(ornament::at(sun, 0.8), 2));
  for (const auto& [dx, dy] :
       {std::array<double, 2>{-29, 12}, {-24, -2}, {-12, -9}, {9, -8}, {24, 0}, {28, 14}}) {
    // One curve goes out to the tip and a lower one returns. For (-29, 12) from (141, 11), the tip
    // is (112, 23) and the control points are (127.95, 1) and (127.95, 14.6).
    QPainterPath frond(top);
    frond.quadTo(top.x() + 0.45 * dx, top.y() - 10, top.x() + dx, top.y() + dy);
    frond.quadTo(top.x() + 0.45 * dx, top.y() + 0.3 * dy, top.x(), top.y());
    ornament::fillPath(p, frond, ornament::at(leaf, 0.75));
  }
  ornament::fillCircle(p, top + QPointF(-2, 4), 2, ornament::at(sun, 0.8));
  ornament::fillCircle(p, top + QPointF(2, 5), 1.8, ornament::at(sun, 0.7));

  for (const auto& [x, y, w] :
       {std::array<double, 3>{top.x() - 25, 64, 38}, {top.x() - 12, 70, 25}}) {
    QPainterPath wave({x, y});
    // Both control points lie on a straight line through the middle point, so crest and trough
    // join without a kink.
    wave.quadTo(x + 0.25 * w, y - 3, x + 0.5 * w, y);
    wave.quadTo(x + 0.75 * w, y + 3, x + w, y);
    ornament::strokePath(p, wave, ornament::line(ornament::at(leaf, 0.4), 0.8));
  }

  const std::array<QPointF, 2> birds =
      in_.form.sidebar ? std::array<QPointF, 2>{QPointF(282, 22), QPointF(324, 14)}
                       : std::array<QPointF, 2>{QPointF(88, 17), QPointF(108, 9)};
  for (const QPointF b : birds) {
    QPainterPath bird({b.x() - 5, b.y() + 2});
    bird.quadTo(b.x() - 2, b.y() - 1, b.x(), b.y() + 2);
    bird.quadTo(b.x() + 2, b.y() - 1, b.x() + 5, b.y() + 2);
    ornament::strokePath(p, bird, ornament::line(ornament::at(sun, 0.65), 0.8));
  }
}

void SeasonalPainter::autumn(QPainter& p) const {
  const QColor branchColour = pick(QColor(201, 161, 122), QColor(147, 104, 67));
  const std::array<QColor, 3> leaves = {QColor(192, 125, 85), QColor(215, 164, 93),
                                        QColor(183, 121, 101)};
  const double leafAlpha = dark() ? 0.8 : 0.7;
  const QPen vein = ornament::line(ornament::at(in_.onSurface, 0.25), 0.55);

  // The ends (-4, 12) and (183, 9), the colours and the opacity 0.65 recur in
  // SeasonalPainter::link(), which carries the branch on into the next copy.
  QPainterPath branch({-4, 12});
  branch.cubicTo(50, -3, 105, 25, 183, 9);
  ornament::strokePath(p, branch, ornament::line(ornament::at(branchColour, 0.65), 0.8));

  for (int i = 0; i < 6; ++i) {
    p.save();
    ornament::turnTo(p, ornament::pointAlong(branch, 0.09 + 0.17 * i));
    // QPainter::rotate() takes degrees, hence the conversion: 0.7 radians is about 40. Turning
    // after turnTo() tilts the leaf relative to the branch. Colours repeat every 3 leaves and
    // tilts every 2, so no two of the six share both.
    p.rotate((i % 2 == 0 ? 0.7 : -0.7) * 180 / ornament::kPi);
    QPainterPath leaf({0, 0});
    leaf.cubicTo(4, -8, 15, -9, 22, -1);
    leaf.cubicTo(16, 7, 5, 9, 0, 0);
    ornament::fillPath(p, leaf, ornament::at(leaves[i % 3], leafAlpha));
    ornament::strokeLine(p, {0, 0}, {19, -1}, vein);
    p.restore();
  }

  for (const QPointF berry : {QPointF(30, 38), QPointF(91, 34), QPointF(153, 40)}) {
    QPainterPath oval;
    oval.addEllipse(berry, 1.5, 2.5);
    ornament::fillPath(p, oval, ornament::at(branchColour, 0.5));
  }
}

void SeasonalPainter::winter(QPainter& p) const {
  const QColor frost = pick(QColor(186, 217, 229), QColor(100, 141, 165));
  const QColor snow = pick(QColor(226, 238, 243), QColor(248, 252, 255));
  const QColor scarf = pick(QColor(185, 144, 168), QColor(155, 102, 127));
  const QColor hat = pick(QColor(131, 155, 174), QColor(87, 119, 141));
  const QColor coal = pick(QColor(61, 85, 103), QColor(69, 97, 117));
  const QColor carrot(214, 149, 104);
  // The whole snowman is placed from `a`, so this value alone moves it between the forms.
  const double a = in_.form.sidebar ? 213 : 146;

  // The body's top is at 44 - 10.5 = 33.5 and the head's bottom at 27 + 6.7 = 33.7, so the two
  // just overlap. The scarf, from y = 31 to 34, is filled later and hides the join.
  for (const auto& [x, y, r] : {std::array<double, 3>{a, 44, 10.5}, {a - 1, 27, 6.7}}) {
    ornament::fillCircle(p, {x, y}, r, ornament::at(snow, 0.9));
    QPainterPath ring;
    ring.addEllipse(QPointF(x, y), r, r);
    ornament::strokePath(p, ring, ornament::line(ornament::at(frost, 0.65), 0.7));
  }

  QPainterPath arms({a - 10, 39});
  arms.lineTo(a - 18, 33);
  arms.moveTo(a + 10, 39);
  arms.lineTo(a + 17, 34);
  ornament::strokePath(p, arms, ornament::line(ornament::at(frost, 0.75), 0.9));

  QPainterPath wrap;
  wrap.addRoundedRect(QRectF(a - 7, 31, 13, 3), 1, 1);
  ornament::fillPath(p, wrap, scarf);
  QPainterPath tail({a + 2, 33});
  tail.lineTo(a + 6, 42);
  tail.lineTo(a + 9, 40);
  tail.lineTo(a + 5, 33);
  tail.closeSubpath();
  ornament::fillPath(p, tail, scarf);

  QPainterPath crown;
  crown.addRoundedRect(QRectF(a - 6, 14, 10, 7), 1, 1);
  ornament::fillPath(p, crown, hat);
  ornament::strokeLine(p, {a - 9, 21}, {a + 7, 21}, ornament::line(hat, 1.5));

  for (const QPointF dot : {QPointF(a - 3, 26), QPointF(a + 1, 26), QPointF(a, 39), QPointF(a, 46)})
    ornament::fillCircle(p, dot, 0.7, coal);

  QPainterPath nose({a, 28});
  nose.lineTo(a + 5, 29);
  nose.lineTo(a, 30);
  nose.closeSubpath();
  ornament::fillPath(p, nose, carrot);

  QPainterPath ground({a - 20, 58});
  ground.quadTo(a, 53, a + 22, 58);
  ornament::strokePath(p, ground, ornament::line(ornament::at(frost, 0.35), 0.8));

  const QPen flakePen = ornament::line(ornament::at(frost, 0.8), 0.75);
  // A vector, since the sidebar form adds two flakes, which lie beyond the 200 units of the plain
  // form.
  std::vector<std::array<double, 3>> flakes = {{13, 16, 10}, {53, 40, 6}, {91, 16, 7.5}};
  if (in_.form.sidebar) flakes.insert(flakes.end(), {{296, 21, 11}, {347, 40, 6}});
  for (const auto& [x, y, r] : flakes) {
    const QPointF c(x, y);
    for (int j = 0; j < 6; ++j) {
      const double theta = ornament::kPi * j / 3 - ornament::kPi / 2;
      const QPointF dir(std::cos(theta), std::sin(theta));
      // `normal` is `dir` turned by a right angle, so the two signs of `sigma` place a twig on
      // either side of the arm. For the flake at (13, 16) with r = 10, the first arm ends at (13,
      // 6) and its twigs run from (13, 10.5) to (10.8, 8) and (15.2, 8).
      const QPointF normal(-dir.y(), dir.x());
      ornament::strokeLine(p, c, c + r * dir, flakePen);
      for (double sigma : {-1.0, 1.0})
        ornament::strokeLine(p, c + 0.55 * r * dir, c + 0.8 * r * dir + 0.22 * r * sigma * normal,
                             flakePen);
    }
  }

  for (const QPointF g : {QPointF(33, 28), QPointF(70, 8), QPointF(113, 38), QPointF(174, 13)})
    ornament::fillCircle(p, g, 0.8, ornament::at(frost, 0.6));
  if (in_.form.sidebar) ornament::fillCircle(p, {264, 43}, 0.8, ornament::at(frost, 0.6));
}

}  // namespace ombrix
