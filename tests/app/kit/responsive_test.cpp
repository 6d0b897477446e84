// The shared sizing rules by window width, text scale and card scale.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/kit/card_scale_scope.h"
#include "app/kit/responsive.h"

namespace ombrix {
namespace {

using namespace responsive;

// Checks the sizing functions against fixed numbers: a ResponsiveContext, built here from width,
// height and card scale, goes in and paddings, card sizes, column counts and row heights come out.
// Grid tiles and home cards are tested with tables whose expected values follow from the same base
// sizes. The last tests put real items under nested CardScaleScope items, to see which scope
// supplies the scale and when the attached object reports a change.
ResponsiveContext at(qreal width, qreal height = 800, qreal cardScale = 1) {
  ResponsiveContext c;
  c.width = width;
  c.height = height;
  c.cardScale = cardScale;
  return c;
}

TEST(Responsive, WidthClassesAndTheWidthProgress) {
  struct Case {
    qreal width;
    bool tablet;
    bool large;
    qreal padding;
    qreal card;
  };
  // Widths stand on both sides of the 600 and 840 breakpoints. From 600 to 1200 the padding grows
  // from 16 to 48 and the card from 130 to 180 in a straight line: 840 is 0.4 of the way, so 16 +
  // 0.4 × 32 = 28.8 and 130 + 0.4 × 50 = 150. Outside that range both stay at their end values.
  const Case cases[] = {
      {360, false, false, 16, 130}, {599, false, false, 16, 130},
      {600, true, false, 16, 130},  {839, true, false, 28.746667, 149.916667},
      {840, true, true, 28.8, 150}, {1200, true, true, 48, 180},
      {1920, true, true, 48, 180},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isTablet(c.width), c.tablet) << c.width;
    EXPECT_EQ(isLargeScreen(c.width), c.large) << c.width;
    EXPECT_NEAR(horizontalPadding(at(c.width)), c.padding, 1e-3) << c.width;
    EXPECT_NEAR(cardWidth(at(c.width)), c.card, 1e-3) << c.width;
  }
  // The card scale multiplies the width found for the window: 180 × 0.5.
  EXPECT_EQ(cardWidth(at(1200, 800, 0.5)), 90);
  ResponsiveContext tv = at(600);
  tv.isTv = true;
  // The same width without the TV flag gives 16, so the flag overrides the width rule.
  EXPECT_EQ(horizontalPadding(tv), 48);
}

TEST(Responsive, GridColumnsRoundAndClamp) {
  EXPECT_EQ(gridCrossAxisCount(at(360)), 2);              // (360 − 32 + 10) / 140 ≈ 2.4
  // (8000 − 96 + 10) / (90 + 10) is about 79, far past the cap.
  EXPECT_EQ(gridCrossAxisCount(at(8000, 800, 0.5)), 12);  // never more than 12
  EXPECT_EQ(gridCrossAxisCount(at(1400)), 7);             // (1400 − 96 + 10) / 190 ≈ 6.9
  EXPECT_EQ(gridCrossAxisCount(at(1400), 4), 4);          // `max` caps 7 to 4
  // `max` is a ceiling, not a wish: 9 leaves the 7 that fit.
  EXPECT_EQ(gridCrossAxisCount(at(1400), 9), 7);
}

TEST(Responsive, HeroHeightAndViewportScale) {
  // A short height wins even over the minimum of 280 seen two lines below. With height to spare
  // the card is 16:9, 1000 × 9 / 16 = 562.5, and a 300 wide one, at 168.75, is raised to 280.
  EXPECT_DOUBLE_EQ(largeHeroCardHeight(1000, 300), 216);
  EXPECT_DOUBLE_EQ(largeHeroCardHeight(1000, 1000), 562.5);
  EXPECT_DOUBLE_EQ(largeHeroCardHeight(300, 1000), 280);
  // With plenty of room the context's own scale is kept up to 1.3. A small second argument brings
  // it down, here from 1 to 0.5.
  EXPECT_DOUBLE_EQ(cardScaleForViewport(at(600, 800, 1.2), 5000), 1.2);
  EXPECT_DOUBLE_EQ(cardScaleForViewport(at(600, 800, 2.0), 5000), 1.3);
  EXPECT_DOUBLE_EQ(cardScaleForViewport(at(600), 200), 0.5);
}

TEST(Responsive, RowAndTitleHeights) {
  // Two lines of 15-point text at 1.4: 2 × ceil(21) = 42; the footer 52.
  EXPECT_EQ(contentTitleHeight(at(600)), 42);
  EXPECT_EQ(contentCardFooterHeight(at(600)), 52);
  // 1.5 × 130 + max(41, 52).
  EXPECT_EQ(contentRowHeight(at(600)), 247);
  EXPECT_EQ(continueWatchingCardWidth(at(1200)), 220);
  EXPECT_EQ(continueWatchingRowHeight(at(1200)), 260);
  // Two gaps of 5 lie between three columns: (430 − 10) / 3 = 140. The height is 210 + 52 = 262
  // and the row stride 270.
  const ContentGridTile tile = contentGridTile(at(600), 430, 3, 5, 8);
  EXPECT_EQ(tile.width, 140);
  EXPECT_EQ(tile.height, 1.5 * 140 + 52);
  EXPECT_EQ(tile.crossAxisStride, 145);
  EXPECT_EQ(tile.mainAxisStride, tile.height + 8);
}

// The tile QML binds to: the extent less the gaps shared by the columns,
// the 2:3 artwork over a footer of two small-title lines and 10.
TEST(Responsive, ContentGridTileSharesTheExtentAndGrowsItsFooterWithTheText) {
  struct Case {
    const char* name;
    qreal extent;
    int columns;
    qreal crossSpacing, mainSpacing, textScale;
    qreal width, height;
  };
  // Seven columns share six gaps: (1184 − 72) / 7 is about 158.86. The 52 is the footer at text
  // scale 1, two lines of 21 and 10.
  const Case cases[] = {
      {"seven columns of a 1280 page", 1184, 7, 12, 12, 1, 1112.0 / 7, 1.5 * 1112.0 / 7 + 52},
      // 2 × ceil(15 × 1.3 × 1.4 = 27.3) + 10.
      {"enlarged text", 430, 3, 5, 8, 1.3, 140, 210 + 66},
      {"different row and column gaps", 430, 3, 5, 20, 1, 140, 210 + 52},
      {"one column", 300, 1, 10, 10, 1, 300, 450 + 52},
      // Gaps wider than the extent leave no artwork, only the footer.
      {"gaps wider than the extent", 20, 4, 10, 10, 1, 0, 52},
      {"no columns counts as one", 200, 0, 10, 10, 1, 200, 300 + 52},
  };
  for (const auto& c : cases) {
    // The static form takes plain numbers instead of a context, so the text scale is an argument
    // of its own.
    const ContentGridTile tile = Responsive::contentGridTile(c.extent, c.columns, c.crossSpacing,
                                                             c.mainSpacing, c.textScale);
    EXPECT_NEAR(tile.width, c.width, 1e-9) << c.name;
    EXPECT_NEAR(tile.height, c.height, 1e-9) << c.name;
    // The stride includes the gap even when the artwork has no width: 0 + 10 in the case of too
    // wide gaps.
    EXPECT_NEAR(tile.crossAxisStride, c.width + c.crossSpacing, 1e-9) << c.name;
    EXPECT_NEAR(tile.mainAxisStride, c.height + c.mainSpacing, 1e-9) << c.name;
  }
}

TEST(HomeCardDimensions, StylesFollowTheWindowAndTheHeightLimit) {
  struct Case {
    const char* name;
    ResponsiveContext context;
    std::optional<HomeCardStyle> style;
    bool continueWatching;
    qreal width, imageHeight, rowHeight;
  };
  // Large and wide images are 16:9: 560 gives 315 and 360 gives 202.5. The plain card is 2:3, 130
  // by 195. On the short window the height rules and the width follows from it, 172 × 16 / 9 ≈
  // 305.78.
  const Case cases[] = {
      {"large in 1280 × 720", at(1280, 720), HomeCardStyle::large, false, 560, 315, 339},
      {"plain card", at(600), std::nullopt, false, 130, 195, 247},
      {"wide in 1280 × 720", at(1280, 720), HomeCardStyle::wide, false, 360, 202.5, 254.5},
      {"large on a short window", at(1280, 300), HomeCardStyle::large, true, 305.7777, 172, 180},
  };
  for (const auto& c : cases) {
    const auto d = HomeCardDimensions::of(c.context, c.style, c.continueWatching);
    EXPECT_NEAR(d.width, c.width, 1e-3) << c.name;
    EXPECT_NEAR(d.imageHeight, c.imageHeight, 1e-3) << c.name;
    EXPECT_NEAR(d.rowHeight, c.rowHeight, 1e-3) << c.name;
  }
}

TEST(CardScaleScope, TheNearestScopeGivesTheScaleAndNoneGivesOne) {
  QQuickItem loose;
  EXPECT_EQ(CardScaleScope::of(&loose), 1.0);
  CardScaleScope outer;
  outer.setCardScale(1.2);
  // Nested scales do not multiply: an item under the inner scope gets 0.7, not 1.2 × 0.7.
  CardScaleScope inner(&outer);
  inner.setCardScale(0.7);
  QQuickItem underOuter(&outer);
  QQuickItem underInner(&inner);
  EXPECT_EQ(CardScaleScope::of(&underOuter), 1.2);
  EXPECT_EQ(CardScaleScope::of(&underInner), 0.7);
}

// The attached scale follows its scope's later changes and a new parent.
TEST(CardScaleScope, TheAttachedScaleFollowsTheScopeAndANewParent) {
  // Parents are declared before their children, so on leaving the test the children are destroyed
  // first and detach from parents that still exist.
  CardScaleScope outer;
  outer.setCardScale(1.2);
  CardScaleScope inner(&outer);
  inner.setCardScale(0.7);
  QQuickItem row(&inner);
  CardScaleScopeAttached* attached = CardScaleScope::qmlAttachedProperties(&row);
  QSignalSpy changed(attached, &CardScaleScopeAttached::cardScaleChanged);
  EXPECT_EQ(attached->cardScale(), 0.7);
  inner.setCardScale(0.5);
  EXPECT_EQ(attached->cardScale(), 0.5);
  row.setParentItem(&outer);
  EXPECT_EQ(attached->cardScale(), 1.2);
  inner.setCardScale(0.9);  // no longer its scope
  EXPECT_EQ(attached->cardScale(), 1.2);
  row.setParentItem(nullptr);
  EXPECT_EQ(attached->cardScale(), 1.0);
  // The changes are 0.7 to 0.5, 0.5 to 1.2 and 1.2 to 1. The 0.9 set on the scope the row had left
  // adds none.
  EXPECT_EQ(changed.count(), 3);
}

}  // namespace
}  // namespace ombrix
