#pragma once

// What the settings ask of the downloads: whether the profile can download
// at all. (The download list and its screen come with the download manager;
// until then the list holds nothing.)

#include "providers/source_status_cells.h"
#include "providers/stremio_addon_cells.h"
#include "runtime/state/provider.h"

namespace ombrix {

// True when an active IPTV source exists, an enabled add-on provides film
// or series streams, or the download list is not empty.
inline const auto downloadsAvailableProvider = state::Provider<bool>(
    [](state::Ref& ref) {
      return ref.watch(hasActiveIptvSourceProvider) || ref.watch(hasStreamProvidingAddonProvider);
    },
    state::ProviderOptions{}.named("downloadsAvailableProvider"));

}  // namespace ombrix
