#pragma once

#include "player_tools_shots.h"

namespace ombrix {

// The playback statistics panel over a playing film, wide and narrow.
bool shootPlayerStatistics(const ShootFile& shoot, const OpenStillFilm& openFilm);

}  // namespace ombrix
