#include "app/kit/staggered_zoom.h"

#include <algorithm>
#include <cmath>

namespace ombrix {

namespace {

constexpr qreal kStepPerIndex = 0.07;
constexpr qreal kLatestStart = 0.35;
constexpr qreal kLength = 0.58;
constexpr qreal kFrom = 0.76;
constexpr qreal kOvershoot = 1.04;
// The share of the item's run spent growing to the overshoot.
constexpr qreal kGrowShare = 0.7;

qreal zoomEaseOut(qreal t) { return 1 - std::pow(1 - t, 3); }
qreal zoomEaseInOut(qreal t) { return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2; }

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
  const qreal start = std::min(kStepPerIndex * std::max(index, 0), kLatestStart);
  const qreal end = std::min(start + kLength, 1.0);
  return std::clamp((progress - start) / (end - start), 0.0, 1.0);
}

qreal StaggeredZoomLogic::opacityAt(qreal progress, int index) {
  return zoomEaseOut(localProgress(progress, index));
}

qreal StaggeredZoomLogic::scaleAt(qreal progress, int index) {
  const qreal t = localProgress(progress, index);
  if (t < kGrowShare) return kFrom + (kOvershoot - kFrom) * zoomEaseOut(t / kGrowShare);
  return kOvershoot + (1.0 - kOvershoot) * zoomEaseInOut((t - kGrowShare) / (1 - kGrowShare));
}

}  // namespace ombrix
