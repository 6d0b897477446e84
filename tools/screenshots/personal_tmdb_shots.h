#pragma once

#include "recordings_shots.h"

namespace ombrix {

// The personal TMDB row and its credential dialog (empty, with a stored
// credential, failed), wide and narrow, and the dialog in TV mode with the
// field's on-screen keyboard.
bool shootPersonalTmdbViews(const ShootPrepared& shoot);

}  // namespace ombrix
