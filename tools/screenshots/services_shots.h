#pragma once

#include "profile_shots.h"

namespace ombrix {

// The outside-services page (five cards, one open, one failed), the
// connected Trakt section with its expired-link banner, the SIMKL section
// after a synchronisation and the device-code dialog (code, failure), wide
// and narrow, then the page and the dialog in TV mode.
bool shootServiceViews(const ShootFile& shoot);

}  // namespace ombrix
