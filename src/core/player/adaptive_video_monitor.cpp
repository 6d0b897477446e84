/*
 * Ranks each suggested quality level against the held one and reports a difference through a
 * callback. observe leaves the held level alone: until the owner calls reset or syncToLevel, the
 * same suggestion is reported again.
 */
#include "core/player/adaptive_video_monitor.h"

namespace ombrix {

int qualityLevelRank(QualityLevel level) {
  switch (level) {
    case QualityLevel::high:
      return 2;
    case QualityLevel::medium:
      return 1;
    case QualityLevel::low:
      return 0;
  }
  return 0;
}

void AdaptiveVideoMonitor::reset(QualityLevel level) {
  level_ = level;
  lastReading_.reset();
  downgradeCount_ = 0;
  upgradeCount_ = 0;
  lastDowngradeAt_.reset();
  lastUpgradeAt_.reset();
}

void AdaptiveVideoMonitor::syncToLevel(QualityLevel level, DateTime now) {
  // Must come first, because reset clears both time stamps.
  reset(level);
  lastDowngradeAt_ = now;
  lastUpgradeAt_ = now;
}

void AdaptiveVideoMonitor::observe(QualityLevel suggested) {
  lastReading_ = suggested;
  if (qualityLevelRank(suggested) < qualityLevelRank(level_)) {
    // Counted before the callback, which may itself call reset and clear the counter.
    ++downgradeCount_;
    if (onDowngrade_) onDowngrade_(suggested);
  } else if (qualityLevelRank(suggested) > qualityLevelRank(level_)) {
    ++upgradeCount_;
    if (onUpgrade_) onUpgrade_(suggested);
  }
}

}  // namespace ombrix
