#pragma once

#include "core/player/play_launcher.h"
#include "runtime/state/state.h"

namespace ombrix {

// The launcher's reads over the container's local catalogue, stored
// playback options, Xtream URL builder and current profile. The container
// must outlive the launches that use them.
PlayLauncherServices playLauncherServices(state::ProviderContainer& container);

}  // namespace ombrix
