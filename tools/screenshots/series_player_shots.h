#pragma once

#include "profile_shots.h"

namespace ombrix {

// The series views of the player: the episode browser, the next-episode
// popup, the skip control (pill and button) and the pause information, wide
// and narrow.
bool shootSeriesPlayerViews(const ShootFile& shoot);

}  // namespace ombrix
