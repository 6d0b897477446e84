#pragma once

#include "profile_shots.h"

namespace ombrix {

// The smart search page (intro, loading, results, message) and its entry
// tile, dark and light, at 1280×800 and 500×900, and under --tv at 1920×1080.
bool shootSmartSearch(const ShootFile& shoot);

}  // namespace ombrix
