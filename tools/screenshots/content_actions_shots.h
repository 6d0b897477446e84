#pragma once

#include "profile_shots.h"

namespace ombrix {

// The item menu of a film, a series and a live channel, its lists page,
// the create-list dialog and the programme view (1280×800 and 500×900, the
// menu and lists page also in TV mode); every loading skeleton and the
// first-sync waiting card.
bool shootContentActions(const ShootFile& shoot);

}  // namespace ombrix
