/*
 * Loads one custom list page by page from the backend and turns its entries into channels to show.
 * `build` starts with page 1 and `loadMore` adds the next ones; both go through `fetchPage`, which
 * reads a protocol 4 answer itself and hands an older one to `fetchLegacy`. Entries get their
 * channels from the add-on map first, then the local database, then backend detail, and the kids
 * filter runs last, on what came out. `generation_` and `protocolFour_` are shared between builds
 * and running fetches, so a fetch compares its own copy of `generation_` before it changes shared
 * state.
 */
#include "providers/custom_list_page_cells.h"

#include <cmath>
#include <set>

#include "base/async/async.h"
#include "base/errors/errors.h"
#include "base/text/path_segment.h"
#include "core/api/backend_client.h"
#include "core/lists/list_item_enrichment.h"
#include "core/lists/list_order.h"
#include "data/local/user_state_hydration.h"
#include "providers/api_cells.h"
#include "providers/boot_sync_cells.h"
#include "providers/catalogue_cells.h"
#include "providers/custom_list_cover_cells.h"
#include "providers/favorites_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"
#include "providers/source_cells.h"

namespace ombrix {

namespace {

using nlohmann::json;

// Reads the number as a double and cuts towards zero, so 12.9 gives 12 and -1.5 gives -1.
// `get<double>` throws on a text, so callers test `is_number` first.
int64_t truncatedNumber(const json& value) {
  return static_cast<int64_t>(std::trunc(value.get<double>()));
}

// A set, because the lookups ask whether one source id is among the active ones; a repeated id
// collapses into one.
QCoro::Task<std::set<std::string>> activeSourceIds(state::ProviderContainer& container) {
  auto resolving = resolveActiveSourcesImmediately(container);
  const std::vector<Source> sources = co_await std::move(resolving);
  std::set<std::string> ids;
  for (const Source& source : sources) ids.insert(source.id);
  co_return ids;
}

// With a watcher, that cell depends on the database provider and rebuilds when it changes; without
// one, this is a single read that leaves no dependency.
std::shared_ptr<AppDatabase> databaseOf(state::ProviderContainer& container, state::Ref* watcher) {
  return watcher ? watcher->watch(appDatabaseProvider) : container.read(appDatabaseProvider);
}

// Each id is encoded on its own before joining, so the slashes written here remain the separators
// of the path.
std::string itemsPath(const std::string& profileId, const std::string& listId) {
  return "/profiles/" + encodePathSegment(profileId) + "/lists/" + encodePathSegment(listId) +
         "/items";
}

// Client and request are taken by value because a coroutine keeps its own copy of such parameters
// while it is suspended. A failed send or decode is thrown to whoever awaits.
QCoro::Task<json> getJson(std::shared_ptr<BackendClient> client, http::HttpRequest request) {
  auto sending = client->send(std::move(request));
  http::HttpResponse response = co_await std::move(sending);
  auto decoding = BackendClient::json(std::move(response));
  co_return co_await std::move(decoding);
}

}  // namespace

// A profile that has not loaded gives the same empty answer as one that is not a kids profile, so
// `fetchPage` awaits the profile before it filters. A kids profile without an age counts as
// `kDefaultKidsAge`.
std::optional<int64_t> listKidsAge(state::ProviderContainer& container) {
  const state::AsyncValue<Profile> current = container.read(currentProfileProvider);
  const auto& profile = current.valueOrNull();
  if (!profile || !profile->isKids) return std::nullopt;
  return profile->kidsAge.value_or(kDefaultKidsAge);
}

// Uses the age at the moment of the call. Pages already loaded follow a later change only because
// `build` watches `currentKidsAgeKey` and starts again.
std::vector<Channel> applyListKidsFilter(state::ProviderContainer& container,
                                         std::vector<Channel> channels) {
  return applyFavoritesKidsFilter(listKidsAge(container), std::move(channels));
}

// The result is never null: a failed read and a null map both end at the empty map below, so
// callers can search it without a check.
QCoro::Task<StremioLiveChannelsRef> extensionListChannels(state::ProviderContainer& container,
                                                          state::Ref* watcher) {
  try {
    auto reading = watcher ? watcher->watch(stremioLiveChannelsByIdentityProvider.future())
                           : container.read(stremioLiveChannelsByIdentityProvider.future());
    StremioLiveChannelsRef channels = co_await std::move(reading);
    if (channels) co_return channels;
  } catch (...) {
    // No add-on channels count as none.
  }
  co_return std::make_shared<const StremioLiveChannelsByIdentity>();
}

// Works on positions: the bare channels are noted first, then each request overwrites its own slot
// in a copy of the list, so order and length stay as given.
QCoro::Task<std::vector<Channel>> enrichBareTmdbChannels(state::ProviderContainer& container,
                                                         std::vector<Channel> channels,
                                                         std::optional<CancelToken> cancel) {
  std::vector<size_t> bare;
  for (size_t i = 0; i < channels.size(); ++i) {
    if (isBareTmdbPlaceholder(channels[i])) bare.push_back(i);
  }
  // Leaves before the profile and the client are asked for, so a list without placeholders costs
  // no wait and no request.
  if (bare.empty()) co_return channels;
  std::shared_ptr<BackendClient> client = container.read(backendClientProvider);
  std::string profileId;
  {
    auto reading = container.read(currentProfileProvider.future());
    const Profile profile = co_await std::move(reading);
    profileId = profile.id;
  }
  std::shared_ptr<LocalDetailCacheRepository> details =
      container.read(localDetailCacheRepositoryProvider);
  // Shared by the running tasks. It is never resized while they run and each task writes one index
  // of its own, so they don't disturb each other.
  auto out = std::make_shared<std::vector<Channel>>(channels);
  // A coroutine lambda reaches its captures through the lambda object, so `enrichOne` has to
  // outlive its tasks. The batch loop below sees to that by awaiting each task before this
  // function returns.
  const auto enrichOne = [client, details, out, cancel, profileId](size_t at) -> QCoro::Task<void> {
    const Channel channel = (*out)[at];
    try {
      const int64_t tmdbId = channel.tmdbId.value_or(0);
      http::HttpRequest request =
          http::HttpRequest::get("/profiles/" + encodePathSegment(profileId) + "/detail/" +
                                 encodePathSegment(channel.type) + "/" + std::to_string(tmdbId));
      // The next batch waits for the slowest title of this one, so the limit also bounds how long
      // one silent answer holds up the rest.
      request.timeouts.receive = std::chrono::seconds(8);
      if (cancel) request.cancelToken = *cancel;
      auto asking = getJson(client, std::move(request));
      const json detail = co_await std::move(asking);
      if (!detail.is_object()) co_return;
      // The detail is stored before the slot is replaced; if the store fails, the exception skips
      // the replacement and the placeholder stays.
      auto storing = details->putJson(tmdbId, channel.type, detail);
      co_await std::move(storing);
      (*out)[at] = enrichChannelFromDetail(channel, detail);
    } catch (...) {
      // The placeholder stays.
    }
  };
  constexpr size_t kBatch = 4;
  // Ten bare channels run as batches of 4, 4 and 2; `std::min` cuts the last one short.
  for (size_t start = 0; start < bare.size(); start += kBatch) {
    std::vector<QCoro::Task<void>> running;
    for (size_t i = start; i < std::min(bare.size(), start + kBatch); ++i) {
      // QCoro tasks start when called, so the requests of a batch are under way before the first
      // is awaited.
      running.push_back(enrichOne(bare[i]));
    }
    // `enrichOne` catches its own failures, so one bad title doesn't end the loop and leave the
    // later batches unasked.
    for (auto& task : running) co_await std::move(task);
  }
  // No task is running any more, so the shared vector can be emptied into the result.
  co_return std::move(*out);
}

// Three passes over one vector: add-on channels, local lookups, then backend detail. The last must
// come after the others because a channel found by them can itself be a bare placeholder.
QCoro::Task<std::vector<ResolvedSubscriptionItem>> hydrateCustomListEntries(
    state::ProviderContainer& container, std::vector<ResolvedSubscriptionItem> entries,
    state::Ref* watcher) {
  std::vector<ResolvedSubscriptionItem> result = std::move(entries);
  bool anyExtension = false;
  bool anyLookup = false;
  for (const ResolvedSubscriptionItem& entry : result) {
    // An entry with an add-on identity is left out of the local lookup for good, even when the
    // add-on map turns out not to hold it.
    if (entry.extensionIdentity()) {
      anyExtension = true;
    } else if (!entry.channel && ((entry.tmdbId && *entry.tmdbId > 0) ||
                                  (entry.sourceLocalRef && !entry.sourceLocalRef->empty()))) {
      // The flag only decides whether the lookup pass runs. An entry with TMDB id 0 and no source
      // reference doesn't start it, but is looked up along with the others once another entry has.
      anyLookup = true;
    }
  }
  if (anyExtension) {
    StremioLiveChannelsRef addonChannels;
    {
      auto reading = extensionListChannels(container, watcher);
      addonChannels = co_await std::move(reading);
    }
    for (ResolvedSubscriptionItem& entry : result) {
      const auto identity = entry.extensionIdentity();
      if (!identity) continue;
      // A match replaces a channel the entry already had; without a match the entry stays as it
      // came.
      if (const auto it = addonChannels->find(*identity); it != addonChannels->end()) {
        entry = entry.withChannel(it->second);
      }
    }
  }
  if (anyLookup) {
    std::shared_ptr<AppDatabase> db = databaseOf(container, watcher);
    std::set<std::string> active;
    {
      auto resolving = activeSourceIds(container);
      active = co_await std::move(resolving);
    }
    // `positions[k]` is the entry that `lookups[k]` was made for. If entries 1 and 3 of four need
    // a lookup, positions are {1, 3} and the second answer goes to entry 3.
    std::vector<size_t> positions;
    std::vector<UserStateEntry> lookups;
    for (size_t i = 0; i < result.size(); ++i) {
      const ResolvedSubscriptionItem& entry = result[i];
      if (entry.channel || entry.extensionIdentity()) continue;
      UserStateEntry lookup;
      // Source id and reference go in together or not at all. For an inactive source the lookup is
      // left with the TMDB id, the type and the name.
      if (entry.sourceId && active.contains(*entry.sourceId)) {
        lookup.sourceId = entry.sourceId;
        lookup.sourceLocalRef = entry.sourceLocalRef;
      }
      lookup.activeSourceIds = active;
      lookup.tmdbId = entry.tmdbId.value_or(0);
      lookup.contentType = entry.contentType.value_or("");
      lookup.channelName = entry.channelName;
      positions.push_back(i);
      lookups.push_back(std::move(lookup));
    }
    auto resolving = resolveVirtualUserStateChannels(*db, std::move(lookups));
    std::vector<std::optional<Channel>> found = co_await std::move(resolving);
    // An answer shorter than the questions leaves the remaining entries as they are, and so does
    // an empty result for one entry.
    for (size_t k = 0; k < positions.size() && k < found.size(); ++k) {
      if (found[k]) result[positions[k]] = result[positions[k]].withChannel(std::move(*found[k]));
    }
  }
  // Takes in channels from each origin, also those the entries arrived with. `withChannel` keeps
  // the way back, since entries without a channel make the two indexes differ.
  std::vector<size_t> withChannel;
  std::vector<Channel> channels;
  for (size_t i = 0; i < result.size(); ++i) {
    if (!result[i].channel) continue;
    withChannel.push_back(i);
    channels.push_back(*result[i].channel);
  }
  auto enriching = enrichBareTmdbChannels(container, std::move(channels));
  std::vector<Channel> enriched = co_await std::move(enriching);
  // Relies on `enrichBareTmdbChannels` returning as many channels as it was given, in the same
  // order.
  for (size_t k = 0; k < withChannel.size(); ++k) {
    result[withChannel[k]] = result[withChannel[k]].withChannel(std::move(enriched[k]));
  }
  co_return result;
}

QCoro::Task<CustomListPage> CustomListPageNotifier::build(state::Ref& ref) {
  ref.watch(profileSelectionEpochProvider);
  // Raised before the first await, so a fetch left over from the previous build finds another
  // number and leaves the cover and `protocolFour_` alone.
  ++generation_;
  // Each build tries protocol 4 again, even if the previous one had fallen back.
  protocolFour_ = true;
  if (!ref.watch(catalogueReadyForUseProvider)) {
    // Entries are matched against the local catalogue, so page 1 waits for the start-up sync while
    // the catalogue is not ready.
    auto waiting = ref.watch(bootSyncTriggerProvider.future());
    co_await std::move(waiting);
  }
  // Only the id and the kids age are watched; another change to the profile doesn't throw away the
  // loaded pages.
  ref.watch(currentProfileProvider.select(currentProfileIdKey));
  ref.watch(currentProfileProvider.select(currentKidsAgeKey));
  // Read rather than watched, for the same reason; awaiting it also makes sure the kids filter
  // finds a loaded profile.
  auto profiling = ref.read(currentProfileProvider.future());
  co_await std::move(profiling);
  auto fetching = fetchPage(1);
  co_return co_await std::move(fetching);
}

// Not awaited: the page is returned while the cover is still being written, and the outcome of
// that write doesn't reach it.
void CustomListPageNotifier::startCoverWrite(const Profile& profile, int64_t epoch, int64_t total,
                                             const std::vector<Channel>& items) {
  detach(cacheCustomListCover(ref().container(), listId_, profile, epoch, total, items),
         "custom-list-cover");
}

// Epoch, generation and protocol are copied before the first await, because a new build can change
// them while this fetch is suspended. The page carries the copied epoch, which is how a late one
// is recognised.
QCoro::Task<CustomListPage> CustomListPageNotifier::fetchPage(int64_t page) {
  state::Ref& buildRef = ref();
  state::ProviderContainer& container = buildRef.container();
  const int64_t epoch = container.read(profileSelectionEpochProvider);
  const uint64_t generation = generation_;
  const bool askFour = protocolFour_;
  Profile profile;
  {
    auto reading = container.read(currentProfileProvider.future());
    profile = co_await std::move(reading);
  }
  std::shared_ptr<BackendClient> client = container.read(backendClientProvider);
  const auto request = [&](const char* version, int64_t number) {
    return http::HttpRequest::get(
        itemsPath(profile.id, listId_),
        {{"limit", std::to_string(kPageSize)}, {"page", std::to_string(number)}, {"v", version}});
  };
  json answer;
  {
    auto asking = getJson(client, request(askFour ? "4" : "3", page));
    answer = co_await std::move(asking);
  }
  if (!answer.is_object()) throw TypeError("list items: not an object");
  const auto version = answer.find("version");
  // A missing or non-numeric version counts as an older protocol. Comparing as a double accepts
  // both 4 and 4.0.
  const bool isFour =
      version != answer.end() && version->is_number() && version->get<double>() == 4;
  if (!isFour) {
    // The older answer to a protocol 4 request is dropped and the same page asked again as 3. If 3
    // was asked to begin with, the answer is used directly.
    if (askFour) {
      // A late reply to an earlier build must not switch the present build to the older protocol.
      if (generation == generation_) protocolFour_ = false;
      auto asking = getJson(client, request("3", page));
      answer = co_await std::move(asking);
      if (!answer.is_object()) throw TypeError("list items: not an object");
    }
    auto legacy = fetchLegacy(page, std::move(answer), profile, epoch, generation);
    co_return co_await std::move(legacy);
  }
  // Items, total and token are checked before hydration, so a malformed page fails before any
  // lookup or detail request.
  if (!answer.contains("items") || !answer["items"].is_array()) {
    throw TypeError("list items: \"items\" must be a list");
  }
  if (!answer.contains("total") || !answer["total"].is_number()) {
    throw TypeError("list items: \"total\" must be a number");
  }
  if (!answer.contains("order_token") || !answer["order_token"].is_string()) {
    throw TypeError("list items: \"order_token\" must be a text");
  }
  std::vector<ResolvedSubscriptionItem> entries;
  for (const json& item : answer["items"])
    entries.push_back(ResolvedSubscriptionItem::fromJson(item));
  {
    // Only a fetch of the present build may add dependencies to this cell; an outdated one gets
    // null and makes plain reads.
    state::Ref* watcher = mounted() && generation == generation_ ? &ref() : nullptr;
    auto hydrating = hydrateCustomListEntries(container, std::move(entries), watcher);
    entries = co_await std::move(hydrating);
  }
  // `items` can be shorter than `entries`: of 50 entries with 3 unresolved, at most 47 are shown,
  // while `entries` keeps the 50.
  std::vector<Channel> items;
  for (const ResolvedSubscriptionItem& entry : entries) {
    if (entry.channel) items.push_back(*entry.channel);
  }
  items = applyListKidsFilter(container, std::move(items));
  const int64_t total = truncatedNumber(answer["total"]);
  // Only page 1 of the present build feeds the cover, with the server's total rather than the
  // number of channels shown.
  if (page == 1 && generation == generation_ && mounted()) {
    startCoverWrite(profile, epoch, total, items);
  }
  CustomListPage out;
  out.loadedFor = ProfileStateScope{profile.id, epoch};
  out.items = std::move(items);
  out.page = page;
  // Worked out from the page number and the server's total, so a page whose items were all
  // filtered out doesn't end the list.
  out.hasMore = itemPageHasMore(page, kPageSize, total);
  out.entries = std::move(entries);
  out.orderToken = answer["order_token"].get<std::string>();
  co_return out;
}

// Builds a page from ordinary channels plus separately listed virtual items. `entries` and
// `orderToken` stay empty, as the older answers aren't read for either.
QCoro::Task<CustomListPage> CustomListPageNotifier::fetchLegacy(int64_t page, json answer,
                                                                Profile profile, int64_t epoch,
                                                                uint64_t generation) {
  state::ProviderContainer& container = ref().container();
  std::shared_ptr<BackendClient> client = container.read(backendClientProvider);
  // The repeated request replaces the whole answer, so channels and virtual items come from the
  // same reply. Later pages are taken as they are.
  if (page == 1 && !answer.contains("virtual_total")) {
    auto asking = getJson(
        client,
        http::HttpRequest::get(itemsPath(profile.id, listId_),
                               {{"limit", std::to_string(kPageSize)}, {"page", "1"}, {"v", "2"}}));
    answer = co_await std::move(asking);
    if (!answer.is_object()) throw TypeError("list items: not an object");
  }
  if (!answer.contains("channels") || !answer["channels"].is_array()) {
    throw TypeError("list items: \"channels\" must be a list");
  }
  std::vector<Channel> all;
  for (const json& item : answer["channels"]) all.push_back(Channel::fromJson(item));
  // Counted before virtual items are appended, because it stands in for a missing "total", which
  // is kept apart from "virtual_total".
  const size_t channelCount = all.size();
  json virtuals = json::array();
  if (const auto it = answer.find("virtual_items"); it != answer.end() && !it->is_null()) {
    if (!it->is_array()) throw TypeError("list items: \"virtual_items\" must be a list");
    virtuals = *it;
  }
  if (!virtuals.empty()) {
    std::shared_ptr<AppDatabase> db = container.read(appDatabaseProvider);
    std::set<std::string> active;
    {
      auto resolving = activeSourceIds(container);
      active = co_await std::move(resolving);
    }
    std::vector<UserStateEntry> lookups;
    for (const json& item : virtuals) {
      if (!item.is_object()) continue;
      UserStateEntry lookup;
      // In this loop a field of the wrong type is treated as absent, so one odd value doesn't fail
      // the page.
      if (item.contains("source_id") && item["source_id"].is_string()) {
        lookup.sourceId = item["source_id"].get<std::string>();
      }
      // Unlike in `hydrateCustomListEntries`, the source fields are passed on without a check
      // against the active set, which travels with the lookup.
      lookup.activeSourceIds = active;
      if (item.contains("source_local_ref") && item["source_local_ref"].is_string()) {
        lookup.sourceLocalRef = item["source_local_ref"].get<std::string>();
      }
      if (item.contains("tmdb_id") && item["tmdb_id"].is_number()) {
        lookup.tmdbId = truncatedNumber(item["tmdb_id"]);
      }
      if (item.contains("content_type") && item["content_type"].is_string()) {
        lookup.contentType = item["content_type"].get<std::string>();
      }
      if (item.contains("channel_name") && item["channel_name"].is_string()) {
        lookup.channelName = item["channel_name"].get<std::string>();
      }
      lookups.push_back(std::move(lookup));
    }
    auto resolving = resolveVirtualUserStateChannels(*db, std::move(lookups));
    // Virtual items follow the ordinary channels, and unmatched ones drop out: 30 channels and 5
    // virtual items with 2 unmatched give 33.
    for (std::optional<Channel>& found : co_await std::move(resolving)) {
      if (found) all.push_back(std::move(*found));
    }
    auto enriching = enrichBareTmdbChannels(container, std::move(all));
    all = co_await std::move(enriching);
  }
  const auto numberOr = [&answer](const char* key, int64_t fallback) {
    const auto it = answer.find(key);
    return it != answer.end() && it->is_number() ? truncatedNumber(*it) : fallback;
  };
  const int64_t total = numberOr("total", static_cast<int64_t>(channelCount));
  const int64_t virtualTotal = numberOr("virtual_total", static_cast<int64_t>(virtuals.size()));
  std::vector<Channel> items = applyListKidsFilter(container, std::move(all));
  if (page == 1 && generation == generation_ && mounted()) {
    // The cover gets the size of both parts together: 40 channels and 12 virtual items count as
    // 52.
    startCoverWrite(profile, epoch, total + virtualTotal, items);
  }
  CustomListPage out;
  out.loadedFor = ProfileStateScope{profile.id, epoch};
  out.items = std::move(items);
  out.page = page;
  // The two totals are compared separately, not summed. With 40 channels and 60 virtual items,
  // page 1 has more because 50 < 60, and page 2 does not. An empty page ends the list whatever the
  // totals say, and "virtual_total" counts only if the server sent it.
  const bool any = channelCount > 0 || !virtuals.empty();
  out.hasMore = any && (page * kPageSize < total ||
                        (answer.contains("virtual_total") && page * kPageSize < virtualTotal));
  co_return out;
}

// The merge leaves `loadedFor` and `orderToken` as page 1 set them. `page` moves on with the
// items, so the next call asks for the page after the one just added.
QCoro::Task<void> CustomListPageNotifier::loadMore() {
  return loadNextPage([this](int64_t page) { return fetchPage(page); },
                      [](CustomListPage& into, CustomListPage next) {
                        into.items.insert(into.items.end(), next.items.begin(), next.items.end());
                        into.entries.insert(into.entries.end(), next.entries.begin(),
                                            next.entries.end());
                        into.page = next.page;
                        into.hasMore = next.hasMore;
                      });
}

// Keyed by list id, so each list has its own loaded pages, generation and protocol choice.
const state::Family<state::AsyncNotifierProvider<CustomListPageNotifier>, std::string>
    customListPageProvider =
        state::AsyncNotifierProvider<CustomListPageNotifier>::family<std::string>(
            state::autoDispose()
                .named("customListPageProvider")
                .refreshedWith(catalogueRefreshGroup));

// The scope test rests on `loadedFor`, which `fetchPage` fills with the profile and epoch it
// started from.
const state::Family<state::Provider<state::AsyncValue<CustomListPage>>, std::string>
    customListPageStateProvider =
        state::Provider<state::AsyncValue<CustomListPage>>::family<std::string>(
            [](state::Ref& ref, const std::string& listId) {
              return profileScopedRead(ref, ref.watch(customListPageProvider(listId)));
            },
            state::autoDispose().named("customListPageStateProvider"));

}  // namespace ombrix
