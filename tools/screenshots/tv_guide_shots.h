#pragma once

#include "profile_shots.h"

namespace ombrix {

// The TV guide under the TV flag at 1920×1080 and 1280×720: Home, a
// category in guide mode (the programme grid) and in grid mode (the
// channel panel), each with the preview banner.
bool shootTvGuide(const ShootFile& shoot);

}  // namespace ombrix
