#pragma once

#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

#include "app/kit/live_channel_quick_actions.h"
#include "app/live/live_tab_model.h"
#include "core/live/live_tv_navigation.h"
#include "runtime/state/container.h"

namespace ombrix {

class LiveAddonStreamPicker;
class LiveQualityPicker;
class Router;

// Asks `picker` (the application's live quality picker); a picker that is
// gone answers as dismissed.
std::function<QCoro::Task<std::optional<QualityVariant>>(LiveQualityPickerRequest)>
appLiveQualityPicker(LiveQualityPicker* picker);

// Opening a live channel over `container` with the application's choosers:
// the copy asked with `qualityPicker`, an add-on channel's stream among
// several with `streamPicker`. Both may be gone by the time they are asked
// (then the choice counts as dismissed).
LiveTvNavigationServices appLiveTvNavigationServices(state::ProviderContainer& container,
                                                     LiveQualityPicker* qualityPicker,
                                                     LiveAddonStreamPicker* streamPicker);

// The quick actions of the live lists over `container`: "Change quality"
// and the copy chosen after "Replay" ask `picker`.
LiveChannelQuickActionsServices appLiveChannelQuickActionsServices(
    state::ProviderContainer& container, LiveQualityPicker* picker);

// The live tab of the application over `container`: its channels open in
// the player pushed on `router`, the copy chosen with `picker`, an add-on
// channel's stream with `streamPicker`. All four must outlive the tabs.
LiveTabModel::Services appLiveTabServices(state::ProviderContainer& container, Router& router,
                                          LiveQualityPicker* picker,
                                          LiveAddonStreamPicker* streamPicker);

}  // namespace ombrix
