#pragma once

#include "profile_shots.h"

namespace ombrix {

// The search page: idle, sections, grid, no results and the error, wide
// and narrow; and the TV page with its panel at 1080p.
bool shootSearchScreen(const ShootFile& shoot);

}  // namespace ombrix
