#pragma once

#include "profile_shots.h"

namespace ombrix {

// The live player's channel row, channel list overlay and typed channel
// number over a zapping list, wide and narrow.
bool shootLiveChannelOverlays(const ShootFile& shoot);

}  // namespace ombrix
