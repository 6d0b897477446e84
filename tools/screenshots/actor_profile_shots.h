#pragma once

#include "profile_shots.h"

namespace ombrix {

// The person page: a picture, the facts and both grids, wide and narrow;
// the same page on the TV layout at 1080p.
bool shootActorProfile(const ShootFile& shoot);

}  // namespace ombrix
