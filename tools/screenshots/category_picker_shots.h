#pragma once

#include "profile_shots.h"

namespace ombrix {

// The category picker of the sources page with one source and with two,
// wide and narrow, and both in TV mode.
bool shootCategoryPicker(const ShootFile& shoot);

}  // namespace ombrix
