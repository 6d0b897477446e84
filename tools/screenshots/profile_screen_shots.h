#pragma once

#include "profile_shots.h"
#include "providers/profile_cells.h"
#include "runtime/state/async_value.h"

namespace ombrix {

// The profile picker (cards, empty list, loading, error, the manage sheet),
// the profile switch's cover (spinner, error), the onboarding profile screen
// and the onboarding screen (checking, Retry), wide and narrow.
bool shootProfileScreens(const ShootFile& shoot);

// The three profiles of the picker's shots.
ProfileList shotProfileList();
// The profile picker over `list` (`popup` opened), as `name`.
bool shootProfilePicker(const ShootFile& shoot, bool hasSources,
                        const state::AsyncValue<ProfileList>& list, const QString& name, int width,
                        int height, const char* popup);

}  // namespace ombrix
