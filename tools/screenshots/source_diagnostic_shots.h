#pragma once

#include "profile_shots.h"

namespace ombrix {

// The source diagnostic screen ready, while a run goes on, and finished,
// wide and narrow.
bool shootSourceDiagnostic(const ShootFile& shoot);

}  // namespace ombrix
