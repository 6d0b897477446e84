#pragma once

#include "profile_shots.h"

namespace ombrix {

// The title page's episode strip: a card in every state (watched, in
// progress, masked, without an image), the season picker with several
// seasons and with one, and the spoiler protection row, wide and narrow.
bool shootEpisodeStrips(const ShootFile& shoot);

}  // namespace ombrix
