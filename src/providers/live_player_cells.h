#pragma once

#include "core/player/live_player_services.h"
#include "core/player/vod_alternatives.h"
#include "runtime/state/container_handle.h"
#include "runtime/state/state.h"

namespace ombrix {

// The copies of a live channel, a film or a series on the profile's other
// sources, with their URLs resolved as the launcher resolves them: the
// alternatives of a stream slot, for the live list and for films alike.
TitleCopies titleCopies(const state::ContainerHandle& handle);

// The live player's reads over the container: the launcher's URL
// resolution, the channel's copies on the profile's other sources, the
// live versions of a channel, the live view's list and the device-local
// live history.
LivePlayerServices livePlayerServices(state::ProviderContainer& container);

}  // namespace ombrix
