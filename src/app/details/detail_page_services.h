#pragma once

#include "app/details/detail_content_model.h"
#include "core/player/launch_context.h"
#include "runtime/state/state.h"

namespace ombrix {

// The title page's services over the app's cells: launches through the play
// launcher with `context`, the device's and the profile's stored choices, the
// add-on stream cells, the history service and the freshness repository.
// `openStreamPicker` shows the add-on stream picker (the page's view owns
// the sheet). The container must outlive the page.
DetailPageServices detailPageServices(
    state::ProviderContainer& container, const LaunchContext& context,
    std::function<QCoro::Task<std::optional<StremioStreamEntry>>(std::string, DetailStreamLoader)>
        openStreamPicker);

}  // namespace ombrix
