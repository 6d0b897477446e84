#pragma once

#include "profile_shots.h"

namespace ombrix {

// The add-on catalogue page (a full grid) and the add-ons screen (three
// add-ons, one switched off), wide, narrow and under TV mode.
bool shootStremioViews(const ShootFile& shoot);

}  // namespace ombrix
