/*
 * Reads the lists a profile follows, previews a shared list by its token, pages through a followed
 * list's items, and sends the changes to sharing and following. The reads are cells whose results
 * carry the profile and epoch they were loaded for, so that the state cells can hold back those of
 * another scope. A page of items goes from the backend through the add-on map, the local lookups
 * and backend detail into `subscriptionPageOf`. The writes start with `guardedStart`, send one
 * request and then invalidate the cell whose content it changed, which makes the new state load.
 */
#include "providers/custom_list_subscription_cells.h"

#include <set>

#include "base/errors/errors.h"
#include "base/text/path_segment.h"
#include "core/api/backend_client.h"
#include "core/lists/list_item_enrichment.h"
#include "data/local/user_state_hydration.h"
#include "providers/api_cells.h"
#include "providers/api_health_guard.h"
#include "providers/catalogue_cells.h"
#include "providers/custom_list_cells.h"
#include "providers/custom_list_page_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"
#include "providers/source_cells.h"

namespace ombrix {

// The actions get a handle instead of a container reference, so a write that finishes late can ask
// whether the container is still alive.
const state::Provider<std::shared_ptr<CollaborativeListActions>> collaborativeListActionsProvider(
    [](state::Ref& ref) {
      return std::make_shared<CollaborativeListActions>(
          state::ContainerHandle::of(ref.container()));
    },
    state::ProviderOptions{}.named("collaborativeListActionsProvider"));

namespace {

using nlohmann::json;

// Failures of sending and of decoding are both thrown at the await, which leaves callers only the
// shape of the answer to check.
QCoro::Task<json> readJson(std::shared_ptr<BackendClient> client, http::HttpRequest request) {
  auto sending = client->send(std::move(request));
  http::HttpResponse response = co_await std::move(sending);
  auto decoding = BackendClient::json(std::move(response));
  co_return co_await std::move(decoding);
}

// Ends in a slash, so callers append an encoded list id directly.
std::string subscriptionsPath(const std::string& profileId) {
  return "/profiles/" + encodePathSegment(profileId) + "/subscriptions/";
}

QCoro::Task<ProfileScopedList<CustomListSubscription>> loadSubscriptions(state::Ref& ref) {
  // Taken before the first await: if the selection moves during the request, the result still
  // carries the old epoch and can be recognised as outdated.
  const int64_t epoch = ref.watch(profileSelectionEpochProvider);
  ref.watch(currentProfileProvider.select(currentProfileIdKey));
  // The profile is only read; of its fields, just the id is watched, so other edits to it don't
  // reload the followed lists.
  auto profiling = ref.read(currentProfileProvider.future());
  const Profile profile = co_await std::move(profiling);
  std::shared_ptr<BackendClient> client = ref.read(backendClientProvider);
  auto reading = readJson(client, http::HttpRequest::get(subscriptionsPath(profile.id)));
  const json answer = co_await std::move(reading);
  // A missing key is an error, while an empty array is a valid answer for a profile that follows
  // nothing.
  if (!answer.is_object() || !answer.contains("subscriptions") ||
      !answer["subscriptions"].is_array()) {
    throw TypeError("followed lists: \"subscriptions\" must be a list");
  }
  std::vector<CustomListSubscription> follows;
  for (const json& item : answer["subscriptions"]) {
    follows.push_back(CustomListSubscription::fromJson(item));
  }
  co_return ProfileScopedList<CustomListSubscription>(ProfileStateScope{profile.id, epoch},
                                                      std::move(follows));
}

// The path names no profile and none is watched, so a profile switch doesn't reload the preview.
QCoro::Task<SharedListPreview> loadSharedListPreview(state::Ref& ref, std::string token) {
  std::shared_ptr<BackendClient> client = ref.read(backendClientProvider);
  auto reading =
      readJson(client, http::HttpRequest::get("/public/lists/shared/" + encodePathSegment(token)));
  const json answer = co_await std::move(reading);
  if (!answer.is_object() || !answer.contains("list")) {
    throw TypeError("shared list: no list in the answer");
  }
  co_return SharedListPreview::fromJson(answer["list"]);
}

// The entries whose title is known by its TMDB id alone get their card.
QCoro::Task<void> enrichBareSubscriptionEntries(state::ProviderContainer& container,
                                                std::vector<ResolvedSubscriptionItem>& entries) {
  // Entries without a channel are skipped, so the indexes drift apart: if only entries 0 and 2
  // have one, `channels[1]` belongs to entry 2.
  std::vector<size_t> positions;
  std::vector<Channel> channels;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].channel) continue;
    positions.push_back(i);
    channels.push_back(*entries[i].channel);
  }
  auto enriching = enrichBareTmdbChannels(container, std::move(channels));
  std::vector<Channel> enriched = co_await std::move(enriching);
  for (size_t k = 0; k < positions.size(); ++k) {
    // Tests the channel from before the request, so only placeholders are rewritten. After a
    // failed request the new value is that same placeholder.
    if (isBareTmdbPlaceholder(*entries[positions[k]].channel)) {
      entries[positions[k]] = entries[positions[k]].withChannel(std::move(enriched[k]));
    }
  }
}

