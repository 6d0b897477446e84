/*
 * Connects the live tab to the application's container, router and pickers by building bundles of
 * callbacks. The tab asks for feed or home services when it needs them, and the navigation
 * services with their picker callbacks are built afresh for each channel that is opened. A picker
 * destroyed while such a callback is held counts as no choice made.
 */
#include "app/live/live_tab_hosts.h"

#include <QPointer>

#include "app/kit/catchup_programs_sheet.h"
#include "app/kit/live_addon_stream_picker.h"
#include "app/kit/live_quality_picker.h"
#include "app/kit/playback_launch.h"
#include "app/live/live_tab_feed_model.h"
#include "providers/live_tv_navigation_cells.h"
#include "providers/profile_cells.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/state/container_handle.h"

namespace ombrix {

std::function<QCoro::Task<std::optional<QualityVariant>>(LiveQualityPickerRequest)>
appLiveQualityPicker(LiveQualityPicker* picker) {
  // The returned function can outlive the picker, so it holds a guarded pointer that turns null
  // with it; the caller then gets nullopt, as for a null picker. A lambda coroutine reaches its
  // captures through the function object, so code added after the wait should not use guarded.
  QPointer<LiveQualityPicker> guarded(picker);
  return [guarded](LiveQualityPickerRequest request) -> QCoro::Task<std::optional<QualityVariant>> {
    if (!guarded) co_return std::nullopt;
    co_return co_await guarded->show(std::move(request));
  };
}

LiveTvNavigationServices appLiveTvNavigationServices(state::ProviderContainer& container,
                                                     LiveQualityPicker* qualityPicker,
                                                     LiveAddonStreamPicker* streamPicker) {
  QPointer<LiveAddonStreamPicker> guarded(streamPicker);
  return liveTvNavigationServices(container, appLiveQualityPicker(qualityPicker),
                                  [guarded](std::vector<StremioStreamEntry> entries)
                                      -> QCoro::Task<std::optional<StremioStreamEntry>> {
                                    if (!guarded) co_return std::nullopt;
                                    // The TV check is made when the picker is shown, not when the
                                    // services are built.
                                    co_return co_await guarded->show(std::move(entries),
                                                                     PlatformUtils::isTVCached());
                                  });
}

LiveChannelQuickActionsServices appLiveChannelQuickActionsServices(
    state::ProviderContainer& container, LiveQualityPicker* picker) {
  LiveChannelQuickActionsServices services;
  services.quality = liveQualityServices(container, appLiveQualityPicker(picker));
  const state::ContainerHandle handle = state::ContainerHandle::of(container);
  services.profileSelectionEpoch = [handle]() -> int64_t {
    // Holds a handle instead of a reference, so a call after the container has gone returns 0 and
    // does not read a dead object.
    return handle.isAlive() ? handle.get().read(profileSelectionEpochProvider) : 0;
  };
  services.showCatchupPrograms = [](Channel channel) -> QCoro::Task<void> {
    co_await showCatchupProgramsSheet(std::move(channel));
  };
  return services;
}

// The callbacks keep references to the container and router and plain pointers to the pickers. The
// guarded pointers are made only when a channel opens, so all four must live as long as these
// callbacks can be called; the pickers may also be null.
LiveTabModel::Services appLiveTabServices(state::ProviderContainer& container, Router& router,
                                          LiveQualityPicker* picker,
                                          LiveAddonStreamPicker* streamPicker) {
  LiveTabModel::Services services;
  services.container = &container;
  services.tv = PlatformUtils::isTVCached();
  services.feedServices = [&container, &router, picker, streamPicker] {
    // showError and quickActions stay empty here, which selects their defaults, such as the snack
    // bar for a failed reorder.
    LiveTabFeedServices feed;
    feed.container = &container;
    feed.openChannel = [&container, &router, picker, streamPicker](
                           QObject* view, Channel channel, std::vector<Channel> channels,
                           std::string title, std::optional<std::string> categoryId) {
      navigateToLiveTv(appLaunchContext(view, router),
                       appLiveTvNavigationServices(container, picker, streamPicker),
                       std::move(channel), std::move(channels), std::move(title),
                       std::move(categoryId));
    };
    return feed;
  };
  services.homeServices = [&container, &router, picker, streamPicker](QObject* view) {
    LiveHomeServices home;
    home.container = &container;
    // The home's view is given once but used at a later opening, so it is guarded and an opening
    // after its end is ignored. The feed callback needs no such guard, since it receives its view
    // with each call.
    QPointer<QObject> guarded(view);
    home.openChannel = [&container, &router, picker, streamPicker,
                        guarded](LiveHomeOpening opening) {
      if (!guarded) return;
      // The home counts no copies of its channels: the opening resolves them.
      navigateToLiveTv(appLaunchContext(guarded, router),
                       appLiveTvNavigationServices(container, picker, streamPicker),
                       std::move(opening.channel), std::move(opening.channels),
                       std::move(opening.title), std::move(opening.liveCategoryId), true);
    };
    return home;
  };
  return services;
}

}  // namespace ombrix
