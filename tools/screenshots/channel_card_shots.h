#pragma once

#include "profile_shots.h"

namespace ombrix {

// Poster cards: a grid showing every mark (new, watched, progress, rating,
// source chip, new episodes, coming soon, a download, a live channel), rows
// of wide and large cards, wide and narrow; the TV focus ring at 1080p.
bool shootChannelCards(const ShootFile& shoot);

}  // namespace ombrix
