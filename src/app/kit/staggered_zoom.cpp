/*
 * Turns one shared run and an item's index into that item's opacity and scale. Both map the run
 * through localProgress first and then apply their own easing, so the index shifts only the
 * timing. The setters do no maths: they emit changed, and the getters compute afresh on each read.
 */
#include "app/kit/staggered_zoom.h"

#include <algorithm>
#include <cmath>

#include "app/kit/decorative_pieces.h"

namespace ombrix {

namespace {

constexpr qreal kStepPerIndex = 0.07;
constexpr qreal kLatestStart = 0.35;
constexpr qreal kLength = 0.58;
constexpr qreal kFrom = 0.76;
constexpr qreal kOvershoot = 1.04;
// The share of the item's run spent growing to the overshoot.
constexpr qreal kGrowShare = 0.72;

// The entrance's curve, a quick start that settles softly.
qreal zoomEntranceCurve(qreal t) { return cubicBezierEase(0.16, 1.0, 0.3, 1.0, t); }
qreal zoomEaseOutCubic(qreal t) { return 1 - std::pow(1 - t, 3); }

}  // namespace

void StaggeredZoomLogic::setProgress(qreal v) {
  if (qFuzzyCompare(progress_, v)) return;
  progress_ = v;
  emit changed();
}

void StaggeredZoomLogic::setIndex(int v) {
  if (index_ == v) return;
  index_ = v;
  emit changed();
}

void StaggeredZoomLogic::setReducedMotion(bool v) {
  if (reducedMotion_ == v) return;
  reducedMotion_ = v;
  emit changed();
}

qreal StaggeredZoomLogic::localProgress(qreal progress, int index) {
  // Negative indexes count as 0, and items from index 5 on start together at 0.35. Index 2 runs
  // from 0.14 to 0.72, so progress 0.43 gives 0.29 / 0.58 = 0.5.
  const qreal start = std::min(kStepPerIndex * std::max(index, 0), kLatestStart);
  const qreal end = std::min(start + kLength, 1.0);
  return std::clamp((progress - start) / (end - start), 0.0, 1.0);
}

qreal StaggeredZoomLogic::opacityAt(qreal progress, int index) {
  return zoomEntranceCurve(localProgress(progress, index));
}

qreal StaggeredZoomLogic::scaleAt(qreal progress, int index) {
  const qreal t = localProgress(progress, index);
  if (t < kGrowShare) return kFrom + (kOvershoot - kFrom) * zoomEntranceCurve(t / kGrowShare);
  // Starts at the overshoot, 1.04. At t = 0.86 the way back is half run: the ease gives 0.875, so
  // the scale is 1.04 - 0.04 × 0.875 = 1.005.
  return kOvershoot + (1.0 - kOvershoot) * zoomEaseOutCubic((t - kGrowShare) / (1 - kGrowShare));
}

}  // namespace ombrix
