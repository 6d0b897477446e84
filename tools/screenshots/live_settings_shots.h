#pragma once

#include "profile_shots.h"

namespace ombrix {

// The live settings page and the channel management screen (browsing with
// a hidden and a renamed channel, and reordering), wide and narrow, then
// in TV mode at 1920×1080.
bool shootLiveSettingsScreens(const ShootFile& shoot);

}  // namespace ombrix
