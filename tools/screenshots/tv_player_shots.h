#pragma once

#include "player_tools_shots.h"

namespace ombrix {

// Under the TV flag at 1920×1080 and 1280×720: the profile selection, the
// manage-profiles dialog and one profile's actions, and the player with its
// controls.
bool shootTvProfilesAndPlayer(const ShootFile& shoot, const OpenStillFilm& openFilm);

}  // namespace ombrix
