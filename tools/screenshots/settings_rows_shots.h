#pragma once

#include "profile_shots.h"

namespace ombrix {

// The playback and data rows of the settings with the reset dialog, the
// about page's update cards (checking, up to date, failed, an available
// release) and the account page with each of its dialogs, wide and narrow;
// the about page's cards once more in TV mode.
bool shootSettingsRows(const ShootFile& shoot);

}  // namespace ombrix
