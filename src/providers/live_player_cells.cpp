#include "providers/live_player_cells.h"

#include <algorithm>
#include "core/epg/live_epg_hydrator.h"

#include "core/player/play_launcher.h"
#include "core/player/stream_alternatives.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/repositories/local_epg_repository.h"
#include "data/local/repositories/local_live_channel_repository.h"
#include "providers/live_channel_overlay_cells.h"
#include "providers/live_discovery_cells.h"
#include "providers/live_tv_cells.h"
#include "providers/local_database_cells.h"
#include "providers/play_launcher_cells.h"
#include "providers/player_quality_variants_cells.h"
#include "providers/source_cells.h"
#include "providers/stremio_live_cells.h"
#include "runtime/state/container_handle.h"

namespace ombrix {

namespace {

QCoro::Task<std::vector<nlohmann::json>> copiesOf(state::ContainerHandle handle, Channel channel) {
  ProfileScopedList<Source> sources;
  {
    auto reading = handle.get().read(sourcesProvider.future());
    sources = co_await std::move(reading);
  }
  std::vector<std::string> sourceIds;
  for (const Source& source : sources) sourceIds.push_back(source.id);
  std::shared_ptr<AppDatabase> db = handle.get().read(appDatabaseProvider);
  std::shared_ptr<LocalChannelRepository> repo = handle.get().read(localChannelRepositoryProvider);
  LocalLiveChannelRepository live(*db);
  std::vector<Channel> copies;
  {
    auto building = buildAlternativeChannels(channel, *repo, live, sourceIds);
    copies = co_await std::move(building);
  }
  std::vector<nlohmann::json> out;
  if (copies.empty()) co_return out;
  std::vector<std::optional<std::string>> urls;
  {
    auto resolving = PlayLauncher::resolveUrls(playLauncherServices(handle.get()), copies);
    urls = co_await std::move(resolving);
  }
  for (size_t i = 0; i < copies.size(); ++i) {
    std::string url = i < urls.size() && urls[i] ? *urls[i] : copies[i].streamUrl;
    if (url.empty()) continue;
    out.push_back(nlohmann::json{{"source_id", copies[i].sourceId},
                                 {"channel_id", copies[i].id},
                                 {"stream_url", std::move(url)}});
  }
  co_return out;
}

QCoro::Task<std::optional<std::string>> urlOf(state::ContainerHandle handle, Channel channel) {
  auto resolving = PlayLauncher::resolveUrl(playLauncherServices(handle.get()), std::move(channel));
  co_return co_await std::move(resolving);
}

QCoro::Task<std::optional<std::string>> urlOfId(state::ContainerHandle handle,
                                                std::string channelId) {
  auto resolving =
      PlayLauncher::resolveByChannelId(playLauncherServices(handle.get()), std::move(channelId));
  co_return co_await std::move(resolving);
}

QCoro::Task<std::vector<QualityVariant>> variantsOf(state::ContainerHandle handle,
                                                    std::string channelId) {
  auto reading = handle.get().read(playerQualityVariantsProvider(std::move(channelId)).future());
  co_return co_await std::move(reading);
}

QCoro::Task<std::vector<Channel>> withGuideOf(state::ContainerHandle handle,
                                              std::vector<Channel> channels) {
  std::vector<ChannelRef> refs;
  refs.reserve(channels.size());
  for (Channel& channel : channels) refs.push_back(std::make_shared<Channel>(std::move(channel)));
  std::shared_ptr<LocalEpgRepository> repo = handle.get().read(localEpgRepositoryProvider);
  std::vector<ChannelRef> hydrated;
  {
    auto reading = hydrateLiveEpg(std::move(refs), *repo, handle.get().clock());
    hydrated = co_await std::move(reading);
  }
  std::vector<Channel> out;
  out.reserve(hydrated.size());
  for (const ChannelRef& channel : hydrated) out.push_back(*channel);
  co_return out;
}

QCoro::Task<void> recordOf(state::ContainerHandle handle, std::string channelId,
                           std::string profileId, std::string sourceId) {
  // On the container's clock, as every other timed rule.
  std::shared_ptr<LiveDiscoveryHistory> history = handle.get().read(liveDiscoveryHistoryProvider);
  auto recording = history->record(std::move(channelId), std::move(profileId), std::move(sourceId));
  co_await std::move(recording);
}

QCoro::Task<std::vector<StremioStreamEntry>> addonStreamsOf(
    state::ContainerHandle handle, Channel channel, std::optional<std::string> installationId) {
  if (!handle.isAlive()) co_return {};
  auto resolving =
      resolveStremioLiveStreams(handle.get(), std::move(channel), std::move(installationId));
  co_return co_await std::move(resolving);
}

QCoro::Task<std::optional<AddonLiveStream>> addonStreamOf(state::ContainerHandle handle,
                                                          Channel channel) {
  std::vector<StremioStreamEntry> entries;
  {
    auto resolving = addonStreamsOf(handle, std::move(channel), std::nullopt);
    entries = co_await std::move(resolving);
  }
  for (const StremioStreamEntry& entry : entries) {
    if (entry.stream.url.empty()) continue;
    co_return AddonLiveStream{entry.stream.url, entry.stream.behaviorHints.requestHeaders,
                              entry.addonEntryId};
  }
  co_return std::nullopt;
}

// Switched off: the profile's add-ons are loaded and none is this enabled
// installation.
bool addonInstallationOff(const state::ContainerHandle& handle, const std::string& installationId) {
  if (!handle.isAlive()) return false;
  const auto addons = handle.get().read(stremioAddonsProvider);
  if (addons.isLoading() || !addons.hasValue()) return false;
  const std::vector<StremioAddonEntry>& list = addons.requireValue();
  return std::none_of(list.begin(), list.end(), [&](const StremioAddonEntry& addon) {
    return addon.isEnabled && addon.id == installationId;
  });
}

}  // namespace

TitleCopies titleCopies(const state::ContainerHandle& handle) {
  return [handle](Channel title) { return copiesOf(handle, std::move(title)); };
}

LivePlayerServices livePlayerServices(state::ProviderContainer& container) {
  const state::ContainerHandle handle = state::ContainerHandle::of(container);
  LivePlayerServices s;
  s.resolveUrl = [handle](Channel channel) { return urlOf(handle, std::move(channel)); };
  s.resolveByChannelId = [handle](std::string id) { return urlOfId(handle, std::move(id)); };
  s.alternatives = titleCopies(handle);
  s.prioritisedVariants = [handle](std::string id) { return variantsOf(handle, std::move(id)); };
  s.hydrateLiveEpg = [handle](std::vector<Channel> channels) {
    return withGuideOf(handle, std::move(channels));
  };
  s.updateLiveIndex = [handle](size_t index) {
    if (handle.isAlive()) handle.get().read(liveTvStateProvider.notifier()).updateIndex(index);
  };
  s.recordRecentChannel = [handle](std::string channelId, std::string profileId,
                                   std::string sourceId) {
    return recordOf(handle, std::move(channelId), std::move(profileId), std::move(sourceId));
  };
  s.overlays = liveChannelOverlayServices(handle);
  s.resolveAddonLiveStream = [handle](Channel channel) {
    return addonStreamOf(handle, std::move(channel));
  };
  s.addonInstallationDisabled = [handle](const std::string& installationId) {
    return addonInstallationOff(handle, installationId);
  };
  s.addonLiveStreams = [handle](Channel channel, std::optional<std::string> installationId) {
    return addonStreamsOf(handle, std::move(channel), std::move(installationId));
  };
  return s;
}

}  // namespace ombrix