// The page of `entries` the reply `answer` describes (its total, its order token).
SubscriptionItemsPage subscriptionPageOf(const json& answer,
                                         std::vector<ResolvedSubscriptionItem> entries,
                                         int64_t page, ProfileStateScope loadedFor) {
  // The entries are moved into the page last, because the count and the test for an empty page
  // still need them.
  SubscriptionItemsPage out;
  out.loadedFor = std::move(loadedFor);
  const auto total = answer.find("total");
  // Without a usable "total", the entries received are the count, so a page 1 no longer than
  // `kPageSize` reads as the last.
  const int64_t count = total != answer.end() && total->is_number()
                            ? static_cast<int64_t>(total->get<double>())
                            : static_cast<int64_t>(entries.size());
  // A total of `kPageSize` + 1 gives more after page 1 and none after page 2. An empty page ends
  // the list even if the total promises more.
  out.hasMore = !entries.empty() && page * SubscriptionItemsNotifier::kPageSize < count;
  out.page = page;
  const auto version = answer.find("version");
  if (version != answer.end() && version->is_number() && version->get<double>() == 4) {
    // A version 4 answer without its token fails the page, since a change of order could not be
    // noticed later. Other versions leave `orderToken` empty.
    if (!answer.contains("order_token") || !answer["order_token"].is_string()) {
      throw TypeError("followed list items: \"order_token\" must be a text");
    }
    out.orderToken = answer["order_token"].get<std::string>();
  }
  out.items = std::move(entries);
  return out;
}

}  // namespace

// Holds the load itself; `subscribe` and `unsubscribe` invalidate it, and the state cell below
// follows because it watches this one.
const state::FutureProvider<ProfileScopedList<CustomListSubscription>> subscriptionsProvider =
    state::FutureProvider<ProfileScopedList<CustomListSubscription>>(
        [](state::Ref& ref) { return loadSubscriptions(ref); },
        state::ProviderOptions{}.named("subscriptionsProvider"));

// Compares the scope stored with the list against the current one, so followed lists of the
// previous profile aren't shown after a switch.
const state::Provider<state::AsyncValue<ProfileScopedList<CustomListSubscription>>>
    subscriptionsStateProvider =
        state::Provider<state::AsyncValue<ProfileScopedList<CustomListSubscription>>>(
            [](state::Ref& ref) {
              return profileScopedRead(ref, ref.watch(subscriptionsProvider));
            },
            state::autoDispose().named("subscriptionsStateProvider"));

// Keyed by the share token, so previews of different links are held side by side.
const state::Family<state::FutureProvider<SharedListPreview>, std::string>
    sharedListPreviewProvider = state::FutureProvider<SharedListPreview>::family<std::string>(
        [](state::Ref& ref, std::string token) {
          return loadSharedListPreview(ref, std::move(token));
        },
        state::ProviderOptions{}.named("sharedListPreviewProvider"));

QCoro::Task<SubscriptionItemsPage> SubscriptionItemsNotifier::build(state::Ref& ref) {
  ref.watch(profileSelectionEpochProvider);
  // Marks fetches of the previous build as outdated before anything is awaited; `fetchPage`
  // compares this number before it lets the cell watch more.
  ++generation_;
  ref.watch(currentProfileProvider.select(currentProfileIdKey));
  // A changed kids age starts again from page 1, just as another profile does.
  ref.watch(currentProfileProvider.select(currentKidsAgeKey));
  auto fetching = fetchPage(1);
  co_return co_await std::move(fetching);
}

