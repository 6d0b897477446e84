#pragma once

#include "profile_shots.h"

namespace ombrix {

// The title page: a film resuming, an Xtream series, an M3U series, a live
// channel, loading and a failure, wide and narrow; the film, the series and
// the channel on the TV layout at 1080p.
bool shootTitlePage(const ShootFile& shoot);

}  // namespace ombrix
