#pragma once

#include <cmath>
#include <cstdint>

#include "base/time/date_time.h"

// The guide grid's time values, shared by its model, navigation and cells.
namespace ombrix::live_epg_grid {

inline constexpr double kGuideMinuteMs = 60000;
// How far before now the window starts when it follows the clock.
inline constexpr double kGuideNowLeadMs = 20 * kGuideMinuteMs;

inline double msOf(const DateTime& t) { return static_cast<double>(t.millisecondsSinceEpoch()); }

inline DateTime utcAt(double ms) {
  return DateTime::fromMillisecondsSinceEpoch(static_cast<int64_t>(std::llround(ms)), true);
}

}  // namespace ombrix::live_epg_grid
