#pragma once

#include "profile_shots.h"

namespace ombrix {

// Live channel tiles (rows with copies, a quality and the guide placeholder;
// grid cards with programme times) and the live quality picker over them,
// wide and narrow, and under the TV flag at 1080p.
bool shootLiveTiles(const ShootFile& shoot);

}  // namespace ombrix
