// The arrow-key search over scene rectangles, and the next/previous keys of
// each layout direction.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/focus/directional_navigation.h"

namespace ombrix {
namespace {

using D = TraversalDirection;

// A grid of 100 × 60 cards, 4 per row, 10 apart; 10 cards (the last row
// holds two).
std::vector<QRectF> grid() {
  std::vector<QRectF> cards;
  for (int i = 0; i < 10; ++i) cards.emplace_back((i % 4) * 110, (i / 4) * 70, 100, 60);
  return cards;
}

TEST(DirectionalNavigation, NextAndPreviousFollowTheLayoutDirection) {
  EXPECT_EQ(nextNavigationKey(Qt::LeftToRight), "ArrowRight");
  EXPECT_EQ(previousNavigationKey(Qt::LeftToRight), "ArrowLeft");
  EXPECT_EQ(nextNavigationKey(Qt::RightToLeft), "ArrowLeft");
  EXPECT_EQ(previousNavigationKey(Qt::RightToLeft), "ArrowRight");
  EXPECT_EQ(nextTraversalDirection(Qt::RightToLeft), D::left);
  EXPECT_EQ(nextTraversalDirection(Qt::LeftToRight), D::right);
  EXPECT_EQ(arrowDirection(Qt::Key_Up), D::up);
  EXPECT_FALSE(arrowDirection(Qt::Key_Tab));
}

TEST(DirectionalNavigation, GridMoves) {
  const auto cards = grid();
  struct Case {
    int from;
    D direction;
    std::optional<size_t> to;
  };
  const Case cases[] = {
      {0, D::right, 1},
      {1, D::left, 0},
      {0, D::down, 4},
      {5, D::up, 1},
      {3, D::right, {}},
      {0, D::left, {}},
      {0, D::up, {}},
      {9, D::down, {}},
      // The last row holds two cards: from the fourth column down goes to
      // the nearest of them.
      {7, D::down, 9},
      {6, D::down, 9},
      {9, D::up, 5},
      {8, D::right, 9},
  };
  for (const Case& c : cases) {
    std::vector<QRectF> others;
    std::vector<size_t> index;
    for (size_t i = 0; i < cards.size(); ++i) {
      if (static_cast<int>(i) == c.from) continue;
      others.push_back(cards[i]);
      index.push_back(i);
    }
    const auto found = nearestInDirection(cards[c.from], others, c.direction);
    const std::optional<size_t> to = found ? std::optional(index[*found]) : std::nullopt;
    EXPECT_EQ(to, c.to) << "from " << c.from << " direction " << static_cast<int>(c.direction);
  }
}

TEST(DirectionalNavigation, AnEnlargedFocusedCardStillFindsItsNeighbours) {
  // Card 0 drawn at 105 % overlaps its neighbours' edges.
  const QRectF focused(-2.5, -1.5, 105, 63);
  const std::vector<QRectF> others{{102, 0, 100, 60}, {0, 62, 100, 60}};
  EXPECT_EQ(nearestInDirection(focused, others, D::right), 0u);
  EXPECT_EQ(nearestInDirection(focused, others, D::down), 1u);
}

TEST(DirectionalNavigation, ItemsInTheBandWinOverCloserOnesBesideIt) {
  // A full-width row below, and a small button just below but off to the side.
  const QRectF from(0, 0, 200, 40);
  const std::vector<QRectF> others{{400, 45, 40, 40}, {0, 200, 200, 40}};
  EXPECT_EQ(nearestInDirection(from, others, D::down), 1u);
}

TEST(DirectionalNavigation, WrapGoesToTheOtherEndOfTheBand) {
  const auto cards = grid();
  EXPECT_EQ(wrapTarget(cards[3], cards, D::right), 0u);
  EXPECT_EQ(wrapTarget(cards[0], cards, D::left), 3u);
  EXPECT_EQ(wrapTarget(cards[9], cards, D::down), 1u);
  EXPECT_EQ(wrapTarget(cards[0], cards, D::up), 8u);
  EXPECT_FALSE(wrapTarget(cards[0], {}, D::up));
}

TEST(DirectionalNavigation, ReadingOrderStartsAtTheTopStartCorner) {
  // Slightly uneven tops still count as one row.
  const std::vector<QRectF> items{{300, 4, 50, 40}, {0, 60, 50, 40}, {100, 0, 50, 40}};
  EXPECT_EQ(firstInReadingOrder(items, Qt::LeftToRight), 2u);
  EXPECT_EQ(firstInReadingOrder(items, Qt::RightToLeft), 0u);
  EXPECT_FALSE(firstInReadingOrder({}, Qt::LeftToRight));
}

}  // namespace
}  // namespace ombrix
