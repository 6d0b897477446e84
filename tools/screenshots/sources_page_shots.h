#pragma once

#include "profile_shots.h"

namespace ombrix {

// The sources page of the settings (three cards: one syncing, one
// inactive), its edit sheet and a source's refresh schedule, wide and narrow;
// the sources page once more in Arabic.
bool shootSourcesPage(const ShootFile& shoot);

}  // namespace ombrix
