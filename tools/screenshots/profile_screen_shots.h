#pragma once

#include "profile_shots.h"

namespace ombrix {

// The profile picker (cards, empty list, loading, error, the manage sheet),
// the profile switch's cover (spinner, error), the onboarding profile screen
// and the onboarding screen (checking, Retry), wide and narrow.
bool shootProfileScreens(const ShootFile& shoot);

}  // namespace ombrix
