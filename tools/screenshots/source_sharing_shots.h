#pragma once

#include "profile_shots.h"

namespace ombrix {

// The share screen with two shares, the source-priority sheet and the
// provider expiry banner on Home, wide and narrow.
bool shootSourceSharing(const ShootFile& shoot);

}  // namespace ombrix
