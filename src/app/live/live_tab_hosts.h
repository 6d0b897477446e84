#pragma once

#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

#include "app/kit/live_channel_quick_actions.h"
#include "app/live/live_tab_model.h"
#include "core/live/live_tv_navigation.h"
#include "runtime/state/container.h"

namespace ombrix {

class LiveQualityPicker;
class Router;

// Asks `picker` (the application's live quality picker); a picker that is
// gone answers as dismissed.
std::function<QCoro::Task<std::optional<QualityVariant>>(LiveQualityPickerRequest)>
appLiveQualityPicker(LiveQualityPicker* picker);

// The quick actions of the live lists over `container`: "Change quality"
// and the copy chosen after "Replay" ask `picker`.
LiveChannelQuickActionsServices appLiveChannelQuickActionsServices(
    state::ProviderContainer& container, LiveQualityPicker* picker);

// The live tab of the application over `container`: its channels open in
// the player pushed on `router`, the copy chosen with `picker`. All three
// must outlive the tabs.
LiveTabModel::Services appLiveTabServices(state::ProviderContainer& container, Router& router,
                                          LiveQualityPicker* picker);

}  // namespace ombrix
