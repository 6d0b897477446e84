#pragma once

#include "profile_shots.h"

namespace ombrix {

// The release calendar (a week with episodes, the same with the status
// line, an empty week, the error view) wide and narrow, and its TV form at
// 1080p; the new-episode badge row (1, 2, 12, 100).
bool shootTrackingViews(const ShootFile& shoot);

}  // namespace ombrix
