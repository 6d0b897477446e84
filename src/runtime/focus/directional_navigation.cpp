/*
 * Picks where an arrow key takes focus, working on plain rectangles in one coordinate space and
 * returning an index into the candidates, or nothing. nearestInDirection() filters candidates by
 * liesBeyond(), then ranks them by band, gap and centre offset. wrapTarget() uses the same band
 * test but looks for the far end on the opposite side, and firstInReadingOrder() serves when there
 * is no starting rectangle. No state is kept, so the caller must hold its items in the same order
 * as the rectangles.
 */
#include "runtime/focus/directional_navigation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/focus/key_names.h"

namespace ombrix {

std::string nextNavigationKey(Qt::LayoutDirection layout) {
  return layout == Qt::RightToLeft ? "ArrowLeft" : "ArrowRight";
}

std::string previousNavigationKey(Qt::LayoutDirection layout) {
  return layout == Qt::RightToLeft ? "ArrowRight" : "ArrowLeft";
}

TraversalDirection nextTraversalDirection(Qt::LayoutDirection layout) {
  return layout == Qt::RightToLeft ? TraversalDirection::left : TraversalDirection::right;
}

std::optional<TraversalDirection> arrowDirection(int qtKey) {
  switch (logicalKey(qtKey, false)) {
    case LogicalKey::arrowUp:
      return TraversalDirection::up;
    case LogicalKey::arrowDown:
      return TraversalDirection::down;
    case LogicalKey::arrowLeft:
      return TraversalDirection::left;
    case LogicalKey::arrowRight:
      return TraversalDirection::right;
    default:
      return std::nullopt;
  }
}

namespace {

bool horizontal(TraversalDirection d) {
  return d == TraversalDirection::left || d == TraversalDirection::right;
}

// Both edges must lie strictly further along. Moving right from a rectangle spanning 0 to 100, one
// spanning 95 to 195 counts despite the overlap, while 10 to 90 (inside it) and 0 to 300 (same
// left edge) do not.
bool liesBeyond(const QRectF& from, const QRectF& to, TraversalDirection d) {
  switch (d) {
    case TraversalDirection::right:
      return to.left() > from.left() && to.right() > from.right();
    case TraversalDirection::left:
      return to.right() < from.right() && to.left() < from.left();
    case TraversalDirection::down:
      return to.top() > from.top() && to.bottom() > from.bottom();
    case TraversalDirection::up:
      return to.bottom() < from.bottom() && to.top() < from.top();
  }
  return false;
}

// Overlaps `from` across the direction of travel.
bool inBand(const QRectF& from, const QRectF& to, TraversalDirection d) {
  // Strict comparisons: rectangles that merely touch along an edge do not share a band.
  if (horizontal(d)) return to.top() < from.bottom() && to.bottom() > from.top();
  return to.left() < from.right() && to.right() > from.left();
}

double majorGap(const QRectF& from, const QRectF& to, TraversalDirection d) {
  switch (d) {
    case TraversalDirection::right:
      // Overlapping rectangles would give a negative gap, which squaring in the score would turn
      // into a distance; they count as 0.
      return std::max(0.0, to.left() - from.right());
    case TraversalDirection::left:
      return std::max(0.0, from.left() - to.right());
    case TraversalDirection::down:
      return std::max(0.0, to.top() - from.bottom());
    case TraversalDirection::up:
      return std::max(0.0, from.top() - to.bottom());
  }
  return 0;
}

double minorOffset(const QRectF& from, const QRectF& to, TraversalDirection d) {
  return horizontal(d) ? std::abs(to.center().y() - from.center().y())
                       : std::abs(to.center().x() - from.center().x());
}

// How far `to` reaches in direction `d` (larger: farther).
double reach(const QRectF& to, TraversalDirection d) {
  switch (d) {
    case TraversalDirection::right:
      return to.right();
    case TraversalDirection::left:
      // Negated because a smaller coordinate is farther this way, so the caller can compare with
      // `>` whatever the direction.
      return -to.left();
    case TraversalDirection::down:
      return to.bottom();
    case TraversalDirection::up:
      return -to.top();
  }
  return 0;
}

TraversalDirection opposite(TraversalDirection d) {
  switch (d) {
    case TraversalDirection::right:
      return TraversalDirection::left;
    case TraversalDirection::left:
      return TraversalDirection::right;
    case TraversalDirection::down:
      return TraversalDirection::up;
    case TraversalDirection::up:
      return TraversalDirection::down;
  }
  return d;
}

}  // namespace

std::optional<size_t> nearestInDirection(const QRectF& from, std::span<const QRectF> candidates,
                                         TraversalDirection direction) {
  std::optional<size_t> best;
  bool bestInBand = false;
  double bestScore = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < candidates.size(); ++i) {
    const QRectF& to = candidates[i];
    if (!liesBeyond(from, to, direction)) continue;
    const bool band = inBand(from, to, direction);
    if (best && bestInBand && !band) continue;
    const double major = majorGap(from, to, direction);
    const double minor = minorOffset(from, to, direction);
    // A gap of 10 with an offset of 30 scores 1300 + 900 = 2200 and beats a gap of 20 straight
    // ahead, which scores 5200.
    const double score = 13 * major * major + minor * minor;
    // The first candidate in the band replaces one outside it even with a worse score; the strict
    // `<` keeps the earlier of two equals.
    if (!best || (band && !bestInBand) || score < bestScore) {
      best = i;
      bestInBand = band;
      bestScore = score;
    }
  }
  return best;
}

std::optional<size_t> wrapTarget(const QRectF& from, std::span<const QRectF> candidates,
                                 TraversalDirection direction) {
  const TraversalDirection back = opposite(direction);
  std::optional<size_t> best;
  double bestReach = 0;
  double bestMinor = 0;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const QRectF& to = candidates[i];
    if (!inBand(from, to, direction)) continue;
    // Moving right, `back` is left and the reach is the negated left edge: left edges 240, 0 and
    // 120 give -240, 0 and -120, so the one at 0 wins.
    const double r = reach(to, back);
    const double minor = minorOffset(from, to, direction);
    if (!best || r > bestReach || (r == bestReach && minor < bestMinor)) {
      best = i;
      bestReach = r;
      bestMinor = minor;
    }
  }
  return best;
}

std::optional<size_t> firstInReadingOrder(std::span<const QRectF> candidates,
                                          Qt::LayoutDirection layout) {
  std::optional<size_t> best;
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (!best) {
      best = i;
      continue;
    }
    const QRectF& a = candidates[i];
    const QRectF& b = candidates[*best];
    // Heights 40 and 100 give a tolerance of 20: tops at 0 and 15 are one row, and the start edge
    // decides between them.
    const double rowTolerance = std::min(a.height(), b.height()) / 2;
    if (std::abs(a.top() - b.top()) > rowTolerance) {
      if (a.top() < b.top()) best = i;
      continue;
    }
    const bool earlier = layout == Qt::RightToLeft ? a.right() > b.right() : a.left() < b.left();
    if (earlier) best = i;
  }
  return best;
}

}  // namespace ombrix
