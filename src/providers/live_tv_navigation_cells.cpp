#include "providers/live_tv_navigation_cells.h"

#include "providers/hidden_category_cells.h"
#include "providers/live_tv_cells.h"
#include "providers/local_database_cells.h"
#include "providers/play_launcher_cells.h"
#include "providers/source_cells.h"
#include "providers/source_priority_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_live_cells.h"
#include "runtime/state/container_handle.h"
#include "runtime/state/read_for_launch.h"

namespace ombrix {

LiveQualityServices liveQualityServices(
    state::ProviderContainer& container,
    std::function<QCoro::Task<std::optional<QualityVariant>>(LiveQualityPickerRequest)>
        showPicker) {
  LiveQualityServices services;
  std::shared_ptr<AppDatabase> db = container.read(appDatabaseProvider);
  services.database = db.get();
  const state::ContainerHandle handle = state::ContainerHandle::of(container);
  services.sources = [handle, db]() -> QCoro::Task<std::vector<Source>> {
    if (!handle.isAlive()) co_return std::vector<Source>{};
    auto reading = state::readForLaunch(handle.get(), sourcesProvider);
    ProfileScopedList<Source> sources = co_await std::move(reading);
    co_return std::vector<Source>(sources.begin(), sources.end());
  };
  services.hiddenChannelIds = [handle]() -> QCoro::Task<IdSetRef> {
    if (!handle.isAlive()) co_return IdSetRef{};
    auto reading = state::readForLaunch(handle.get(), hiddenChannelIdsProvider);
    co_return co_await std::move(reading);
  };
  services.sourcePriorities = [handle]() -> QCoro::Task<SourcePriorityMap> {
    if (!handle.isAlive()) co_return SourcePriorityMap{};
    auto reading = state::readForLaunch(handle.get(), sourcePriorityMapProvider);
    co_return co_await std::move(reading);
  };
  services.showPicker = std::move(showPicker);
  return services;
}

LiveTvNavigationServices liveTvNavigationServices(
    state::ProviderContainer& container,
    std::function<QCoro::Task<std::optional<QualityVariant>>(LiveQualityPickerRequest)> showPicker,
    std::function<QCoro::Task<std::optional<StremioStreamEntry>>(std::vector<StremioStreamEntry>)>
        pickAddonStream) {
  LiveTvNavigationServices services;
  services.launcher = playLauncherServices(container);
  services.quality = liveQualityServices(container, std::move(showPicker));
  const state::ContainerHandle handle = state::ContainerHandle::of(container);
  services.setLiveList = [handle](std::vector<Channel> channels,
                                  std::optional<std::string> categoryId) {
    if (!handle.isAlive()) return;
    handle.get()
        .read(liveTvStateProvider.notifier())
        .set(LiveTvState{std::move(channels), std::move(categoryId)});
  };
  services.addonSourceDisabled = [handle](const std::string& sourceId,
                                          std::optional<std::string> installationId) {
    if (!handle.isAlive()) return false;
    const auto addons = handle.get().read(stremioAddonsProvider);
    return isStremioLiveSourceDisabled(sourceId, addons.valueOrNull(), installationId);
  };
  services.addonStreams =
      [handle](Channel channel) -> QCoro::Task<std::vector<StremioStreamEntry>> {
    if (!handle.isAlive()) co_return std::vector<StremioStreamEntry>{};
    auto resolving = resolveStremioLiveStreams(handle.get(), std::move(channel));
    co_return co_await std::move(resolving);
  };
  services.pickAddonStream = std::move(pickAddonStream);
  return services;
}

}  // namespace ombrix
