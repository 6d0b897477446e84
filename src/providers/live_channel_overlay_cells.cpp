#include "providers/live_channel_overlay_cells.h"

#include "base/async/async.h"
#include "core/epg/live_epg_hydrator.h"
#include "providers/live_player_category_cells.h"
#include "providers/live_tv_cells.h"
#include "providers/local_database_cells.h"
#include "providers/source_priority_cells.h"

namespace ombrix {

namespace {

QCoro::Task<std::vector<Channel>> overlayCategoryChannels(state::ContainerHandle handle,
                                                          std::string key) {
  auto reading = handle.get().read(livePlayerCategoryChannelsProvider(std::move(key)).future());
  const ChannelListRef channels = co_await std::move(reading);
  if (!channels) co_return std::vector<Channel>{};
  // The player's own copy of the shared list, made off the UI thread.
  auto copying = runInBackground([channels] { return *channels; });
  co_return co_await std::move(copying);
}

QCoro::Task<std::vector<Channel>> overlayAttachGuide(state::ContainerHandle handle,
                                                     std::vector<Channel> channels, size_t from) {
  std::shared_ptr<LocalEpgRepository> repository = handle.get().read(localEpgRepositoryProvider);
  auto hydrating = hydrateLiveEpgChannels(std::move(channels), *repository, Clock::system(), from);
  co_return co_await std::move(hydrating);
}

QCoro::Task<SourcePriorityMap> overlaySourcePriorities(state::ContainerHandle handle) {
  auto reading = handle.get().read(sourcePriorityMapProvider.future());
  co_return co_await std::move(reading);
}

}  // namespace

LiveChannelOverlayServices liveChannelOverlayServices(state::ContainerHandle handle) {
  LiveChannelOverlayServices s;
  s.categoryChannels = [handle](std::string key) {
    return overlayCategoryChannels(handle, std::move(key));
  };
  s.attachGuide = [handle](std::vector<Channel> channels, size_t from) {
    return overlayAttachGuide(handle, std::move(channels), from);
  };
  s.publishLiveList = [handle](std::vector<Channel> channels,
                               std::optional<std::string> categoryId) {
    if (!handle.isAlive()) return;
    handle.get()
        .read(liveTvStateProvider.notifier())
        .set(LiveTvState{std::move(channels), std::move(categoryId)});
  };
  s.savedLiveQuality = [](std::string groupKey) {
    return TokenStorage::getLiveQualityPreference(std::move(groupKey));
  };
  s.sourcePriorities = [handle] { return overlaySourcePriorities(handle); };
  return s;
}

}  // namespace ombrix
