#pragma once

#include "player_tools_shots.h"

namespace ombrix {

// The quality picker over a film with three versions and the add-on stream
// sheet (also in TV mode, its first row focused), wide and narrow.
bool shootPlayerQuality(const ShootFile& shoot, const OpenStillFilm& openFilm);

}  // namespace ombrix
