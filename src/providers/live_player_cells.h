#pragma once

#include "core/player/live_player_services.h"
#include "runtime/state/state.h"

namespace ombrix {

// The live player's reads over the container: the launcher's URL
// resolution, the channel's copies on the profile's other sources, the
// live versions of a channel, the live view's list and the device-local
// live history.
LivePlayerServices livePlayerServices(state::ProviderContainer& container);

}  // namespace ombrix
