#pragma once

#include "profile_shots.h"

namespace ombrix {

// The statistics screen (data, loading, error, the heatmap form and a
// badge's dialog) and the recap screen (data, loading, error), wide and
// narrow; both once more on the TV layout at 1080p.
bool shootStatsScreens(const ShootFile& shoot);

}  // namespace ombrix
