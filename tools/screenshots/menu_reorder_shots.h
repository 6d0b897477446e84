#pragma once

#include "profile_shots.h"

namespace ombrix {

// The menu reorder sheet with a moved and a hidden entry: the desktop list
// wide and narrow, the TV cards at 1080p and 720p.
bool shootMenuReorderSheet(const ShootFile& shoot);

}  // namespace ombrix
