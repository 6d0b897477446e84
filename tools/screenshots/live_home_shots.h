#pragma once

#include "profile_shots.h"

namespace ombrix {

// The live home with its rails, topic shortcuts and groups (1280×800 and
// 500×900; in TV mode 1920×1080).
bool shootLiveHome(const ShootFile& shoot);

}  // namespace ombrix
