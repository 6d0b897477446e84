#pragma once

#include "profile_shots.h"

namespace ombrix {

// The guide grid over twelve channels with a day of programmes, the
// selection on the programme on air (1280×800 and 500×900).
bool shootGuideGrid(const ShootFile& shoot);

}  // namespace ombrix