// Asks for protocol 4 only and doesn't ask again in another: an answer of any version is used as
// long as it has an "items" array. The entries are then completed in place, so their order and
// number stay those of the answer.
QCoro::Task<SubscriptionItemsPage> SubscriptionItemsNotifier::fetchPage(int64_t page) {
  state::ProviderContainer& container = ref().container();
  const uint64_t generation = generation_;
  // The epoch goes into the page's scope at the end, so it must be the one valid when the request
  // was made.
  const int64_t epoch = container.read(profileSelectionEpochProvider);
  Profile profile;
  {
    auto reading = container.read(currentProfileProvider.future());
    profile = co_await std::move(reading);
  }
  std::shared_ptr<BackendClient> client = container.read(backendClientProvider);
  json answer;
  {
    auto reading = readJson(
        client,
        http::HttpRequest::get(
            subscriptionsPath(profile.id) + encodePathSegment(sourceListId_) + "/items",
            {{"limit", std::to_string(kPageSize)}, {"page", std::to_string(page)}, {"v", "4"}}));
    answer = co_await std::move(reading);
  }
  if (!answer.is_object() || !answer.contains("items") || !answer["items"].is_array()) {
    throw TypeError("followed list items: \"items\" must be a list");
  }
  std::vector<ResolvedSubscriptionItem> entries;
  for (const json& item : answer["items"])
    entries.push_back(ResolvedSubscriptionItem::fromJson(item));
  // Null for a fetch that a newer build has overtaken or whose cell is gone; the reads below then
  // leave no dependency on the cell.
  state::Ref* watcher = mounted() && generation == generation_ ? &ref() : nullptr;
  // Looks through the entries first, so that the add-on channels are read only for a page that has
  // an add-on entry.
  bool anyExtension = false;
  for (const ResolvedSubscriptionItem& entry : entries)
    anyExtension |= entry.extensionIdentity().has_value();
  // Starts as an empty map rather than null, so the search in the loop works even if nothing was
  // read.
  StremioLiveChannelsRef addonChannels = std::make_shared<const StremioLiveChannelsByIdentity>();
  if (anyExtension) {
    auto reading = extensionListChannels(container, watcher);
    addonChannels = co_await std::move(reading);
  }
  // Filled at the first entry that needs a lookup and then reused. A page of add-on entries alone
  // asks for neither the active sources nor the database.
  std::optional<std::set<std::string>> active;
  std::shared_ptr<AppDatabase> db;
  std::vector<size_t> lookupPositions;
  std::vector<UserStateEntry> lookups;
  for (size_t i = 0; i < entries.size(); ++i) {
    // The reference stays valid across the await below, because `entries` lives in this coroutine
    // and isn't resized.
    ResolvedSubscriptionItem& entry = entries[i];
    if (const auto identity = entry.extensionIdentity()) {
      if (const auto it = addonChannels->find(*identity); it != addonChannels->end()) {
        entry = entry.withChannel(it->second);
      }
      // An add-on entry never reaches the local lookup, even when its identity isn't in the map.
      continue;
    }
    if (!active) {
      auto resolving = resolveActiveSourcesImmediately(container);
      std::set<std::string> ids;
      for (const Source& source : co_await std::move(resolving)) ids.insert(source.id);
      active = std::move(ids);
      // `mounted` is asked again because the cell may have gone while the sources or the add-on
      // channels were awaited.
      db = watcher && mounted() ? ref().watch(appDatabaseProvider)
                                : container.read(appDatabaseProvider);
    }
    // Entries that already have a channel are looked up too, unlike in `hydrateCustomListEntries`;
    // a local match then replaces the one they came with.
    lookupPositions.push_back(i);
    lookups.push_back(UserStateEntry{.sourceId = entry.sourceId,
                                     .activeSourceIds = active,
                                     .sourceLocalRef = entry.sourceLocalRef,
                                     .tmdbId = entry.tmdbId.value_or(0),
                                     .contentType = entry.contentType.value_or(""),
                                     .channelName = entry.channelName});
  }
  // `db` was set in the same pass that added the first lookup, so it is filled whenever this list
  // is not empty.
  if (!lookups.empty()) {
    auto resolving = resolveVirtualUserStateChannels(*db, std::move(lookups));
    std::vector<std::optional<Channel>> found = co_await std::move(resolving);
    // `found[k]` belongs to the entry at `lookupPositions[k]`. A miss, or an answer that is too
    // short, leaves the entry as it was.
    for (size_t k = 0; k < lookupPositions.size() && k < found.size(); ++k) {
      if (found[k])
        entries[lookupPositions[k]] = entries[lookupPositions[k]].withChannel(*found[k]);
    }
  }
  {
    // `entries` is passed by reference and changed in place, so it may be moved on only after this
    // await.
    auto enriching = enrichBareSubscriptionEntries(container, entries);
    co_await std::move(enriching);
  }
  // Unresolved entries are handed on as well, so `items` has one element for each item of the
  // answer.
  co_return subscriptionPageOf(answer, std::move(entries), page,
                               ProfileStateScope{profile.id, epoch});
}

// Only items, page number and `hasMore` are merged; the scope and the order token remain those of
// page 1.
QCoro::Task<void> SubscriptionItemsNotifier::loadMore() {
  return loadNextPage([this](int64_t page) { return fetchPage(page); },
                      [](SubscriptionItemsPage& into, SubscriptionItemsPage next) {
                        into.items.insert(into.items.end(), next.items.begin(), next.items.end());
                        into.page = next.page;
                        into.hasMore = next.hasMore;
                      });
}

