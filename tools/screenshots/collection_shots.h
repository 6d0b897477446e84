#pragma once

#include "profile_shots.h"

namespace ombrix {

// The IPTV collection screen (results, a failed further page, Movies,
// empty, scope failure) at 1280×800 and 500×900, and the home rows of
// collections (normal, compact, large text, right-to-left) at those sizes
// and on the TV layout.
bool shootCollectionViews(const ShootFile& shoot);

}  // namespace ombrix
