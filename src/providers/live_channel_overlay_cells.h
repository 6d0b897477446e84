#pragma once

#include "core/player/live_channel_overlay_services.h"
#include "runtime/state/container_handle.h"

namespace ombrix {

// The live player's channel overlays over the container: the whole live
// category, its programmes on air, the live view's list, the saved live
// quality of a group and the profile's source ranking.
LiveChannelOverlayServices liveChannelOverlayServices(state::ContainerHandle handle);

}  // namespace ombrix
