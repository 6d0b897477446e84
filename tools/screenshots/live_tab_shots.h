#pragma once

#include "profile_shots.h"

namespace ombrix {

// The live tab: a category as a list and as a grid (1280×800), the phone
// pager (500×900), the sync waiting card and the favourites reorder list
// (both sizes).
bool shootLiveTab(const ShootFile& shoot);

}  // namespace ombrix
