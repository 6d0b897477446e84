/*
 * Pins the arithmetic behind the poster mosaic of the sign-in pages without loading a view. Window
 * size, keyboard inset and a permission flag go into a page layout, which decides between a side
 * panel, a top strip or neither. A box and a poster list go into a wall of tiles, and an alignment
 * into the fade over it. The free functions compute plain values from their arguments; two model
 * classes are then driven through setters to show that they follow the same numbers. Many expected
 * values sit exactly at a limit, so a shifted bound fails here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/auth/auth_mosaic_model.h"
#include "app/auth/auth_mosaic_wall.h"
#include "app/auth/auth_page_layout.h"

namespace ombrix {
namespace {

// Limits are tried from both sides: width 880 against 879 for the side panel, height 680 against
// 679 for the strip. The side panel excludes the strip, even at 1280 × 800, which is tall enough
// for either.
TEST(AuthPageLayout, MosaicPlacementByWindowSizeAndKeyboard) {
  struct Case {
    double width, height, keyboard;
    bool mosaic, side, strip;
  };
  const Case cases[] = {
      {1280, 800, 0, true, true, false},
      {880, 500, 0, true, true, false},   // exactly 880: side panel, whatever the height
      {879, 800, 0, true, false, true},   // 879: the strip
      {879, 679, 0, true, false, false},  // too short for the strip
      {500, 680, 0, true, false, true},
      {500, 900, 300, true, false, false},  // keyboard open: no mosaic at all
      {1280, 800, 0, false, false, false},  // the screen does not allow it
  };
  for (const Case& c : cases) {
    const AuthPageLayout l = authPageLayout({c.width, c.height, c.keyboard, c.mosaic});
    EXPECT_EQ(l.sideMosaic, c.side) << c.width << "x" << c.height;
    EXPECT_EQ(l.topStrip, c.strip) << c.width << "x" << c.height;
    if (c.side) {
      EXPECT_DOUBLE_EQ(l.sideMosaicWidth, 0.47 * c.width);
    }
  }
}

TEST(AuthPageLayout, StripPushesTheFormDownWithinBounds) {
  // 680 is the lowest height that still gets the strip, and 102 is the inset there. At 2000 it is
  // 122, the same as for the 860 high model below, so the growth has stopped by then.
  EXPECT_DOUBLE_EQ(authPageLayout({500, 680, 0, true}).insetTop, 102);
  EXPECT_DOUBLE_EQ(authPageLayout({500, 2000, 0, true}).insetTop, 122);
  const AuthPageLayout plain = authPageLayout({500, 500, 0, true});
  EXPECT_DOUBLE_EQ(plain.insetTop, 24);
  EXPECT_FALSE(plain.alignTop);
  EXPECT_TRUE(authPageLayout({500, 900, 0, true}).alignTop);
  // Closing the keyboard brings the strip back.
  AuthPageLayoutModel model;
  // Inputs arrive one at a time, and the results have to match whatever is held after the last
  // setter.
  model.setMosaic(true);
  model.setWidth(400);
  model.setHeight(860);
  model.setKeyboardInset(320);
  EXPECT_FALSE(model.topStrip());
  model.setKeyboardInset(0);
  EXPECT_TRUE(model.topStrip());
  EXPECT_DOUBLE_EQ(model.insetTop(), 122);
}

TEST(AuthMosaicWall, TooSmallBoxesDrawNothing) {
  // A size of 8 is still too small on either axis: 32 / 4 = 8 per column draws nothing, nor does a
  // height of 8, while 33 / 4 = 8.25 with a height of 9 does.
  EXPECT_TRUE(authMosaicWall({4, 3, 32, 400, 1, {}}).tiles.empty());  // 8 per column
  EXPECT_TRUE(authMosaicWall({4, 3, 400, 8, 1, {}}).tiles.empty());
  EXPECT_FALSE(authMosaicWall({4, 3, 33, 9, 1, {}}).tiles.empty());
}

TEST(AuthMosaicWall, GeometryOfColumnsAndTiles) {
  // 5 columns of 120: pitch 177.6, ceil(800 / 177.6) + 2 = 7 tiles each.
  const AuthMosaicWall wall = authMosaicWall({5, 3, 600, 800, 1, {}});
  // Tiles are stored column by column, so tile 7 opens column 1. It is 8 narrower than its column
  // and 8 shorter than the pitch: x = 120 + 4, width = 112, height = 177.6 − 8. The column is
  // shifted up by 0.72 of a pitch, to about −127.87.
  ASSERT_EQ(wall.tilesPerColumn, 7);
  ASSERT_EQ(wall.tiles.size(), 35u);
  EXPECT_EQ(wall.decodeWidth, 240);              // ceil(1.24 × 112) = 139, raised to 240
  const AuthMosaicTile& second = wall.tiles[7];  // column 1, tile 0
  EXPECT_DOUBLE_EQ(second.x, 124);
  EXPECT_DOUBLE_EQ(second.width, 112);
  EXPECT_NEAR(second.y, -0.72 * 177.6, 1e-9);
  EXPECT_NEAR(second.height, 169.6, 1e-9);
  EXPECT_NEAR(wall.tiles[8].y - second.y, 177.6, 1e-9);
  // `index` runs across the columns, not in storage order: column + columns × row gives 6 for the
  // tile stored at 8.
  EXPECT_EQ(wall.tiles[8].index, 1 + 5 * 1);
  EXPECT_EQ(wall.tiles[8].tone, 0);
  // Column 6 takes the first shift again.
  const AuthMosaicWall seven = authMosaicWall({7, 3, 700, 300, 1, {}});
  EXPECT_DOUBLE_EQ(seven.tiles[size_t{6} * seven.tilesPerColumn].y, seven.tiles[0].y);
  // A short box still gets the minimum number of tiles.
  EXPECT_EQ(authMosaicWall({4, 6, 400, 60, 1, {}}).tilesPerColumn, 6);
}

TEST(AuthMosaicWall, PostersRepeatAndUseTheLargerVariantOnlyWhenNeeded) {
  const std::vector<std::string> posters = {
      "https://img/t/p/w342/a.jpg", "https://img/t/p/w342/b.jpg", "https://img/t/p/w342/c.jpg"};
  const AuthMosaicWall small = authMosaicWall({2, 3, 400, 400, 1, posters});
  // 200-wide columns: ceil(1.24 × 192) = 239 → 240, the small variant.
  EXPECT_EQ(small.decodeWidth, 240);
  EXPECT_EQ(small.tiles[0].poster, posters[0]);
  EXPECT_EQ(small.tiles[1].poster, posters[2]);  // column 0, tile 1: index 2
  // At pixel ratio 2 the width is ceil(1.24 × 192 × 2) = 477, more than the 342 of the small
  // address, so w500 is used. The single 1000 wide column at ratio 3 would need far more and is
  // held at 500.
  const AuthMosaicWall sharp = authMosaicWall({2, 3, 400, 400, 2, posters});
  EXPECT_EQ(sharp.decodeWidth, 477);
  EXPECT_EQ(sharp.tiles[0].poster, "https://img/t/p/w500/a.jpg");
  EXPECT_EQ(authMosaicWall({1, 3, 1000, 400, 3, posters}).decodeWidth, 500);
  // Only the first size segment is replaced, and a width of exactly 342 is still served by the
  // small variant.
  EXPECT_EQ(authMosaicPosterAddress("https://x/t/p/w342/t/p/w342/a.jpg", 400),
            "https://x/t/p/w500/t/p/w342/a.jpg");
  EXPECT_EQ(authMosaicPosterAddress("https://x/t/p/w342/a.jpg", 342), "https://x/t/p/w342/a.jpg");
  // No posters: every tile keeps its plain backing.
  for (const auto& tile : authMosaicWall({4, 3, 400, 400, 1, {}}).tiles)
    EXPECT_TRUE(tile.poster.empty());
}

TEST(AuthMosaicWall, FadeFollowsAlignmentDirectionAndBrightness) {
  const AuthMosaicFade ltr = authMosaicFade(AuthMosaicAlignment::end, false, true);
  EXPECT_EQ(ltr.kind, AuthMosaicFade::Kind::horizontal);
  EXPECT_FALSE(ltr.towardsLeft);
  // The box loses 1 percent at the edge the fade runs towards: 200 becomes 198 at the right,
  // starts at x = 2 when mirrored, and 100 becomes 99 at the bottom. The radial fade cuts nothing.
  EXPECT_EQ(ltr.edge.getClip(QSizeF(200, 100)), QRectF(0, 0, 198, 100));
  EXPECT_DOUBLE_EQ(ltr.stops.front().opacity, 0.18);
  EXPECT_EQ(ltr.stops.back(), (AuthMosaicFade::Stop{0.98, 1.0}));
  const AuthMosaicFade rtl = authMosaicFade(AuthMosaicAlignment::end, true, false);
  EXPECT_TRUE(rtl.towardsLeft);
  EXPECT_EQ(rtl.edge.getClip(QSizeF(200, 100)), QRectF(2, 0, 198, 100));
  EXPECT_DOUBLE_EQ(rtl.stops.front().opacity, 0.48);
  const AuthMosaicFade strip = authMosaicFade(AuthMosaicAlignment::bottomCenter, false, true);
  EXPECT_EQ(strip.kind, AuthMosaicFade::Kind::vertical);
  EXPECT_EQ(strip.edge.getClip(QSizeF(200, 100)), QRectF(0, 0, 200, 99));
  const AuthMosaicFade none = authMosaicFade(AuthMosaicAlignment::none, false, true);
  EXPECT_EQ(none.kind, AuthMosaicFade::Kind::radial);
  EXPECT_DOUBLE_EQ(none.radius, 0.88);
  EXPECT_EQ(none.edge.getClip(QSizeF(200, 100)), QRectF(0, 0, 200, 100));
}

TEST(AuthMosaicModel, RowsFollowTheBoxAndPosters) {
  AuthMosaicModel model;
  model.setColumns(4);
  model.setBoxWidth(400);
  model.setBoxHeight(300);
  const int tiles = model.rowCount();
  ASSERT_GT(tiles, 0);
  EXPECT_EQ(model.data(model.index(0), AuthMosaicModel::Poster).toString(), "");
  int changes = 0;
  // Connected after the rows exist, so the count covers just the poster change, which must arrive
  // as a single dataChanged.
  QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changes; });
  model.setPosters({"p0", "p1"});
  EXPECT_EQ(changes, 1);  // same rows, new contents
  EXPECT_EQ(model.data(model.index(0), AuthMosaicModel::Poster).toString(), "p0");
  // 8 / 4 = 2 per column is under the wall's minimum, so the model empties.
  model.setBoxWidth(8);
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_NEAR(model.tilt(), -0.115 * 180 / M_PI, 1e-9);
}

}  // namespace
}  // namespace ombrix
