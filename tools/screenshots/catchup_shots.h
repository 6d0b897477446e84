#pragma once

#include "profile_shots.h"

namespace ombrix {

// The catch-up views: the programme details of a past programme with its
// replay, the programme sheet of a channel and the catch-up browser (1280×800
// and 500×900; in TV mode 1920×1080 and 1280×720).
bool shootCatchupViews(const ShootFile& shoot);

}  // namespace ombrix
