#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include <QRectF>
#include <Qt>

namespace ombrix {

// A move of keyboard focus by an arrow key.
enum class TraversalDirection { up, down, left, right };

// The arrow key that means "next" along a row: "ArrowLeft" in a
// right-to-left layout, "ArrowRight" otherwise (logical key names).
std::string nextNavigationKey(Qt::LayoutDirection layout);
// "ArrowRight" in a right-to-left layout, "ArrowLeft" otherwise.
std::string previousNavigationKey(Qt::LayoutDirection layout);
// Left in a right-to-left layout, right otherwise.
TraversalDirection nextTraversalDirection(Qt::LayoutDirection layout);
// The direction of an arrow key (Qt::Key_Up …); none for any other key.
std::optional<TraversalDirection> arrowDirection(int qtKey);

// The spatial search behind arrow-key focus moves, over scene rectangles.
//
// A candidate lies in `direction` from `from` when it reaches further that
// way than `from` and starts at or beyond `from`'s near edge (so a slightly
// enlarged focused card still finds its overlapping neighbour). Candidates
// that share `from`'s band (overlap it across the direction of travel) win
// over the others; among equals the smallest 13·major² + minor² wins (major:
// the gap along the direction, minor: the offset of the centres across it).
// Ties keep the earlier candidate. None when no candidate lies that way.
std::optional<size_t> nearestInDirection(const QRectF& from, std::span<const QRectF> candidates,
                                         TraversalDirection direction);

// Where a scope that wraps goes when nothing lies in `direction`: the
// candidate in `from`'s band farthest the other way (the start of the row
// for right, the top of the column for down). None when no candidate shares
// the band (Left in a column goes nowhere).
std::optional<size_t> wrapTarget(const QRectF& from, std::span<const QRectF> candidates,
                                 TraversalDirection direction);

// The first candidate in reading order: the topmost row (rectangles whose
// tops lie within half a height of each other count as one row), then the
// start edge of `layout`.
std::optional<size_t> firstInReadingOrder(std::span<const QRectF> candidates,
                                          Qt::LayoutDirection layout);

}  // namespace ombrix
