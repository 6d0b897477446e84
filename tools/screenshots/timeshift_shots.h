#pragma once

#include "profile_shots.h"

namespace ombrix {

// The live guide seek bar under a timeshift-capable channel, live and
// shifted back, wide and narrow.
bool shootTimeshiftViews(const ShootFile& shoot);

}  // namespace ombrix
