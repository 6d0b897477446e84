#include "providers/stremio_live_cells.h"

#include <algorithm>

#include "core/stremio/stremio_addon_client.h"
#include "models/stremio_live_ids.h"
#include "providers/stremio_stream_cells.h"
#include "runtime/state/container_handle.h"

namespace ombrix {

namespace {

bool addonMatchesLiveSource(const StremioAddonEntry& addon, const std::string& addonId,
                            const std::optional<std::string>& installationId) {
  return addon.isEnabled && addon.addonId == addonId &&
         (!installationId || addon.id == *installationId);
}

// The add-on's own id of a channel: what follows "stremio:<add-on>:" in an
// add-on item id, else the whole id.
std::string stremioLiveItemId(const Channel& channel, const std::string& addonId) {
  const std::string prefix = "stremio:" + addonId + ":";
  if (channel.id.starts_with(prefix)) return channel.id.substr(prefix.size());
  return channel.id;
}

}  // namespace

bool isStremioLiveSourceDisabled(const std::string& sourceId,
                                 const std::optional<std::vector<StremioAddonEntry>>& addons,
                                 const std::optional<std::string>& installationId) {
  const std::optional<std::string> addonId = stremioLiveAddonId(sourceId);
  if (!addonId || !addons) return false;
  return std::none_of(addons->begin(), addons->end(), [&](const StremioAddonEntry& addon) {
    return addonMatchesLiveSource(addon, *addonId, installationId);
  });
}

QCoro::Task<std::vector<StremioStreamEntry>> resolveStremioLiveStreams(
    state::ProviderContainer& container, Channel channel,
    std::optional<std::string> installationId) {
  const std::optional<std::string> addonId = stremioLiveAddonId(channel.sourceId);
  if (!addonId) co_return {};
  const state::ContainerHandle handle = state::ContainerHandle::of(container);
  std::vector<StremioAddonEntry> addons;
  try {
    auto reading = container.read(stremioAddonsProvider.future());
    addons = co_await std::move(reading);
  } catch (...) {
    co_return {};
  }
  if (!handle.isAlive()) co_return {};
  const auto addon = std::find_if(addons.begin(), addons.end(), [&](const StremioAddonEntry& a) {
    return addonMatchesLiveSource(a, *addonId, installationId);
  });
  if (addon == addons.end()) co_return {};
  std::shared_ptr<StremioAddonClient> client = container.read(stremioAddonClientProvider);
  const std::string itemId = stremioLiveItemId(channel, *addonId);
  std::vector<StremioStreamEntry> firstNonEmpty;
  for (const char* type : {"tv", "live", "direct"}) {
    if (!addon->manifest.providesStream(type)) continue;
    std::vector<StremioStreamEntry> answer;
    try {
      auto fetching = client->fetchStreams(addon->transportUrl, type, itemId);
      const StremioStreamResponse response = co_await std::move(fetching);
      answer = stremioStreamEntries(*addon, response);
    } catch (...) {
      continue;
    }
    if (!handle.isAlive()) co_return {};
    const bool playable = std::any_of(answer.begin(), answer.end(),
                                      [](const auto& entry) { return !entry.stream.url.empty(); });
    if (playable) co_return answer;
    if (firstNonEmpty.empty()) firstNonEmpty = std::move(answer);
  }
  co_return firstNonEmpty;
}

QCoro::Task<std::optional<std::string>> resolveStremioLiveUrl(state::ProviderContainer& container,
                                                              Channel channel) {
  auto resolving = resolveStremioLiveStreams(container, std::move(channel));
  const std::vector<StremioStreamEntry> entries = co_await std::move(resolving);
  for (const StremioStreamEntry& entry : entries) {
    if (entry.stream.isPlayable()) co_return entry.stream.url;
  }
  co_return std::nullopt;
}

bool hasLiveProvidingAddon(const std::vector<StremioAddonEntry>& addons) {
  return std::any_of(addons.begin(), addons.end(), [](const StremioAddonEntry& addon) {
    return addon.isEnabled && !addon.manifest.collectionsOnly() &&
           std::any_of(addon.manifest.types.begin(), addon.manifest.types.end(),
                       isStremioLiveCatalogType);
  });
}

bool shouldShowLiveNavigation(const std::vector<StremioAddonEntry>& addons, bool hasSources) {
  return hasSources || hasLiveProvidingAddon(addons);
}

}  // namespace ombrix
