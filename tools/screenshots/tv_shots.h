#pragma once

#include "profile_shots.h"

namespace ombrix {

namespace state {
class ProviderContainer;
}

// The device-link page's six code cells (desktop, wide and narrow); then TV
// mode (the flag as `--tv` sets it) at 1920 × 1080 and 1280 × 720: the
// TV-code page, the sign-in page with its on-screen keyboard open, the
// kit's action menu as the centred dialog and the device-link page's one
// code field. `container` serves the sign-in page's model.
bool shootTvSignInAndKit(const ShootFile& shoot, state::ProviderContainer& container);

}  // namespace ombrix
