/*
 * Drives a SeasonalThemeOrnament without a window and reads back its implicit size, its canvas
 * child, its count of repaint requests and the inputs it would draw with. The shared Theme
 * supplies the colours unless a theme is set on the item, so the tests apply a known one first,
 * and those that apply another put origin dark back at the end.
 */
#include "app/kit/seasonal_theme_ornament.h"

#include <gtest/gtest.h>

#include <QQuickPaintedItem>

#include "runtime/theme/theme.h"

namespace ombrix {
namespace {

// The canvas is the item's first child. An empty list gives null, since front() needs an element.
QQuickItem* canvasOf(SeasonalThemeOrnament& ornament) {
  return ornament.childItems().isEmpty() ? nullptr : ornament.childItems().front();
}

TEST(SeasonalThemeOrnamentItem, TakesTheBoxAndReachesBeyondItOnlyWhereNotClipped) {
  Theme::instance().apply(VisualThemeId::origin, Brightness::dark);
  SeasonalThemeOrnament ornament;
  ornament.setOrnamentSize(180);
  EXPECT_EQ(ornament.implicitWidth(), 0);  // origin: no box
  EXPECT_EQ(ornament.implicitHeight(), 0);
  EXPECT_FALSE(canvasOf(ornament)->isVisible());
  EXPECT_EQ(ornament.acceptedMouseButtons(), Qt::NoButton);

  ornament.setThemeId("newYear");
  // The box follows the ornament size: 1.4 × 180 = 252 wide and 0.5 × 180 = 90 high.
  EXPECT_DOUBLE_EQ(ornament.implicitWidth(), 252);
  EXPECT_DOUBLE_EQ(ornament.implicitHeight(), 90);

  struct Case {
    const char* id;
    bool clipped;
  };
  for (const Case& c : {Case{"halloween", false}, Case{"autumn", false}, Case{"pride", true},
                        Case{"summer", true}, Case{"winter", true}}) {
    ornament.setThemeId(c.id);
    QQuickItem* canvas = canvasOf(ornament);
    ASSERT_TRUE(canvas->isVisible()) << c.id;
    // The comparison works both ways: a clipped canvas must cover the item exactly, and an
    // unclipped one must differ in both position and size.
    EXPECT_EQ(canvas->position() == QPointF(0, 0), c.clipped) << c.id;
    EXPECT_EQ(canvas->size() == ornament.size(), c.clipped) << c.id;
  }
}

TEST(SeasonalThemeOrnamentItem, RepaintsOnlyWhenAnInputChanges) {
  Theme::instance().apply(VisualThemeId::christmas, Brightness::dark);
  SeasonalThemeOrnament ornament;
  ornament.setThemeId("christmas");
  ornament.setOrnamentSize(130);
  // Taken after the setup, so the repaints it caused do not count. The three setters below repeat
  // values already in force.
  const int before = ornament.repaintRequests();
  ornament.setCompact(false);
  ornament.setOrnamentSize(130);
  ornament.setThemeId("christmas");
  EXPECT_EQ(ornament.repaintRequests(), before);

  // The colour scheme is an input: brightness and accent changes repaint.
  Theme::instance().apply(VisualThemeId::christmas, Brightness::light);
  EXPECT_EQ(ornament.repaintRequests(), before + 1);
  EXPECT_EQ(ornament.inputs().brightness, Brightness::light);
  EXPECT_EQ(ornament.inputs().primary, Theme::instance().primary());
  ornament.setCompact(true);
  EXPECT_EQ(ornament.repaintRequests(), before + 2);
  Theme::instance().apply(VisualThemeId::origin, Brightness::dark);
}

TEST(SeasonalThemeOrnamentItem, DrawsWithTheThemeItIsGiven) {
  Theme::instance().apply(VisualThemeId::origin, Brightness::light);
  // Declared before the ornament, which is given its address, so it outlives the ornament.
  ThemeProperties darkPine(ThemeBuilder::dark(VisualThemeId::christmas));
  SeasonalThemeOrnament ornament;
  ornament.setThemeId("christmas");
  ornament.setTheme(&darkPine);
  // The shared theme is light at this point, so dark can come only from the theme that was set.
  EXPECT_EQ(ornament.inputs().brightness, Brightness::dark);
  EXPECT_EQ(ornament.inputs().onSurface, darkPine.onSurface());
  Theme::instance().apply(VisualThemeId::origin, Brightness::dark);
}

}  // namespace
}  // namespace ombrix
