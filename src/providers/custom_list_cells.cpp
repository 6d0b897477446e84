/*
 * Reads a profile's custom lists and the lists that hold a given title, and sends changes to them
 * to the backend. Loaded lists carry a scope, the profile and selection epoch they were loaded
 * for, and the state providers check it before passing data on. Changes go through
 * CustomListActions, which checks the API's health, finds the profile, sends the request and then
 * invalidates the affected providers so that they load again. Reads and item changes resolve TMDB
 * ids through the same listTmdbId.
 */
#include "providers/custom_list_cells.h"

#include <functional>

#include "base/async/cancel_token.h"
#include "base/errors/errors.h"
#include "base/text/path_segment.h"
#include "core/api/backend_client.h"
#include "core/api/cache_service.h"
#include "data/local/repositories/local_channel_repository.h"
#include "models/favorite_identity.h"
#include "models/stremio_catalog.h"
#include "models/stremio_live_ids.h"
#include "providers/api_cells.h"
#include "providers/api_health_guard.h"
#include "providers/app_meta_swr.h"
#include "providers/custom_list_page_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/stremio_imdb_cells.h"
#include "runtime/http/ordered_json_body.h"

namespace ombrix {

// Belonging to listMembershipRefreshGroup lets an item write refresh the memberships of every
// title at once, without knowing their keys.
const state::Family<state::FutureProvider<CustomListsRef>, ListMembershipKey>
    listsForChannelProvider = state::FutureProvider<CustomListsRef>::family<ListMembershipKey>(
        [](state::Ref& ref, ListMembershipKey key) {
          return loadListsForChannel(ref, std::move(key));
        },
        state::autoDispose()
            .named("listsForChannelProvider")
            .refreshedWith(customListsRefreshGroup)
            .refreshedWith(listMembershipRefreshGroup));

// The actions get a handle to the container instead of this cell's ref, as they read and
// invalidate providers outside any build and must be able to ask whether the container is still
// alive.
const state::Provider<std::shared_ptr<CustomListActions>> customListActionsProvider(
    [](state::Ref& ref) {
      return std::make_shared<CustomListActions>(state::ContainerHandle::of(ref.container()));
    },
    state::ProviderOptions{}.named("customListActionsProvider"));

const state::FutureProvider<CustomListsRef> customListsProvider(
    [](state::Ref& ref) { return loadCustomLists(ref); },
    state::ProviderOptions{}.named("customListsProvider").refreshedWith(customListsRefreshGroup));

namespace {

using nlohmann::json;

CustomListsRef listsFor(std::optional<ProfileStateScope> scope, std::vector<CustomList> lists) {
  return std::make_shared<const ProfileScopedList<CustomList>>(std::move(scope), std::move(lists));
}

// The lists of a membership answer, each without reorder support.
std::vector<CustomList> membershipListsOf(const json& reply) {
  if (!reply.is_object() || !reply.contains("lists") || !reply["lists"].is_array()) {
    throw FormatException("custom lists: no lists");
  }
  std::vector<CustomList> lists;
  for (const json& item : reply["lists"]) lists.push_back(CustomList::fromJson(item));
  return lists;
}

bool deniedStatus(const http::HttpException& error) {
  return error.status() == 401 || error.status() == 403;
}

// Ends in a slash so that callers can append a list id or "channel/" and an item; by itself it is
// the path new lists are posted to.
std::string listsPath(const std::string& profileId) {
  return "/profiles/" + encodePathSegment(profileId) + "/lists/";
}

}  // namespace

// The profile id is part of the key, so each profile has its own stored text.
std::string customListsCacheKey(const std::string& profileId) {
  return "cache:custom-lists:v1:" + profileId;
}

// Reads both the backend's answer and the text stored from it, which have the same two fields. The
// reorder flag of the whole answer is given to each list; when it is missing or not a boolean,
// such as 1 or "true", it counts as false and does not fail the read.
std::vector<CustomList> decodeCustomLists(const json& answer) {
  if (!answer.is_object() || !answer.contains("lists") || !answer["lists"].is_array()) {
    throw FormatException("custom lists: no lists");
  }
  const auto flag = answer.find("reorder_supported");
  const bool reorder = flag != answer.end() && flag->is_boolean() && flag->get<bool>();
  std::vector<CustomList> lists;
  lists.reserve(answer["lists"].size());
  for (const json& item : answer["lists"]) lists.push_back(CustomList::fromJson(item, reorder));
  return lists;
}

QCoro::Task<CustomListsRef> loadCustomLists(state::Ref& ref) {
  // Taken before the first wait, so the scope built below carries the selection this load began
  // with.
  const int64_t epoch = ref.watch(profileSelectionEpochProvider);
  auto profiling = ref.watch(currentProfileProvider.future());
  const Profile profile = co_await std::move(profiling);
  const ProfileStateScope scope{profile.id, epoch};
  // The selection can change while the profile is awaited. The load then ends with an empty list
  // under its old scope, before anything is requested.
  if (!isCurrent(scope, ref.container())) co_return listsFor(scope, {});
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  const CancelToken cancel;
  // A rebuild or disposal cancels a request that is still under way.
  ref.onDispose([cancel] { cancel.cancel("custom lists rebuilt"); });
  // The HTTP response cache may answer only the first build and reloads.
  const bool allowHttpCache = ref.isFirstBuild() || ref.isReload();
  // The fetch can outlast the cell, so it holds the cell weakly and must not keep it alive. The
  // tests in stillCurrent run in a needed order: the cell is locked before it is asked anything,
  // and the container is known to be alive before handle.get().
  const std::weak_ptr<state::Ref> cell = ref.weak_from_this();
  const state::ContainerHandle handle = state::ContainerHandle::of(ref.container());
  const auto stillCurrent = [cell, handle, scope] {
    auto locked = cell.lock();
    return locked && locked->mounted() && handle.isAlive() && isCurrent(scope, handle.get());
  };
  // A coroutine lambda's captures live in the closure, not in the coroutine's frame, so this
  // function object has to outlive each run of the fetch. Everything it needs is captured by value
  // for the same reason: loadCustomLists may have moved on.
  std::function<QCoro::Task<std::optional<std::string>>()> fetch =
      [client, cancel, allowHttpCache, stillCurrent,
       path = listsPath(profile.id)]() -> QCoro::Task<std::optional<std::string>> {
    http::HttpRequest request = http::HttpRequest::get(path);
    request.cancelToken = cancel;
    if (!allowHttpCache) CacheService::noCache(request);
    json answer;
    try {
      auto sending = client->send(std::move(request));
      http::HttpResponse response = co_await std::move(sending);
      auto decoding = BackendClient::json(std::move(response));
      answer = co_await std::move(decoding);
    } catch (const http::HttpException& error) {
      // A 401 or 403 is read as a profile with no lists, and that empty answer goes on like a real
      // one. Other statuses, such as 500, still fail the fetch.
      if (!deniedStatus(error)) throw;
      answer = json{{"lists", json::array()}};
    }
    // The profile may have changed during the request; its answer is then dropped and no text is
    // handed on.
    if (!stillCurrent()) co_return std::nullopt;
    // The result is left unused: decoding here makes a malformed answer throw before its text is
    // handed on for storing.
    decodeCustomLists(answer);
    const auto flag = answer.find("reorder_supported");
    // Keeps just the two fields decodeCustomLists reads, with the flag made a plain boolean:
    // {"lists":[],"reorder_supported":null,"x":1} becomes {"lists":[],"reorder_supported":false}.
    nlohmann::ordered_json stored;
    stored["lists"] = answer["lists"];
    stored["reorder_supported"] = flag != answer.end() && flag->is_boolean() && flag->get<bool>();
    co_return stored.dump();
  };
  AppMetaSwrOptions<std::vector<CustomList>> options;
  options.ignoreCacheOnRefresh = true;
  auto reading = appMetaSwr<std::vector<CustomList>>(
      ref, customListsCacheKey(profile.id),
      [](const std::string& text) { return decodeCustomLists(json::parse(text)); },
      std::move(fetch), std::move(options));
  std::optional<std::vector<CustomList>> lists = co_await std::move(reading);
  // A read that yields nothing becomes an empty list that still carries the scope, so scopedLists
  // can judge it.
  co_return listsFor(scope, lists ? std::move(*lists) : std::vector<CustomList>{});
}

namespace {

// Shared by both state providers. A value without data, with a null list or without a scope passes
// unchanged, as there is nothing to compare; only data whose scope is no longer current goes
// through userStateWithoutPrevious.
state::AsyncValue<CustomListsRef> scopedLists(state::Ref& ref,
                                              const state::AsyncValue<CustomListsRef>& value) {
  const auto& data = value.valueOrNull();
  if (!data || !*data || !(*data)->scope()) return value;
  if (!isCurrent(*(*data)->scope(), ref)) return userStateWithoutPrevious(value);
  return value;
}

}  // namespace

const state::Provider<state::AsyncValue<CustomListsRef>> customListsStateProvider =
    state::Provider<state::AsyncValue<CustomListsRef>>(
        [](state::Ref& ref) { return scopedLists(ref, ref.watch(customListsProvider)); },
        state::autoDispose().named("customListsStateProvider"));

// The line breaks keep neighbouring fields apart, so "ab" with "c" does not hash as "a" with "bc".
// A missing TMDB id hashes like 0 and a missing add-on id like "", which costs no more than a
// collision in a hash table.
size_t ListMembershipKey::hash() const {
  return std::hash<std::string>{}(channelId + '\n' + extensionAddonId.value_or("") + '\n' +
                                  std::to_string(tmdbId.value_or(0)) + '\n' + type);
}

ListMembershipKey listMembershipKey(const Channel& channel) {
  ListMembershipKey key;
  key.channelId = channel.id;
  // Whether this is set decides how loadListsForChannel names the title: by add-on and content id,
  // or by channel id with the details of its local row.
  key.extensionAddonId = stremioLiveAddonId(channel.sourceId);
  key.tmdbId = channel.tmdbId;
  key.type = channel.type;
  return key;
}

// For a channel of a live add-on source the fixed word stands in the path where the id would be,
// as it does in the membership request of loadListsForChannel.
std::string listItemPathId(const Channel& channel) {
  return channel.sourceId.starts_with(kAddonLiveSourcePrefix) ? "extension" : channel.id;
}

// Tries the cheapest source first: a positive `tmdbId` is returned as given, and only without one
// is an IMDb id taken from the item id and looked up. Types other than "movie" and "series" get
// none, even when an id is passed in. The strings are taken by value because they are used across
// a wait; the container is a reference and must outlive the call.
QCoro::Task<std::optional<int64_t>> listTmdbId(state::ProviderContainer& container,
                                               std::string itemId, std::string type,
                                               std::optional<int64_t> tmdbId) {
  if (type != "movie" && type != "series") co_return std::nullopt;
  if (tmdbId && *tmdbId > 0) co_return tmdbId;
  const std::optional<std::string> imdb = extractStremioImdbId(itemId);
  if (!imdb) co_return std::nullopt;
  TmdbFromImdbResult found;
  try {
    auto looking = container.read(tmdbFromImdbProvider(*imdb).future());
    found = co_await std::move(looking);
  } catch (...) {
    // A failed lookup counts as not found, for this call only.
    found = {};
  }
  // The look-up may find a title of the other type. Asked for a "movie", a "series" with id 1399
  // is refused, since that number would name another title among films.
  if (found.type == type && found.tmdbId > 0) co_return found.tmdbId;
  co_return std::nullopt;
}

QCoro::Task<CustomListsRef> loadListsForChannel(state::Ref& ref, ListMembershipKey key) {
  // Read before the waits, so the result is stamped with the selection the load started under,
  // even if it ends under a later one.
  const int64_t epoch = ref.watch(profileSelectionEpochProvider);
  auto profiling = ref.watch(currentProfileProvider.future());
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  const Profile profile = co_await std::move(profiling);
  http::QueryParams query;
  if (key.extensionAddonId) {
    query.emplace_back("extension_addon_id", *key.extensionAddonId);
    query.emplace_back("extension_content_id", key.channelId);
  }
  std::optional<int64_t> tmdbId;
  {
    auto resolving = listTmdbId(ref.container(), key.channelId, key.type, key.tmdbId);
    tmdbId = co_await std::move(resolving);
  }
  // The id and its type go together, here and for the row below, because the number means nothing
  // without the type.
  if (tmdbId) {
    query.emplace_back("tmdb_id", std::to_string(*tmdbId));
    query.emplace_back("content_type", key.type);
  }
  // An add-on title is already named by its add-on and content id, so the local row is looked up
  // only for other titles.
  if (!key.extensionAddonId) {
    std::optional<LocalChannel> row;
    try {
      std::shared_ptr<LocalChannelRepository> channels = ref.watch(localChannelRepositoryProvider);
      auto finding = channels->findById(key.channelId);
      row = co_await std::move(finding);
    } catch (...) {
      // The row only adds details to the query. When it cannot be read, the request still goes out
      // with the channel id and any TMDB id resolved above.
      row.reset();
    }
    if (row) {
      // The row's id is used only when none was resolved, which keeps "tmdb_id" from being sent
      // twice. The type sent is then the row's own, and a live row's id is left out.
      if (!tmdbId && row->tmdbId && row->type != "live") {
        query.emplace_back("tmdb_id", std::to_string(*row->tmdbId));
        query.emplace_back("content_type", row->type);
      }
      if (!row->sourceId.empty()) {
        // The first usable value wins, in this order: local reference, guide id, Xtream id, stream
        // URL. With an empty local reference, an empty guide id and Xtream id 42, "42" is sent.
        // When there is none, the source id is left out as well.
        std::optional<std::string> reference;
        if (!row->sourceLocalRef.empty()) {
          reference = row->sourceLocalRef;
        } else if (row->tvgId && !row->tvgId->empty()) {
          reference = row->tvgId;
        } else if (row->xtreamId) {
          reference = std::to_string(*row->xtreamId);
        } else if (row->streamUrl && !row->streamUrl->empty()) {
          reference = row->streamUrl;
        }
        if (reference) {
          query.emplace_back("source_id", row->sourceId);
          query.emplace_back("source_local_ref", *reference);
        }
      }
    }
  }
  const std::string item = key.extensionAddonId ? "extension" : encodePathSegment(key.channelId);
  auto asking = client->send(
      http::HttpRequest::get(listsPath(profile.id) + "channel/" + item, std::move(query)));
  http::HttpResponse response = co_await std::move(asking);
  auto decoding = BackendClient::json(std::move(response));
  const json reply = co_await std::move(decoding);
  co_return listsFor(ProfileStateScope{profile.id, epoch}, membershipListsOf(reply));
}

const state::Family<state::Provider<state::AsyncValue<CustomListsRef>>, ListMembershipKey>
    listsForChannelStateProvider =
        state::Provider<state::AsyncValue<CustomListsRef>>::family<ListMembershipKey>(
            [](state::Ref& ref, const ListMembershipKey& key) {
              return scopedLists(ref, ref.watch(listsForChannelProvider(key)));
            },
            state::autoDispose().named("listsForChannelStateProvider"));

// Reads the profile once and does not watch it, as an action is a single call and not a cell that
// could be rebuilt.
QCoro::Task<std::string> currentListProfileId(state::ProviderContainer& container) {
  auto reading = container.read(currentProfileProvider.future());
  const Profile profile = co_await std::move(reading);
  co_return profile.id;
}

QCoro::Task<nlohmann::ordered_json> customListItemBody(state::ProviderContainer& container,
                                                       Channel channel) {
  std::optional<int64_t> tmdbId;
  {
    // The same resolution as in the membership query, so a title is added under the TMDB id that
    // loadListsForChannel would resolve for it.
    auto resolving = listTmdbId(container, channel.id, channel.type, channel.tmdbId);
    tmdbId = co_await std::move(resolving);
  }
  co_return listItemBody(channel, tmdbId);
}

namespace {

// A list write: `body` with its keys in their order, none when it is null or
// an empty object.
http::HttpRequest listWrite(std::string method, std::string path,
                            const nlohmann::ordered_json& body) {
  http::HttpRequest request = http::HttpRequest::get(std::move(path));
  request.method = std::move(method);
  if (!body.empty()) request.body = http::orderedJsonBody(body);
  return request;
}

}  // namespace

// Serves create and update, whose answers hold the written list. Requests without such an answer
// cannot use it, because a missing "list" is an error here.
QCoro::Task<CustomList> CustomListActions::writeList(std::string method, std::string path,
                                                     nlohmann::ordered_json body) {
  // Copied into the coroutine's frame, so that nothing after the wait needs this object's member.
  const state::ContainerHandle handle = container_;
  std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
  http::HttpResponse response;
  {
    auto sending = client->send(listWrite(std::move(method), std::move(path), body));
    response = co_await std::move(sending);
  }
  // Comes before the answer is read, so a write that went through refreshes the lists even if its
  // answer then fails to parse. The container may have gone away during the request, hence the
  // test.
  if (handle.isAlive()) handle.get().invalidate(customListsProvider);
  auto decoding = BackendClient::json(std::move(response));
  const json reply = co_await std::move(decoding);
  if (!reply.is_object() || !reply.contains("list")) {
    throw TypeError("custom list: no list in the answer");
  }
  co_return CustomList::fromJson(reply["list"]);
}

namespace {

nlohmann::ordered_json listBody(const std::string& name,
                                const std::optional<std::string>& description,
                                const std::string& icon) {
  nlohmann::ordered_json body;
  body["name"] = name;
  // Without a description the key is left out altogether, while an empty description is sent as
  // "".
  if (description) body["description"] = *description;
  body["icon"] = icon;
  return body;
}

}  // namespace

QCoro::Task<CustomList> CustomListActions::create(std::string name,
                                                  std::optional<std::string> description,
                                                  std::string icon) {
  const state::ContainerHandle handle = container_;
  // Comes first, so a failing check ends the call before the profile is read or anything is sent.
  assertApiHealthy(handle.get());
  std::string profileId;
  {
    auto reading = currentListProfileId(handle.get());
    profileId = co_await std::move(reading);
  }
  auto writing = writeList("POST", listsPath(profileId), listBody(name, description, icon));
  co_return co_await std::move(writing);
}

QCoro::Task<CustomList> CustomListActions::update(std::string listId, std::string name,
                                                  std::optional<std::string> description,
                                                  std::string icon) {
  const state::ContainerHandle handle = container_;
  assertApiHealthy(handle.get());
  std::string profileId;
  {
    auto reading = currentListProfileId(handle.get());
    profileId = co_await std::move(reading);
  }
  // Name and icon are sent on each update, changed or not, since listBody has no way to leave them
  // out.
  auto writing = writeList("PUT", listsPath(profileId) + encodePathSegment(listId),
                           listBody(name, description, icon));
  co_return co_await std::move(writing);
}

// Sends its request itself, as writeList would demand a list in the answer, and so has to
// invalidate the lists itself too. A failed request throws before that point and leaves them as
// they are.
QCoro::Task<void> CustomListActions::deleteList(std::string listId) {
  const state::ContainerHandle handle = container_;
  assertApiHealthy(handle.get());
  std::string profileId;
  {
    auto reading = currentListProfileId(handle.get());
    profileId = co_await std::move(reading);
  }
  std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
  auto deleting = client->del(listsPath(profileId) + encodePathSegment(listId));
  co_await std::move(deleting);
  if (handle.isAlive()) handle.get().invalidate(customListsProvider);
}

namespace {

// An item write affects three things: the page of that list, the overview of lists, and the
// memberships. The memberships are refreshed as a group because the title's key is not known here.
void invalidateAfterItemWrite(const state::ContainerHandle& handle, const std::string& listId) {
  if (!handle.isAlive()) return;
  state::ProviderContainer& container = handle.get();
  container.invalidate(customListPageProvider(listId));
  container.invalidate(customListsProvider);
  container.invalidateGroup(listMembershipRefreshGroup);
}

// The answer is not looked at; the call matters only for completing or throwing. The client is
// held by value, which keeps it alive until the request ends.
QCoro::Task<void> sendItemRequest(std::shared_ptr<BackendClient> client, std::string method,
                                  std::string path, nlohmann::ordered_json body) {
  auto sending = client->send(listWrite(std::move(method), std::move(path), body));
  co_await std::move(sending);
}

}  // namespace

// Adding and removing differ only in the method, so a DELETE carries the same path and body as the
// POST.
QCoro::Task<void> CustomListActions::sendItem(std::string method, std::string listId,
                                              Channel channel) {
  const state::ContainerHandle handle = container_;
  assertApiHealthy(handle.get());
  std::string profileId;
  {
    auto reading = currentListProfileId(handle.get());
    profileId = co_await std::move(reading);
  }
  nlohmann::ordered_json body;
  {
    // Passes a copy of the channel, because its path id is still needed below.
    auto building = customListItemBody(handle.get(), channel);
    body = co_await std::move(building);
  }
  std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
  const std::string path = listsPath(profileId) + encodePathSegment(listId) + "/items/" +
                           encodePathSegment(listItemPathId(channel));
  auto sending = sendItemRequest(client, std::move(method), path, std::move(body));
  co_await std::move(sending);
  // Reached only when the request succeeded; a failure leaves the loaded lists untouched.
  invalidateAfterItemWrite(handle, listId);
}

QCoro::Task<void> CustomListActions::addItemForChannel(std::string listId, Channel channel) {
  auto sending = sendItem("POST", std::move(listId), std::move(channel));
  co_await std::move(sending);
}

QCoro::Task<void> CustomListActions::removeItemForChannel(std::string listId, Channel channel) {
  auto sending = sendItem("DELETE", std::move(listId), std::move(channel));
  co_await std::move(sending);
}

QCoro::Task<CustomList> CustomListActions::createAndAddItem(std::string name, Channel channel) {
  const state::ContainerHandle handle = container_;
  assertApiHealthy(handle.get());
  std::string profileId;
  {
    auto reading = currentListProfileId(handle.get());
    profileId = co_await std::move(reading);
  }
  std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
  // Built before the list is posted, so a failure while resolving the item does not leave a new,
  // empty list behind.
  nlohmann::ordered_json body;
  {
    auto building = customListItemBody(handle.get(), channel);
    body = co_await std::move(building);
  }
  // Sends the name alone, without the icon that create always adds. With a single key there is no
  // order to keep, so plain JSON will do.
  auto posting = client->post(listsPath(profileId), json{{"name", name}});
  http::HttpResponse response = co_await std::move(posting);
  auto decoding = BackendClient::json(std::move(response));
  const json reply = co_await std::move(decoding);
  if (!reply.is_object() || !reply.contains("list")) {
    throw TypeError("custom list: no list in the answer");
  }
  CustomList list = CustomList::fromJson(reply["list"]);
  // The item's path needs the id the backend gave the new list, so the two requests cannot be sent
  // side by side.
  const std::string path = listsPath(profileId) + encodePathSegment(list.id) + "/items/" +
                           encodePathSegment(listItemPathId(channel));
  auto sending = sendItemRequest(client, "POST", path, std::move(body));
  co_await std::move(sending);
  // One call after the second request covers both writes: the new list and its first item.
  invalidateAfterItemWrite(handle, list.id);
  co_return list;
}

}  // namespace ombrix
