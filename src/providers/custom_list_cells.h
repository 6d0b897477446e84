#pragma once

// The current profile's custom lists: the list store (a device copy in the
// app-meta table, refreshed from the backend), the lists that hold an item,
// and the list writes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "models/channel.h"
#include "models/custom_list.h"
#include "models/profile_state_scope.h"
#include "runtime/state/container_handle.h"
#include "runtime/state/state.h"

namespace ombrix {

// The cells that show the current profile's custom lists or an item's
// memberships: rebuilt after every list change.
inline const state::RefreshGroup customListsRefreshGroup{"custom lists"};
// Every member of `listsForChannelProvider`: rebuilt after every item write.
inline const state::RefreshGroup listMembershipRefreshGroup{"list memberships"};

// Lists loaded for one profile scope, held by identity.
using CustomListsRef = std::shared_ptr<const ProfileScopedList<CustomList>>;

// "cache:custom-lists:v1:" + the profile id: the device copy of the lists.
std::string customListsCacheKey(const std::string& profileId);

// The records of a lists answer ({"lists": [...], "reorder_supported"}),
// each with `reorderSupported` = ("reorder_supported" is the value true).
// Throws for an answer without a "lists" array or with a bad record.
std::vector<CustomList> decodeCustomLists(const nlohmann::json& answer);

// GET /profiles/{p}/lists/ stale-while-revalidate over the device copy
// {"lists", "reorder_supported"}: the first build and reloads answer from
// the copy (then refresh it in the background); every other build (after a
// write, a profile change) reads the network without the HTTP response
// cache. 401 and 403 count as the answer {"lists": []}, which is shown and
// stored. A result of a scope that went stale is dropped, never stored.
QCoro::Task<CustomListsRef> loadCustomLists(state::Ref& ref);

extern const state::FutureProvider<CustomListsRef> customListsProvider;

// The lists as screens read them: lists of a scope that is no longer current
// read as loading.
extern const state::Provider<state::AsyncValue<CustomListsRef>> customListsStateProvider;

// What names an item to the membership lookup.
struct ListMembershipKey {
  std::string channelId;
  std::optional<std::string> extensionAddonId;  // the add-on of a "stremio-live:" source
  std::optional<int64_t> tmdbId;
  std::string type;

  bool operator==(const ListMembershipKey&) const = default;
  size_t hash() const;
};

}  // namespace ombrix

template <>
struct std::hash<ombrix::ListMembershipKey> {
  size_t operator()(const ombrix::ListMembershipKey& key) const { return key.hash(); }
};

namespace ombrix {

ListMembershipKey listMembershipKey(const Channel& channel);

// The lists holding an item: GET /profiles/{p}/lists/channel/{id} (or
// ".../channel/extension" for an add-on live item) with the item's identity
// as query: the add-on pair; the TMDB pair (also from an IMDb lookup); for
// other items the local row's TMDB pair (not for live rows) and source
// reference. A failed row lookup sends what the key gave.
QCoro::Task<CustomListsRef> loadListsForChannel(state::Ref& ref, ListMembershipKey key);

extern const state::Family<state::FutureProvider<CustomListsRef>, ListMembershipKey>
    listsForChannelProvider;

// The membership as the sheets read it: lists of another scope read as
// loading.
extern const state::Family<state::Provider<state::AsyncValue<CustomListsRef>>, ListMembershipKey>
    listsForChannelStateProvider;

// The path segment naming an item: "extension" for an add-on live channel,
// else the channel id (encoded by the caller).
std::string listItemPathId(const Channel& channel);

// The TMDB id a film or series is filed under: the given one when above 0,
// else for an add-on IMDb item the lookup's id when its type matches; none
// otherwise (a failed lookup counts as not found, for this call only).
QCoro::Task<std::optional<int64_t>> listTmdbId(state::ProviderContainer& container,
                                               std::string itemId, std::string type,
                                               std::optional<int64_t> tmdbId);

// The list writes of the current profile. Each is refused while the backend
// is degraded (OfflineActionException) before anything else, fails with the
// request's error (nothing invalidated then) and refreshes the cells that
// show what it changed. Ids go into paths as single encoded segments.
//
// Thread affinity: the container's thread.
class CustomListActions {
 public:
  explicit CustomListActions(state::ContainerHandle container) : container_(std::move(container)) {}

  // POST .../lists/ {"name", "description" (only when given), "icon"}.
  QCoro::Task<CustomList> create(std::string name, std::optional<std::string> description,
                                 std::string icon);
  // PUT .../lists/{list} with the same body.
  QCoro::Task<CustomList> update(std::string listId, std::string name,
                                 std::optional<std::string> description, std::string icon);
  // DELETE .../lists/{list}.
  QCoro::Task<void> deleteList(std::string listId);
  // POST .../lists/{list}/items/{item} with the item's list body (no body
  // when it is empty).
  QCoro::Task<void> addItemForChannel(std::string listId, Channel channel);
  // DELETE of the same path with the same body.
  QCoro::Task<void> removeItemForChannel(std::string listId, Channel channel);
  // The item body first (an item that cannot be filed creates nothing), then
  // POST .../lists/ {name} and the item POST; the new list.
  QCoro::Task<CustomList> createAndAddItem(std::string name, Channel channel);

 private:
  QCoro::Task<CustomList> writeList(std::string method, std::string path,
                                    nlohmann::ordered_json body);
  QCoro::Task<void> sendItem(std::string method, std::string listId, Channel channel);

  state::ContainerHandle container_;
};

extern const state::Provider<std::shared_ptr<CustomListActions>> customListActionsProvider;

// The item body of `channel` for the list endpoints, its TMDB id resolved
// through `listTmdbId`. Throws StateError("Could not resolve extension
// content to TMDB") for an add-on IMDb item without one. Its keys are in
// the order they are sent.
QCoro::Task<nlohmann::ordered_json> customListItemBody(state::ProviderContainer& container,
                                                       Channel channel);

// The current profile's id, read without subscribing.
QCoro::Task<std::string> currentListProfileId(state::ProviderContainer& container);

}  // namespace ombrix
