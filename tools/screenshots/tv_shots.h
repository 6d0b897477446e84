#pragma once

#include "profile_shots.h"

namespace ombrix {

namespace state {
class ProviderContainer;
}

// TV mode (the flag as `--tv` sets it) at 1920 × 1080 and 1280 × 720: the
// TV-code page, the sign-in page with its on-screen keyboard open and the
// kit's action menu as the centred dialog. `container` serves the sign-in
// page's model.
bool shootTvSignInAndKit(const ShootFile& shoot, state::ProviderContainer& container);

}  // namespace ombrix
