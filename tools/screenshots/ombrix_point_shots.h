#pragma once

#include "profile_shots.h"

namespace ombrix {

// The community reviews view, the standalone rating form and the ratings
// pill's panel over the stand-in backend, at 1280×800 and 500×900, and on
// the TV layout at 1920×1080 and 1280×720.
bool shootOmbrixPointViews(const ShootFile& shoot);

}  // namespace ombrix
