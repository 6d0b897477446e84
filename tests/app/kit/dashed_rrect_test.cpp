// The see-all card's outline: dashes of 6 and gaps of 5 laid along the
// rounded rectangle's contour, the last one cut at its end, and pieces that
// turn the corners.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/kit/dashed_rrect.h"

namespace ombrix {
namespace {

using Pieces = std::vector<std::pair<qreal, qreal>>;

TEST(DashedRRect, DashesOfSixGapsOfFiveTheLastCutAtTheEnd) {
  struct Case {
    qreal length;
    Pieces want;
  };
  const std::vector<Case> cases = {
      {0, {}},
      {4, {{0, 4}}},
      {11, {{0, 6}}},
      {12, {{0, 6}, {11, 12}}},
      {22, {{0, 6}, {11, 17}}},
      {25, {{0, 6}, {11, 17}, {22, 25}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(contourDashes(c.length), c.want);
  }
}

TEST(DashedRRect, PiecesFollowTheContourRoundItsCorners) {
  const QRectF box(0, 0, 100, 150);
  const qreal quarter = std::numbers::pi * 12 / 2;
  EXPECT_NEAR(roundedRectContourLength(box, 12), 2 * 76 + 2 * 126 + 4 * quarter, 1e-9);

  // The first dash lies on the top edge after the top-left corner.
  const QPainterPath first = roundedRectContourPiece(box, 12, 0, 6);
  EXPECT_EQ(QPointF(first.elementAt(0)), QPointF(12, 0));
  EXPECT_EQ(first.currentPosition(), QPointF(18, 0));

  // One that starts 6 before the top edge's end turns into the corner.
  const QPainterPath turning = roundedRectContourPiece(box, 12, 70, 82);
  EXPECT_EQ(QPointF(turning.elementAt(0)), QPointF(82, 0));
  const qreal angle = 6 / 12.0;  // radians swept on the corner
  const QPointF end = turning.currentPosition();
  EXPECT_NEAR(end.x(), 88 + 12 * std::sin(angle), 0.01);
  EXPECT_NEAR(end.y(), 12 - 12 * std::cos(angle), 0.01);

  // Dashed, the outline is one piece per dash, inset by half the stroke.
  const QPainterPath dashed = DashedRRect::outline(QSizeF(100, 150), 2, true);
  const QRectF inset(1, 1, 98, 148);
  const size_t dashes = contourDashes(roundedRectContourLength(inset, 12)).size();
  int moves = 0;
  for (int i = 0; i < dashed.elementCount(); ++i) moves += dashed.elementAt(i).isMoveTo() ? 1 : 0;
  EXPECT_EQ(static_cast<size_t>(moves), dashes);
  EXPECT_EQ(QPointF(dashed.elementAt(0)), QPointF(13, 1));
  EXPECT_EQ(DashedRRect::outline(QSizeF(100, 150), 2, false).boundingRect(), inset);
}

}  // namespace
}  // namespace ombrix
