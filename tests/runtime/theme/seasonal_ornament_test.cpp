/*
 * Checks the geometry of the seasonal ornaments and the pixels their painter produces. A form of
 * theme, size and flags gives the box, the design width, the scale and the repeat count; the
 * painter then draws the motif into that box. The frame tests compare these numbers directly,
 * while the motif tests paint into transparent images and sample single points given in design
 * units. Sampling only works if the positions here agree with the shapes in the painter.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <limits>

#include "runtime/theme/seasonal_ornament_frame.h"
#include "runtime/theme/seasonal_painter.h"

namespace ombrix {
namespace {

using Id = VisualThemeId;

TEST(SeasonalOrnamentFrame, BoxDesignWidthAndClipping) {
  struct Case {
    Id id;
    double size;
    QSizeF box;
    double designWidth;
    bool clipped;
  };
  // Most boxes are the size wide and half as high, as 180 gives 180 × 90. newYear is 1.4 times as
  // wide: 180 gives 252 × 90, and 130 / 1.4 brings the width back to 130. The themes without an
  // ornament keep a design width of 200 although their box is zero.
  const std::vector<Case> cases = {
      {Id::origin, 180, {0, 0}, 200, false},
      {Id::aurum, 130, {0, 0}, 200, false},
      {Id::newYear, 180, {252, 90}, 280, false},
      {Id::newYear, 130 / 1.4, {130, 130 / 2.8}, 280, false},
      {Id::halloween, 180, {180, 90}, 200, false},
      {Id::christmas, 130, {130, 65}, 200, false},
      {Id::valentine, 180, {180, 90}, 200, false},
      {Id::easter, 180, {180, 90}, 200, false},
      {Id::spring, 180, {180, 90}, 200, false},
      {Id::autumn, 180, {180, 90}, 200, false},
      {Id::pride, 180, {180, 90}, 200, true},
      {Id::summer, 180, {180, 90}, 200, true},
      {Id::winter, 130, {130, 65}, 200, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(visualThemeIdText(c.id));
    const SeasonalOrnamentForm form{c.id, c.size, false};
    const QSizeF box = ornamentBoxSize(form);
    // The sizes pass through factors such as 1.4 that have no exact binary form, hence a tolerance
    // and not equality.
    EXPECT_NEAR(box.width(), c.box.width(), 1e-9);
    EXPECT_NEAR(box.height(), c.box.height(), 1e-9);
    EXPECT_EQ(ornamentDesignWidth(form), c.designWidth);
    EXPECT_EQ(ornamentClipsToBox(form), c.clipped);
  }
  // The box of newYear at 180 is 280 × 100 design units at one scale.
  const SeasonalOrnamentForm newYear{Id::newYear, 180, false};
  const QSizeF scale = ornamentScale(newYear, ornamentBoxSize(newYear));
  // 252 / 280 and 90 / 100 both give 0.9, so the motif is not stretched.
  EXPECT_NEAR(scale.width(), 0.9, 1e-12);
  EXPECT_NEAR(scale.height(), 0.9, 1e-12);
  // A non-seasonal theme gives a zero box even in the compact form.
  EXPECT_TRUE(ornamentBoxSize({Id::graphite, 180, true}).isEmpty());
}

TEST(SeasonalOrnamentFrame, ShouldRepaintOnlyWhenAnInputDrawsDifferently) {
  const SeasonalPainterInputs base{
      {Id::halloween, 180, false}, QColor(10, 20, 30), QColor(200, 200, 200), Brightness::dark};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    // Alters one input of a fresh copy of the base, so a failure points at the field that the
    // comparison misses.
    std::function<void(SeasonalPainterInputs&)> change;
    bool repaint;
  };
  const std::vector<Case> cases = {
      {"nothing", [](auto&) {}, false},
      {"theme", [](auto& in) { in.form.themeId = Id::christmas; }, true},
      {"primary", [](auto& in) { in.primary = QColor(10, 20, 31); }, true},
      {"onSurface", [](auto& in) { in.onSurface = QColor(0, 0, 0); }, true},
      {"brightness", [](auto& in) { in.brightness = Brightness::light; }, true},
      {"compact", [](auto& in) { in.form.compact = true; }, true},
      {"size", [](auto& in) { in.form.size = 130; }, true},
  };
  for (const auto& c : cases) {
    SeasonalPainterInputs next = base;
    c.change(next);
    EXPECT_EQ(ornamentShouldRepaint(base, next), c.repaint) << c.name;
  }
  // A size that is not a number always repaints, even against itself.
  SeasonalPainterInputs undefined = base;
  // NaN is unequal even to itself, so this result would be lost if the comparison first took a
  // shortcut for identical objects.
  undefined.form.size = nan;
  EXPECT_TRUE(ornamentShouldRepaint(undefined, undefined));
}

// Renders a motif at `scale` pixels per design unit over transparency, with
// room around the box for the motifs that reach beyond it.
struct Rendered {
  // Margin on each side in design units, not pixels; the constructor and at() must both apply it.
  static constexpr double kRoom = 30;
  QImage image;
  double scale;

  // At scale 10 a theme 200 units wide gets a box of 2000 × 1000 pixels and, with 300 pixels of
  // room on each side, an image of 2600 × 1600. newYear's wider box of 280 units keeps the same
  // ten pixels per unit.
  Rendered(Id id, Brightness brightness, double scale, bool compact = false) : scale(scale) {
    // Size 200 × scale: the design area maps to `scale` pixels per unit.
    const SeasonalOrnamentForm form{id, 200 * scale, compact};
    const QSizeF box = ornamentBoxSize(form);
    image = QImage(static_cast<int>(box.width() + 2 * kRoom * scale),
                   static_cast<int>(box.height() + 2 * kRoom * scale),
                   QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Moves the box's corner inside the margin, so shapes at negative design coordinates still
    // land in the image.
    painter.translate(kRoom * scale, kRoom * scale);
    SeasonalPainter({form, QColor(120, 140, 250), QColor(230, 230, 230), brightness})
        .paint(painter, box);
  }
  // The pixel under the design point (x, y).
  QColor at(QPointF p) const {
    return image.pixelColor(static_cast<int>((p.x() + kRoom) * scale),
                            static_cast<int>((p.y() + kRoom) * scale));
  }
};

// Returns the colour with its opacity replaced by a, from 0 to 1.
QColor alpha(QColor c, double a) {
  c.setAlphaF(static_cast<float>(a));
  return c;
}
// Blends each channel in a straight line from a at t = 0 to b at t = 1. Red 166 towards 120 at
// 0.28 gives about 153. The result is opaque, whatever alpha the inputs had, so a translucent
// expectation wraps it in alpha().
QColor mixed(QColor a, QColor b, double t) {
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// The point at t of the length of a path.
QPointF along(const QPainterPath& path, double t) {
  return path.pointAtPercent(path.percentAtLength(t * path.length()));
}

::testing::AssertionResult near(const QColor& actual, const QColor& expected) {
  // The image stores colours multiplied by alpha in 8 bits, so faint colours come back coarser. At
  // opacity 0.12 the alpha is 31, and one stored step is about 8 levels of the original channel;
  // near opaque it is about 1.
  const int tolerance = expected.alpha() < 80 ? 6 : 3;
  // Where nothing is painted the colour channels have no meaning.
  if (actual.alpha() == 0 && expected.alpha() == 0) return ::testing::AssertionSuccess();
  const bool close = std::abs(actual.red() - expected.red()) <= tolerance &&
                     std::abs(actual.green() - expected.green()) <= tolerance &&
                     std::abs(actual.blue() - expected.blue()) <= tolerance &&
                     std::abs(actual.alpha() - expected.alpha()) <= 3;
  if (close) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got rgba(" << actual.red() << "," << actual.green() << "," << actual.blue() << ","
         << actual.alpha() << ") want rgba(" << expected.red() << "," << expected.green() << ","
         << expected.blue() << "," << expected.alpha() << ")";
}

TEST(SeasonalOrnamentMotifs, SamplePixelsCarryTheMotifColours) {
  const QColor clear(0, 0, 0, 0);
  // The garland that carries the Christmas bulbs. The curve has to match the drawn one, since the
  // bulb's position is measured along it.
  QPainterPath garland({-7, 12});
  garland.cubicTo(35, -3, 75, 12, 105, 7);
  garland.quadTo(141, 0, 174, 5);
  // 0.06 + 2 × 0.105 is 27 % of the garland's length; the sample lies a little below that point,
  // where the bulb hangs.
  const QPointF bulb = along(garland, 0.06 + 0.105 * 2) + QPointF(0, 3.5);
  QPainterPath string({-5, 6});
  string.cubicTo(25, 48, 85, 6, 178, 13);
  const QPointF knot = along(string, 0.16);
  // The heart hangs under the knot: 10 + 0.5 × 9 puts the sample 14.5 units lower.
  const QPointF heart(knot.x(), knot.y() + 10 + 0.5 * 9);
  const double rainbow = 45;
  // A point at 45° on a circle of radius 45 around (-4, -5), about (27.8, 26.8). With y growing
  // downwards it lies below and to the right of the centre, inside the box that clips this theme.
  const QPointF arc(-4 + rainbow * std::cos(M_PI / 4), -5 + rainbow * std::sin(M_PI / 4));
  const QColor bulbColour(166, 213, 184);

  struct Case {
    const char* what;
    Id id;
    QPointF point;
    QColor dark;
    QColor light;
  };
  // Rows with the clear colour test absence. The bite must stay transparent beside the painted
  // moon, and (24, 49) is sampled for both easter and spring because the egg belongs to easter
  // alone.
  const std::vector<Case> cases = {
      {"inside the halloween moon",
       Id::halloween,
       {148, 28},
       alpha(QColor(226, 215, 189), 0.9),
       alpha(QColor(128, 103, 68), 0.9)},
      {"in the moon's bite", Id::halloween, {165, 20}, clear, clear},
      {"a christmas bulb", Id::christmas, bulb + QPointF(0.5, 0.8), bulbColour,
       mixed(bulbColour, QColor(120, 98, 56), 0.28)},
      {"a valentine heart", Id::valentine, heart, alpha(QColor(221, 161, 185), 0.18),
       alpha(QColor(165, 93, 125), 0.12)},
      {"an easter egg's shell",
       Id::easter,
       {24, 49},
       mixed(QColor(210, 195, 229), Qt::white, 0.05),
       mixed(QColor(210, 195, 229), QColor(97, 123, 86), 0.12)},
      {"no egg in spring", Id::spring, {24, 49}, clear, clear},
      {"a spring blossom's heart",
       Id::spring,
       {42, 8},
       QColor(212, 189, 142),
       QColor(148, 120, 77)},
      {"the outer pride arc", Id::pride, arc, alpha(QColor(229, 110, 121), 0.8),
       alpha(mixed(QColor(229, 110, 121), QColor(86, 59, 101), 0.18), 0.8)},
      {"the summer sun",
       Id::summer,
       {5, 5},
       alpha(QColor(255, 209, 138), 0.16),
       alpha(QColor(179, 124, 50), 0.16)},
      {"an autumn berry",
       Id::autumn,
       {30, 38},
       alpha(QColor(201, 161, 122), 0.5),
       alpha(QColor(147, 104, 67), 0.5)},
      {"the snowman's body",
       Id::winter,
       {151, 48},
       alpha(QColor(226, 238, 243), 0.9),
       alpha(QColor(248, 252, 255), 0.9)},
      {"a newYear star",
       Id::newYear,
       {118, 40},
       alpha(QColor(225, 198, 143), 0.85),
       alpha(QColor(146, 114, 62), 0.85)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case is painted twice, since a motif's colours, and at times its opacity, differ
    // between dark and light.
    EXPECT_TRUE(near(Rendered(c.id, Brightness::dark, 10).at(c.point), c.dark));
    EXPECT_TRUE(near(Rendered(c.id, Brightness::light, 10).at(c.point), c.light));
  }
}

TEST(SeasonalOrnamentMotifs, CompactNewYearFireworksAreSmallerAndHigher) {
  const QColor gold = alpha(QColor(225, 198, 143), 0.75);
  const QColor steel = alpha(QColor(184, 200, 221), 0.75);
  const QColor clear(0, 0, 0, 0);
  // On the upward ray of each firework: radius 6 at (193, 8) and 7 at
  // (248, 9) when compact; radius 15 at (193, 21) and 21 at (248, 30) otherwise.
  const Rendered compact(Id::newYear, Brightness::dark, 10, true);
  const Rendered wide(Id::newYear, Brightness::dark, 10, false);
  // The compact ray runs up from y = 8 to 2, so y = 5 lies on it; the second runs from 9 to 2 and
  // is hit at 4.5.
  EXPECT_TRUE(near(compact.at({193, 5}), gold));
  EXPECT_TRUE(near(compact.at({248, 4.5}), steel));
  // The same points are empty in the wide form, whose rays end lower, at 21 - 15 = 6 and 30 - 21 =
  // 9. The samples at y = 10 and 12 below then hit those rays.
  EXPECT_TRUE(near(wide.at({193, 5}), clear));
  EXPECT_TRUE(near(wide.at({248, 4.5}), clear));
  EXPECT_TRUE(near(wide.at({193, 10}), gold));
  EXPECT_TRUE(near(wide.at({248, 12}), steel));
}

TEST(SeasonalOrnamentMotifs, ANonSeasonalThemePaintsNothing) {
  QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  // The box passed in is not empty, although this theme's own box would be, so it is the theme
  // that keeps the painter from drawing.
  SeasonalPainter({{Id::origin, 200, false}, Qt::red, Qt::white, Brightness::dark})
      .paint(painter, {200, 100});
  painter.end();
  // Checks every fifth pixel in both directions, 800 in all, and stops at the first painted one
  // instead of reporting hundreds of failures.
  for (int y = 0; y < image.height(); y += 5)
    for (int x = 0; x < image.width(); x += 5) ASSERT_EQ(image.pixelColor(x, y).alpha(), 0);
}

}  // namespace
}  // namespace ombrix

namespace ombrix {
namespace {

// The TV rail's form: 240 wide at size 80.
SeasonalOrnamentForm sidebarForm(VisualThemeId id) {
  SeasonalOrnamentForm form{id, 80, false};
  form.sidebar = true;
  form.width = 240;
  return form;
}

TEST(SeasonalOrnamentFrame, SidebarFormSpreadsWideThemesAndRepeatsTheOthers) {
  struct Case {
    Id id;
    QSizeF box;
    double designWidth;
    int repeats;
  };
  // The themes drawn once are 64 high with 125 units to 80 pixels; the others are half the size
  // high and repeat every 80 pixels, so 240 / 80 gives 3 copies.
  const Case cases[] = {
      {Id::halloween, {240, 64}, 125, 1}, {Id::pride, {240, 64}, 125, 1},
      {Id::summer, {240, 64}, 125, 1},    {Id::winter, {240, 64}, 125, 1},
      {Id::christmas, {240, 40}, 200, 3}, {Id::valentine, {240, 40}, 200, 3},
      {Id::easter, {240, 40}, 200, 3},    {Id::autumn, {240, 40}, 200, 3},
      {Id::newYear, {240, 40}, 160, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(visualThemeIdText(c.id));
    const SeasonalOrnamentForm form = sidebarForm(c.id);
    const QSizeF box = ornamentBoxSize(form);
    EXPECT_EQ(box, c.box);
    EXPECT_EQ(ornamentDesignWidth(form), c.designWidth);
    // Clipping holds for the whole table here, even for themes such as christmas that may overhang
    // their box in the ordinary form.
    EXPECT_TRUE(ornamentClipsToBox(form));
    EXPECT_EQ(ornamentRepeatCount(form, box.width()), c.repeats);
  }
  // A wide theme sees 125 units per 80 pixels on both axes (375 × 100).
  const SeasonalOrnamentForm halloween = sidebarForm(Id::halloween);
  const QSizeF scale = ornamentScale(halloween, ornamentBoxSize(halloween));
  // 80 / 125 across and 64 / 100 down both give 0.64.
  EXPECT_NEAR(scale.width(), 0.64, 1e-12);
  EXPECT_NEAR(scale.height(), 0.64, 1e-12);
  // Without a width the strip is `size` wide.
  SeasonalOrnamentForm narrow = sidebarForm(Id::christmas);
  narrow.width.reset();
  EXPECT_EQ(ornamentBoxSize(narrow).width(), 80);
  // The form is an input of the painter.
  const SeasonalPainterInputs a{sidebarForm(Id::christmas), Qt::red, Qt::white, Brightness::dark};
  SeasonalPainterInputs b = a;
  b.form.sidebar = false;
  EXPECT_TRUE(ornamentShouldRepaint(a, b));
  // Starting again from a leaves the width as the one difference, so the sidebar flag cannot hide
  // a missed comparison.
  b = a;
  b.form.width = 200;
  EXPECT_TRUE(ornamentShouldRepaint(a, b));
  EXPECT_FALSE(ornamentShouldRepaint(a, a));
}

TEST(SeasonalOrnamentMotifs, SidebarFormDrawsRepeatsAndExtraShapes) {
  // Paints at the real size of the rail and without a margin, as this form is clipped to its box.
  auto render = [](Id id) {
    const SeasonalOrnamentForm form = sidebarForm(id);
    const QSizeF box = ornamentBoxSize(form);
    QImage image(box.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    SeasonalPainter({form, QColor(120, 140, 250), QColor(230, 230, 230), Brightness::dark})
        .paint(painter, box);
    // Ends painting before the image is handed back; the painter would otherwise still be active
    // on it during the return.
    painter.end();
    return image;
  };
  // Christmas: the big bauble at (132, 49) in each of the three copies,
  // 200 units apart (80 pixels per 200 units across, 40 per 100 down).
  const QImage christmas = render(Id::christmas);
  for (int copy = 0; copy < 3; ++copy) {
    // The three copies give x = 52.8, 132.8 and 212.8, which are cut to pixels 52, 132 and 212, 80
    // apart. One pixel covers 2.5 design units here, so the opacity is tested and not the exact
    // colour.
    const double x = (132 + 200 * copy) * 0.4;
    EXPECT_GT(christmas.pixelColor(static_cast<int>(x), static_cast<int>(49 * 0.4)).alpha(), 100)
        << "copy " << copy;
  }
  // Halloween: drawn once, with its two extra sparks beyond x = 200.
  const QImage halloween = render(Id::halloween);
  // The sparks at x = 248 and 314 land on pixels 158 and 200, to the right of pixel 128 where the
  // ordinary 200 units end.
  EXPECT_GT(halloween.pixelColor(static_cast<int>(248 * 0.64), static_cast<int>(24 * 0.64)).alpha(),
            60);
  EXPECT_GT(halloween.pixelColor(static_cast<int>(314 * 0.64), static_cast<int>(14 * 0.64)).alpha(),
            40);
}

}  // namespace
}  // namespace ombrix
