#pragma once

#include "profile_shots.h"

namespace ombrix {

// The lists screen (both tabs, empty, failure, a read-only card), the list
// form, action menu and delete confirmation, the list detail (grid,
// read-only, empty) with its share dialog, a followed list with unavailable
// entries, a shared list's preview signed out, the reorder page and the
// favourites grid and channel list over the stand-in backend, at 1280×800
// and 500×900; the dialogs also on the TV layout.
bool shootListScreens(const ShootFile& shoot);

}  // namespace ombrix
