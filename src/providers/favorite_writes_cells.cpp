// The favourite writes: toggles, removals and reorders.
#include <algorithm>

#include "base/async/async.h"
#include "base/errors/errors.h"
#include "base/text/path_segment.h"
#include "core/api/backend_client.h"
#include "models/favorite_identity.h"
#include "providers/api_cells.h"
#include "providers/api_health_guard.h"
#include "providers/favorites_backend.h"
#include "providers/favorites_cells.h"
#include "providers/profile_cells.h"
#include "runtime/http/ordered_json_body.h"

namespace ombrix {

namespace {

using nlohmann::json;

// (Every task is named before it is awaited: GCC 12 destroys the
// temporaries of a co_await expression twice.)

// POSTs `body` with its members in the order they were written.
QCoro::Task<http::HttpResponse> postInOrder(BackendClient& client, std::string path,
                                            nlohmann::ordered_json body) {
  // The client is only a reference here, so the caller must hold its shared pointer until the task
  // has finished.
  http::HttpRequest request = http::HttpRequest::post(path);
  request.body = http::orderedJsonBody(body);
  co_return co_await client.send(std::move(request));
}

// Accepts nothing but a real boolean: a reply with 1 or "true" throws, so a malformed answer is
// never taken for a state. The member is checked before it is read because indexing a const json
// object with a missing key is undefined.
bool readFavoritedAnswer(const json& reply) {
  if (!reply.is_object() || !reply.contains("is_favorited") ||
      !reply["is_favorited"].is_boolean()) {
    throw FormatException("favourite toggle: no is_favorited");
  }
  return reply["is_favorited"].get<bool>();
}

// Returns a shared pointer so that the notifier outlives awaits in the caller. Callers must handle
// null, which means there is no list to change optimistically.
std::shared_ptr<FavoritesListNotifier> listNotifierIn(state::ProviderContainer& container) {
  try {
    return container.read(favoritesListProvider.notifier()).shared_from_this();
  } catch (const StateError&) {
    // Overridden with a value (views in tests): there is nothing to change.
    return nullptr;
  }
}

// The list as it is now, for deciding the direction of a toggle and for putting it back. Without a
// notifier the provider's value is used, or an empty list while it has none.
FavoritesListNotifier::Snapshot presentList(state::ProviderContainer& container) {
  if (auto notifier = listNotifierIn(container)) return notifier->snapshot();
  const state::AsyncValue<FavoritesList> value = container.read(favoritesListProvider);
  return {.list = value.valueOrNull().value_or(FavoritesList{}), .answered = true};
}

}  // namespace

// ---- the favourite writes

QCoro::Task<ProfileScopedSet<std::string>> FavoriteIdsNotifier::build(state::Ref& ref) {
  handle_ = state::ContainerHandle::of(ref.container());
  // Epoch, profile and client are all watched before the first await. The reply is stamped with
  // the epoch seen at the start, so an answer that arrives after a profile switch carries the old
  // scope.
  const int64_t epoch = ref.watch(profileSelectionEpochProvider);
  auto profiling = ref.watch(currentProfileProvider.future());
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  const Profile profile = co_await std::move(profiling);
  http::HttpResponse response;
  {
    auto asking = client->get(favoritesPath(profile.id) + "/ids");
    response = co_await std::move(asking);
  }
  const json reply = response.json();
  // A malformed reply fails the cell; treating it as an empty list would show every favourite as
  // removed.
  if (!reply.is_object() || !reply.contains("ids") || !reply["ids"].is_array()) {
    throw FormatException("favourite ids: the reply has no \"ids\" list");
  }
  std::vector<std::string> ids;
  for (const json& id : reply["ids"]) {
    if (!id.is_string()) throw TypeError("favourite ids: an id is not text");
    ids.push_back(id.get<std::string>());
  }
  co_return ProfileScopedSet<std::string>(ProfileStateScope{profile.id, epoch}, std::move(ids));
}

// Fixes which profile a write belongs to. The epoch is read before waiting for the profile: if it
// was 3 then and is 4 afterwards, the scope is no longer current and the result is empty, which
// makes the writes stop before sending.
QCoro::Task<std::optional<ProfileStateScope>> FavoriteIdsNotifier::captureScope() {
  state::ProviderContainer& container = handle_.get();
  const int64_t epoch = container.read(profileSelectionEpochProvider);
  auto profiling = container.read(currentProfileProvider.future());
  const Profile profile = co_await std::move(profiling);
  ProfileStateScope scope{profile.id, epoch};
  if (!scopeIsCurrent(scope)) co_return std::nullopt;
  co_return scope;
}

bool FavoriteIdsNotifier::scopeIsCurrent(const ProfileStateScope& scope) const {
  // The liveness check must come first, since the container is reached through the handle only if
  // it still exists.
  return handle_.isAlive() && isCurrent(scope, handle_.get());
}

// Publishes a new id set with one id added or removed. Existing ids carry over only if they belong
// to the same scope: {a, b} plus c gives {a, b, c}, while a set from another profile is discarded
// and c stands alone.
void FavoriteIdsNotifier::applyIdState(const ProfileStateScope& scope, const std::string& channelId,
                                       bool favorited) {
  if (!mounted() || !scopeIsCurrent(scope)) return;
  std::vector<std::string> ids;
  if (const auto& present = state().valueOrNull(); present && present->scope() == scope) {
    ids = present->toSet();
  }
  ProfileScopedSet<std::string> next(scope, std::move(ids));
  if (favorited) {
    next.add(channelId);
  } else {
    next.remove(channelId);
  }
  setData(std::move(next));
}

// Starts reading the list again without making the caller wait. It checks the scope itself, so
// callers may call it after a profile switch, when it does nothing.
void FavoriteIdsNotifier::startReconcile(const ProfileStateScope& scope) {
  if (!scopeIsCurrent(scope)) return;
  if (auto list = listNotifierIn(handle_.get())) detach(list->reconcile(), "favorites");
}

// Toggles by channel id alone, with no optimistic step: the id set changes only after the server
// has answered. False can mean that the channel is no longer a favourite or that the profile
// changed before anything was sent.
QCoro::Task<bool> FavoriteIdsNotifier::toggle(std::string channelId) {
  // Keeps the notifier alive across the awaits even if its provider drops it meanwhile; the other
  // writes do the same.
  const std::shared_ptr<FavoriteIdsNotifier> self = shared_from_this();
  assertApiHealthy(handle_.get());
  std::optional<ProfileStateScope> scope;
  {
    auto capturing = captureScope();
    scope = co_await std::move(capturing);
  }
  if (!scope) co_return false;
  std::shared_ptr<BackendClient> client = handle_.get().read(backendClientProvider);
  http::HttpResponse response;
  {
    auto posting = client->send(http::HttpRequest::post(favoritesPath(*scope->profileId) + "/" +
                                                        encodePathSegment(channelId)));
    response = co_await std::move(posting);
  }
  // Parsed before any state changes, so a bad reply throws with the id set untouched.
  const bool favorited = readFavoritedAnswer(response.json());
  // After a profile switch the answer is still returned to the caller but no longer applied.
  if (scopeIsCurrent(*scope)) {
    applyIdState(*scope, channelId, favorited);
    startReconcile(*scope);
  }
  co_return favorited;
}

// Toggles with a full description of the channel, showing the change at once and undoing it on
// failure. The order is snapshot, optimistic change, requests, then either putting the snapshot
// back or applying the server's answer and reading the list again.
QCoro::Task<bool> FavoriteIdsNotifier::toggleChannel(Channel channel) {
  const std::shared_ptr<FavoriteIdsNotifier> self = shared_from_this();
  assertApiHealthy(handle_.get());
  if (!canToggleViaServer(channel)) {
    auto toggling = toggle(channel.id);
    co_return co_await std::move(toggling);
  }
  std::optional<ProfileStateScope> scope;
  {
    auto capturing = captureScope();
    scope = co_await std::move(capturing);
  }
  if (!scope) co_return false;
  std::shared_ptr<FavoritesListNotifier> list = listNotifierIn(handle_.get());
  // Must be taken before the optimistic change: it decides between adding and removing, supplies
  // the stored references below and is what a failure restores.
  const FavoritesListNotifier::Snapshot snapshot = presentList(handle_.get());
  const bool removing = isChannelFavorite(snapshot.list, channel);
  if (list) {
    if (removing) {
      list->optimisticRemoveChannel(channel);
    } else {
      list->optimisticAddChannel(channel);
    }
  }
  const nlohmann::ordered_json body = toggleFavoriteBody(channel);
  std::vector<std::string> overrides;
  // A channel can be stored under any of several references, so a removal without a "tmdb_id"
  // looks up which of them the list holds. With candidates r1, r2 and r3 and a list holding r1 and
  // r3, two requests go out, one for each stored reference.
  if (removing && !body.contains("tmdb_id")) {
    for (const std::string& candidate : channelRefCandidates(channel)) {
      const bool stored =
          std::any_of(snapshot.list.virtualFavorites.begin(), snapshot.list.virtualFavorites.end(),
                      [&](const VirtualFavorite& f) {
                        return f.sourceId == channel.sourceId && f.sourceLocalRef == candidate;
                      });
      if (stored) overrides.push_back(candidate);
    }
  }
  std::vector<nlohmann::ordered_json> bodies;
  // Nothing matched, or this is an addition: the body goes out once as built.
  if (overrides.empty()) {
    bodies.push_back(body);
  } else {
    for (const std::string& ref : overrides) {
      nlohmann::ordered_json copy = body;
      copy["source_local_ref"] = ref;
      bodies.push_back(std::move(copy));
    }
  }
  std::shared_ptr<BackendClient> client = handle_.get().read(backendClientProvider);
  const std::string path = favoritesPath(*scope->profileId) + "/" + encodePathSegment(channel.id);
  bool favorited = false;
  size_t sent = 0;
  std::exception_ptr failure;
  try {
    // The requests run one after another and the first failure stops the rest. The last answer is
    // the one reported, and `sent` counts the requests whose answer was read.
    for (const nlohmann::ordered_json& each : bodies) {
      auto posting = postInOrder(*client, path, each);
      const http::HttpResponse response = co_await std::move(posting);
      favorited = readFavoritedAnswer(response.json());
      ++sent;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // The snapshot belongs to the old scope, so after a profile switch it must not be put back
    // over the new profile's list.
    if (scopeIsCurrent(*scope) && list) {
      list->putBack(snapshot);
      // Earlier requests of a multi-reference removal may have gone through
      // (a list read again anyway needs no refresh).
      if (sent > 0 && snapshot.answered) startReconcile(*scope);
    }
    std::rethrow_exception(failure);
  }
  if (!scopeIsCurrent(*scope)) co_return favorited;
  applyIdState(*scope, channel.id, favorited);
  startReconcile(*scope);
  co_return favorited;
}

// Toggles a title by TMDB id and type. The direction comes from the list as shown, not from the
// server, and selects DELETE or POST. The id set is left alone, since no channel id is known here.
QCoro::Task<bool> FavoriteIdsNotifier::toggleTmdb(int64_t tmdbId, std::string contentType) {
  const std::shared_ptr<FavoriteIdsNotifier> self = shared_from_this();
  assertApiHealthy(handle_.get());
  std::optional<ProfileStateScope> scope;
  {
    auto capturing = captureScope();
    scope = co_await std::move(capturing);
  }
  if (!scope) co_return false;
  std::shared_ptr<FavoritesListNotifier> list = listNotifierIn(handle_.get());
  const FavoritesListNotifier::Snapshot snapshot = presentList(handle_.get());
  bool present = false;
  for (const Channel& c : snapshot.list.channels) {
    // The type has to match too, because a film and a series can have the same TMDB id.
    present = present || (c.tmdbId == tmdbId && c.type == contentType);
  }
  for (const VirtualFavorite& f : snapshot.list.virtualFavorites) {
    present = present || (f.tmdbId == tmdbId && f.type == contentType);
  }
  if (list) {
    if (present) {
      list->optimisticRemoveTmdb(tmdbId, contentType);
    } else {
      list->optimisticAddTmdb(tmdbId, contentType);
    }
  }
  std::shared_ptr<BackendClient> client = handle_.get().read(backendClientProvider);
  const std::string base = favoritesPath(*scope->profileId) + "/by-tmdb";
  std::exception_ptr failure;
  try {
    if (present) {
      // Built as a GET to carry the content type as a query parameter, then turned into a DELETE
      // by replacing the method.
      http::HttpRequest request = http::HttpRequest::get(base + "/" + std::to_string(tmdbId),
                                                         {{"content_type", contentType}});
      request.method = "DELETE";
      auto deleting = client->send(std::move(request));
      co_await std::move(deleting);
    } else {
      nlohmann::ordered_json body;
      body["tmdb_id"] = tmdbId;
      body["content_type"] = contentType;
      auto posting = postInOrder(*client, base, std::move(body));
      co_await std::move(posting);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (list && scopeIsCurrent(*scope)) list->putBack(snapshot);
    std::rethrow_exception(failure);
  }
  startReconcile(*scope);
  // The replies are not read; success means the opposite of the state found at the start.
  co_return !present;
}

// Removes the given source references of a live favourite with one request each. Each reference
// should be given once, as repeats are not filtered out and every request toggles.
QCoro::Task<void> FavoriteIdsNotifier::removeLiveFavoriteRefs(std::string channelId,
                                                              std::vector<LiveFavoriteRef> refs) {
  const std::shared_ptr<FavoriteIdsNotifier> self = shared_from_this();
  if (refs.empty()) co_return;
  assertApiHealthy(handle_.get());
  std::optional<ProfileStateScope> scope;
  {
    auto capturing = captureScope();
    scope = co_await std::move(capturing);
  }
  if (!scope) co_return;
  // Each POST toggles its reference: a reference the list does not hold
  // would add a favourite instead of removing one.
  FavoritesList present = presentList(handle_.get()).list;
  // With references (s1, a) and (s1, b) and a list holding only (s1, a), just the first is sent.
  std::erase_if(refs, [&](const LiveFavoriteRef& r) {
    return std::none_of(present.virtualFavorites.begin(), present.virtualFavorites.end(),
                        [&](const VirtualFavorite& f) {
                          return f.sourceId == r.first && f.sourceLocalRef == r.second;
                        });
  });
  if (refs.empty()) co_return;
  if (std::shared_ptr<FavoritesListNotifier> list = listNotifierIn(handle_.get())) {
    // `present` loses one reference per round, so the last state set lacks all of them.
    for (const LiveFavoriteRef& ref : refs) {
      std::erase_if(present.virtualFavorites, [&](const VirtualFavorite& f) {
        return f.sourceId == ref.first && f.sourceLocalRef == ref.second;
      });
      list->setOptimisticState(present);
    }
  }
  std::shared_ptr<BackendClient> client = handle_.get().read(backendClientProvider);
  const std::string path = favoritesPath(*scope->profileId) + "/" + encodePathSegment(channelId);
  std::exception_ptr failure;
  try {
    for (const auto& [sourceId, localRef] : refs) {
      nlohmann::ordered_json body;
      body["source_id"] = sourceId;
      body["source_local_ref"] = localRef;
      auto posting = postInOrder(*client, path, std::move(body));
      co_await std::move(posting);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // Runs after success and failure alike, and before the rethrow. Some of the toggles may have
  // gone through, so the list is read again instead of being put back.
  startReconcile(*scope);
  if (failure) std::rethrow_exception(failure);
}

// Sends the complete new order as an object with one member, such as {"channel_ids": ["b", "a"]}.
// The shown order is not changed beforehand; it follows from the list read that starts after a
// successful reply, and a failed request throws without starting one.
QCoro::Task<void> FavoriteIdsNotifier::putOrder(std::string key, std::vector<std::string> ids) {
  const std::shared_ptr<FavoriteIdsNotifier> self = shared_from_this();
  assertApiHealthy(handle_.get());
  std::optional<ProfileStateScope> scope;
  {
    auto capturing = captureScope();
    scope = co_await std::move(capturing);
  }
  if (!scope) co_return;
  std::shared_ptr<BackendClient> client = handle_.get().read(backendClientProvider);
  {
    auto putting = client->put(favoritesPath(*scope->profileId) + "/reorder", json{{key, ids}});
    co_await std::move(putting);
  }
  startReconcile(*scope);
}

QCoro::Task<void> FavoriteIdsNotifier::reorder(std::vector<std::string> channelIds) {
  auto putting = putOrder("channel_ids", std::move(channelIds));
  co_await std::move(putting);
}

QCoro::Task<void> FavoriteIdsNotifier::reorderByFavoriteId(std::vector<std::string> favoriteIds) {
  // A favourite added a moment ago shows under a stand-in id until the
  // list's refresh lands; the server does not know that id, so it is left
  // out (the server keeps that favourite where it put it).
  std::erase_if(favoriteIds, [](const std::string& id) { return isOptimisticFavoriteId(id); });
  auto putting = putOrder("favorite_ids", std::move(favoriteIds));
  co_await std::move(putting);
}

const state::AsyncNotifierProvider<FavoriteIdsNotifier> favoriteIdsProvider(
    state::ProviderOptions{}.named("favoriteIdsProvider"));

// The shared pointer lets a caller hold the notifier through a write, whatever the container does
// with its cell.
std::shared_ptr<FavoriteIdsNotifier> favoriteIdsNotifier(state::ProviderContainer& container) {
  return container.read(favoriteIdsProvider.notifier()).shared_from_this();
}

}  // namespace ombrix
