#pragma once

#include "profile_shots.h"

namespace ombrix {

// The profile wizard: every step of the add-profile dialog and of copying a
// profile, wide and narrow.
bool shootProfileWizard(const ShootFile& shoot);

}  // namespace ombrix
