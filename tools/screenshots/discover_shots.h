#pragma once

#include "profile_shots.h"

namespace ombrix {

// The discover wizard: its three steps, the results and the empty results,
// wide and narrow, and under TV mode at 1080p.
bool shootDiscoverWizard(const ShootFile& shoot);

}  // namespace ombrix
