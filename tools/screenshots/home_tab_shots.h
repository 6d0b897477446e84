#pragma once

#include "profile_shots.h"

namespace ombrix {

// The Home tab: the feed (hero and rows, with an add-on rail), the
// first-sync waiting card, the empty state, the content loading page and
// the section reorder sheet, wide and narrow; the feed and the sheet once
// more on TV.
bool shootHomeTab(const ShootFile& shoot);

}  // namespace ombrix
