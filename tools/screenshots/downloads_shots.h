#pragma once

#include "profile_shots.h"

namespace ombrix {

// The downloads screen (empty, and with every state) and the download
// banner over a page (expanded with further downloads, and shrunk to its
// disc), wide and narrow.
bool shootDownloadViews(const ShootFile& shoot);

}  // namespace ombrix
