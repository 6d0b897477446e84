#pragma once

#include "profile_shots.h"

namespace ombrix {

// The customization page, the platform management sheet (list and TV cards,
// with a moved and a hidden platform), the language chooser and the
// attributions page, wide and narrow and in TV mode.
bool shootAppearancePages(const ShootFile& shoot);

}  // namespace ombrix
