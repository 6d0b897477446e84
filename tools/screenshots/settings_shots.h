#pragma once

#include "profile_shots.h"

namespace ombrix {

// The settings screen's overview and its account, services and about
// pages, and the settings search (every setting, a filtered list, no
// match), wide and narrow, then once more in TV mode.
bool shootSettingsScreens(const ShootFile& shoot);

}  // namespace ombrix
