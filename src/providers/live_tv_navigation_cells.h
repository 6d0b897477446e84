#pragma once

#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/live/live_tv_navigation.h"
#include "runtime/state/state.h"

namespace ombrix {

// The copy choice over the container's database, sources, hidden
// categories and source priorities, asking with `showPicker`. The container
// must outlive the calls.
LiveQualityServices liveQualityServices(
    state::ProviderContainer& container,
    std::function<QCoro::Task<std::optional<QualityVariant>>(LiveQualityPickerRequest)> showPicker);

// Opening a live channel over the container: the launcher's reads, the copy
// choice, the live view's list and the add-on live streams (one stream
// plays unasked; several go to `pickAddonStream`).
LiveTvNavigationServices liveTvNavigationServices(
    state::ProviderContainer& container,
    std::function<QCoro::Task<std::optional<QualityVariant>>(LiveQualityPickerRequest)> showPicker,
    std::function<QCoro::Task<std::optional<StremioStreamEntry>>(std::vector<StremioStreamEntry>)>
        pickAddonStream = {});

}  // namespace ombrix
