#pragma once

#include "profile_shots.h"

namespace ombrix {

// The add-source screen in its three modes (a new source with a failed
// attempt, the account's unlinked sources, remote configuration), wide and
// narrow.
bool shootSourceSetup(const ShootFile& shoot);

}  // namespace ombrix