// One notifier per followed list, so paging in one doesn't touch the generation or the pages of
// another.
const state::Family<state::AsyncNotifierProvider<SubscriptionItemsNotifier>, std::string>
    subscriptionItemsProvider =
        state::AsyncNotifierProvider<SubscriptionItemsNotifier>::family<std::string>(
            state::autoDispose()
                .named("subscriptionItemsProvider")
                .refreshedWith(catalogueRefreshGroup));

// A page stamped with an older epoch or another profile is held back here, so readers needn't
// compare scopes themselves.
const state::Family<state::Provider<state::AsyncValue<SubscriptionItemsPage>>, std::string>
    subscriptionItemsStateProvider =
        state::Provider<state::AsyncValue<SubscriptionItemsPage>>::family<std::string>(
            [](state::Ref& ref, const std::string& sourceListId) {
              return profileScopedRead(ref, ref.watch(subscriptionItemsProvider(sourceListId)));
            },
            state::autoDispose().named("subscriptionItemsStateProvider"));

namespace {

// The health check comes first, so a throw there ends the write before the profile is awaited or a
// request made. The handle is a reference, so the caller keeps its copy alive until this has
// finished.
QCoro::Task<std::pair<std::string, std::shared_ptr<BackendClient>>> guardedStart(
    const state::ContainerHandle& handle) {
  assertApiHealthy(handle.get());
  auto reading = currentListProfileId(handle.get());
  std::string profileId = co_await std::move(reading);
  co_return std::pair(std::move(profileId), handle.get().read(backendClientProvider));
}

std::string listsPathOf(const std::string& profileId) {
  return "/profiles/" + encodePathSegment(profileId) + "/lists/";
}

}  // namespace

QCoro::Task<CustomList> CollaborativeListActions::shareList(std::string listId) {
  // Copied into the coroutine, so the rest of the call doesn't depend on this actions object still
  // existing. The other writes do the same.
  const state::ContainerHandle handle = container_;
  auto starting = guardedStart(handle);
  auto [profileId, client] = co_await std::move(starting);
  auto posting = client->post(listsPathOf(profileId) + encodePathSegment(listId) + "/share");
  http::HttpResponse response = co_await std::move(posting);
  // Invalidated before the body is decoded: the list is already shared by then, so the lists must
  // reload even if the answer proves malformed. The container may have gone during the request,
  // hence the test.
  if (handle.isAlive()) handle.get().invalidate(customListsProvider);
  auto decoding = BackendClient::json(std::move(response));
  const json answer = co_await std::move(decoding);
  if (!answer.is_object() || !answer.contains("list") || !answer["list"].is_object()) {
    throw TypeError("share list: no list in the answer");
  }
  co_return CustomList::fromJson(answer["list"]);
}

QCoro::Task<void> CollaborativeListActions::revokeShare(std::string listId) {
  const state::ContainerHandle handle = container_;
  auto starting = guardedStart(handle);
  auto [profileId, client] = co_await std::move(starting);
  auto deleting = client->del(listsPathOf(profileId) + encodePathSegment(listId) + "/share");
  // If the request throws, the invalidation is skipped and the loaded lists stay as they were.
  co_await std::move(deleting);
  if (handle.isAlive()) handle.get().invalidate(customListsProvider);
}

QCoro::Task<void> CollaborativeListActions::subscribe(std::string shareToken) {
  const state::ContainerHandle handle = container_;
  auto starting = guardedStart(handle);
  auto [profileId, client] = co_await std::move(starting);
  // The token travels in the JSON body, so it needs no path encoding as it does in the preview.
  auto posting = client->post(subscriptionsPath(profileId), json{{"share_token", shareToken}});
  co_await std::move(posting);
  // Following changes the followed lists, not the profile's own, so this cell is invalidated and
  // `customListsProvider` is left alone.
  if (handle.isAlive()) handle.get().invalidate(subscriptionsProvider);
}

QCoro::Task<void> CollaborativeListActions::unsubscribe(std::string sourceListId) {
  const state::ContainerHandle handle = container_;
  auto starting = guardedStart(handle);
  auto [profileId, client] = co_await std::move(starting);
  // Takes the id of the source list, the same key that `fetchPage` puts into its path, not the
  // share token used to follow it.
  auto deleting = client->del(subscriptionsPath(profileId) + encodePathSegment(sourceListId));
  co_await std::move(deleting);
  if (handle.isAlive()) handle.get().invalidate(subscriptionsProvider);
}

}  // namespace ombrix
