/*
 * Builds the live channel list from add-on catalogue rails and finds the streams behind one of its
 * channels. The list passes through two cells: an inner one rebuilt with the rails, and an outer
 * one that watches just the profile id and a content signature of the inner one, so that the
 * identity map built on it is spared needless rebuilds. Stream resolving stands apart from these
 * cells: it works on a container directly, goes from the channel's source id to an add-on, and has
 * to cope with the container going away while a request is out.
 */
#include "providers/stremio_live_cells.h"

#include <algorithm>

#include "core/stremio/stremio_addon_client.h"
#include "core/stremio/stremio_catalog_items.h"
#include "models/stremio_live_ids.h"
#include "providers/profile_cells.h"
#include "providers/stremio_catalog_cells.h"
#include "providers/stremio_stream_cells.h"
#include "runtime/state/container_handle.h"

namespace ombrix {

namespace {

// Several installations may share one manifest id (addonId); addon.id tells them apart. Without an
// installationId any enabled installation of that add-on matches.
bool addonMatchesLiveSource(const StremioAddonEntry& addon, const std::string& addonId,
                            const std::optional<std::string>& installationId) {
  return addon.isEnabled && addon.addonId == addonId &&
         (!installationId || addon.id == *installationId);
}

// The add-on's own id of a channel: what follows "stremio:<add-on>:" in an
// add-on item id, else the whole id.
std::string stremioLiveItemId(const Channel& channel, const std::string& addonId) {
  // For add-on "a", "stremio:a:tv:5" becomes "tv:5": just the prefix is cut, so colons inside the
  // add-on's own id survive.
  const std::string prefix = "stremio:" + addonId + ":";
  if (channel.id.starts_with(prefix)) return channel.id.substr(prefix.size());
  return channel.id;
}

// (Every task below is named before it is awaited: GCC 12 destroys the
// temporaries of a co_await expression twice.)

QCoro::Task<std::vector<CategoryWithChannels>> fetchStremioLiveCatalogue(state::Ref& ref) {
  // All three lists are watched before the first wait, so they load side by side and a change in
  // any of them rebuilds the result. A failure of one fails the whole.
  auto tv = ref.watch(stremioCatalogsProvider("tv").future());
  auto live = ref.watch(stremioCatalogsProvider("live").future());
  auto direct = ref.watch(stremioCatalogsProvider("direct").future());
  std::vector<StremioCatalogRail> rails = co_await std::move(tv);
  std::vector<StremioCatalogRail> liveRails = co_await std::move(live);
  std::vector<StremioCatalogRail> directRails = co_await std::move(direct);
  // Appending in this fixed order keeps the tv rails ahead of live and direct, whichever list
  // finished first.
  rails.insert(rails.end(), std::make_move_iterator(liveRails.begin()),
               std::make_move_iterator(liveRails.end()));
  rails.insert(rails.end(), std::make_move_iterator(directRails.begin()),
               std::make_move_iterator(directRails.end()));
  co_return stremioLiveCategoriesFromRails(rails);
}

// The add-on live categories, rebuilt with every change of a live rail list.
const state::FutureProvider<std::vector<CategoryWithChannels>> stremioLiveCatalogueFetchProvider(
    [](state::Ref& ref) { return fetchStremioLiveCatalogue(ref); },
    state::ProviderOptions{}.named("stremioLiveCatalogueFetchProvider"));

// Reduces the profile to its id, so an edit that leaves the id alone does not wake the watcher. A
// profile without a value gives nullopt.
std::optional<std::string> liveCatalogueProfileKey(const state::AsyncValue<Profile>& profile) {
  const auto& value = profile.valueOrNull();
  if (!value) return std::nullopt;
  return value->id;
}

// A state without a value is signed like an empty list, so going from loading to an empty result
// is not a change.
uint64_t liveCatalogueSignatureOf(
    const state::AsyncValue<std::vector<CategoryWithChannels>>& categories) {
  const auto& value = categories.valueOrNull();
  return stremioLiveCatalogueSignature(value ? *value : std::vector<CategoryWithChannels>{});
}

// Watches two narrow selections but takes the categories themselves by read, since watching the
// whole value would bring back a rebuild for each refresh of the rails.
QCoro::Task<std::vector<CategoryWithChannels>> readStremioLiveCatalogue(state::Ref& ref) {
  ref.watch(currentProfileProvider.select(&liveCatalogueProfileKey));
  ref.watch(stremioLiveCatalogueFetchProvider.select(&liveCatalogueSignatureOf));
  const state::AsyncValue<std::vector<CategoryWithChannels>> now =
      ref.read(stremioLiveCatalogueFetchProvider);
  // A settled value is returned at once. While the inner cell is loading, or when it has no value
  // at all, its future is awaited instead, and an error there passes on to this cell.
  if (!now.isLoading() && now.hasValue()) co_return now.requireValue();
  auto reading = ref.read(stremioLiveCatalogueFetchProvider.future());
  co_return co_await std::move(reading);
}

QCoro::Task<StremioLiveChannelsRef> liveChannelsByIdentity(state::Ref& ref) {
  auto reading = ref.watch(stremioLiveCatalogueProvider.future());
  const std::vector<CategoryWithChannels> categories = co_await std::move(reading);
  auto map = std::make_shared<StremioLiveChannelsByIdentity>();
  for (const CategoryWithChannels& category : categories) {
    // try_emplace leaves an existing key alone, which is what makes the first channel win when an
    // identity repeats.
    for (const ChannelRef& channel : category.channels)
      map->try_emplace(StremioLiveIdentity{channel->sourceId, channel->id}, *channel);
  }
  co_return map;
}

}  // namespace

const state::FutureProvider<std::vector<CategoryWithChannels>> stremioLiveCatalogueProvider(
    [](state::Ref& ref) { return readStremioLiveCatalogue(ref); },
    state::ProviderOptions{}.named("stremioLiveCatalogueProvider"));

const state::FutureProvider<StremioLiveChannelsRef> stremioLiveChannelsByIdentityProvider(
    [](state::Ref& ref) { return liveChannelsByIdentity(ref); },
    state::ProviderOptions{}.named("stremioLiveChannelsByIdentityProvider"));

bool isStremioLiveSourceDisabled(const std::string& sourceId,
                                 const std::optional<std::vector<StremioAddonEntry>>& addons,
                                 const std::optional<std::string>& installationId) {
  const std::optional<std::string> addonId = stremioLiveAddonId(sourceId);
  // An unset list means "not known yet" and answers false, whereas a loaded but empty list answers
  // true for an add-on source. A source id that names no add-on is never reported as disabled.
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
  // The handle is taken before the first wait, because the container may be gone when the
  // coroutine resumes; it must be checked before the container is used again.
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
  // The iterator points into the local addons vector, which has to stay unchanged until the loop
  // below is done.
  if (addon == addons.end()) co_return {};
  std::shared_ptr<StremioAddonClient> client = container.read(stremioAddonClientProvider);
  const std::string itemId = stremioLiveItemId(channel, *addonId);
  std::vector<StremioStreamEntry> firstNonEmpty;
  // The types are asked one after another, so a playable answer saves the remaining requests. If
  // "tv" gives nothing, "live" gives two entries without an address and "direct" gives one with an
  // address, the "direct" answer is returned; had "direct" failed, the two "live" entries would
  // be.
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
    // One entry with an address is enough, and the answer is then returned whole, including its
    // entries without one.
    const bool playable = std::any_of(answer.begin(), answer.end(),
                                      [](const auto& entry) { return !entry.stream.url.empty(); });
    if (playable) co_return answer;
    // An empty answer moved in here leaves the slot empty, so a later type can still fill it.
    if (firstNonEmpty.empty()) firstNonEmpty = std::move(answer);
  }
  co_return firstNonEmpty;
}

QCoro::Task<std::optional<std::string>> resolveStremioLiveUrl(state::ProviderContainer& container,
                                                              Channel channel) {
  auto resolving = resolveStremioLiveStreams(container, std::move(channel));
  const std::vector<StremioStreamEntry> entries = co_await std::move(resolving);
  // The list may be the fallback without any playable entry, in which case the loop falls through
  // to nullopt.
  for (const StremioStreamEntry& entry : entries) {
    if (entry.stream.isPlayable()) co_return entry.stream.url;
  }
  co_return std::nullopt;
}

bool hasLiveProvidingAddon(const std::vector<StremioAddonEntry>& addons) {
  return std::any_of(addons.begin(), addons.end(), [](const StremioAddonEntry& addon) {
    // One live type among the manifest's types is enough; a disabled or collections-only add-on
    // does not count whatever types it declares.
    return addon.isEnabled && !addon.manifest.collectionsOnly() &&
           std::any_of(addon.manifest.types.begin(), addon.manifest.types.end(),
                       isStremioLiveCatalogType);
  });
}

bool shouldShowLiveNavigation(const std::vector<StremioAddonEntry>& addons, bool hasSources) {
  return hasSources || hasLiveProvidingAddon(addons);
}

}  // namespace ombrix
