#pragma once

#include "profile_shots.h"

namespace ombrix {

// The add-on catalogue page (a full grid), the add-ons screen (three
// add-ons, one switched off) and an add-on title's page (its streams, a
// running download and its videos), wide, narrow and under TV mode.
bool shootStremioViews(const ShootFile& shoot);

}  // namespace ombrix
