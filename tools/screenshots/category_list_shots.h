#pragma once

#include "profile_shots.h"

namespace ombrix {

// A films tab's category list (sections, category rows, the manager's
// entry) and its manage-categories sheet with a moved and a hidden
// category, at 1280×800 and 500×900; the TV sheet at 1920×1080.
bool shootCategoryList(const ShootFile& shoot);

}  // namespace ombrix
