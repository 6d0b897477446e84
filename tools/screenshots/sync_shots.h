#pragma once

#include "profile_shots.h"

namespace ombrix {

// The sync progress views: the stage view (one and three sources), the
// recap, the first-import recovery page, the background toast (running,
// complete, failed) and the settings block, wide and narrow.
bool shootSyncViews(const ShootFile& shoot);

}  // namespace ombrix
