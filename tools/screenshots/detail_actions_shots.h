#pragma once

#include "profile_shots.h"

namespace ombrix {

// The title page's more-actions sheet (film, series, channel), the
// add-to-list sheet (lists, none) and its dialog, the episode actions menu,
// the previous-episodes question and a film's related rows, wide and
// narrow, and the sheets under the TV flag at 1080p.
bool shootDetailActions(const ShootFile& shoot);

}  // namespace ombrix
