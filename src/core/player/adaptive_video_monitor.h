#pragma once

#include <functional>
#include <optional>

#include "base/time/date_time.h"
#include "core/player/player_config.h"

namespace ombrix {

// Holds the engine quality level of one player screen and tells its owner
// when a reading asks for another level. Nothing samples the engine for it
// yet: a sampler (of dropped frames, for example) would feed `observe`.
//
// Thread affinity: the UI thread.
class AdaptiveVideoMonitor {
 public:
  using LevelCallback = std::function<void(QualityLevel)>;

  AdaptiveVideoMonitor(LevelCallback onDowngrade, LevelCallback onUpgrade)
      : onDowngrade_(std::move(onDowngrade)), onUpgrade_(std::move(onUpgrade)) {}

  QualityLevel level() const { return level_; }
  // A fresh start at `level`: no reading, counters and time stamps cleared.
  void reset(QualityLevel level);
  // The same, with both time stamps at `now` (after a level change).
  void syncToLevel(QualityLevel level, DateTime now);
  // One reading that suggests `suggested`: a lower level calls the downgrade
  // callback, a higher one the upgrade callback.
  void observe(QualityLevel suggested);

 private:
  LevelCallback onDowngrade_;
  LevelCallback onUpgrade_;
  QualityLevel level_ = QualityLevel::high;
  std::optional<QualityLevel> lastReading_;
  int downgradeCount_ = 0;
  int upgradeCount_ = 0;
  std::optional<DateTime> lastDowngradeAt_;
  std::optional<DateTime> lastUpgradeAt_;
};

// high > medium > low.
int qualityLevelRank(QualityLevel level);

}  // namespace ombrix
