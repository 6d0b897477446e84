#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "models/channel.h"
#include "runtime/state/container_handle.h"
#include "runtime/state/state.h"

namespace ombrix {

// The cells that show the current profile's custom lists or an item's
// memberships: rebuilt after every list change.
inline const state::RefreshGroup customListsRefreshGroup{"custom lists"};

// One of the user's custom lists.
struct CustomList {
  std::string id;
  std::string name;
  int64_t itemCount = 0;
  std::optional<std::string> previewImageUrl;
  bool readOnly = false;

  // "id" and "name" texts are required (TypeError otherwise); "item_count"
  // 0 and "read_only" false when absent.
  static CustomList fromJson(const nlohmann::json& json);
};

using CustomListsRef = std::shared_ptr<const std::vector<CustomList>>;

// GET /profiles/{p}/lists/ ({"lists"}), in the user's order.
QCoro::Task<CustomListsRef> loadCustomLists(state::Ref& ref);

inline const auto customListsProvider = state::FutureProvider<CustomListsRef>(
    [](state::Ref& ref) { return loadCustomLists(ref); },
    state::ProviderOptions{}.named("customListsProvider").refreshedWith(customListsRefreshGroup));

// The cover of a list card, watched through `ref`: none while the current
// profile loads or when the list holds no items; the list's preview image
// for a profile that is not a kids profile; otherwise none (`allowProbe`
// lets a later cover probe run once the home feed's second phase began).
std::optional<std::string> watchCustomListCover(state::Ref& ref, const CustomList& list,
                                                bool allowProbe = true);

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

// The lists holding an item: GET /profiles/{p}/lists/channel/{id} with the
// item's TMDB pair (when it has one) as query.
QCoro::Task<CustomListsRef> loadListsForChannel(state::Ref& ref, ListMembershipKey key);

inline const auto listsForChannelProvider = state::FutureProvider<CustomListsRef>::family<
    ListMembershipKey>(
    [](state::Ref& ref, ListMembershipKey key) { return loadListsForChannel(ref, std::move(key)); },
    state::autoDispose().named("listsForChannelProvider").refreshedWith(customListsRefreshGroup));

// The list writes of the current profile. Each is refused while the backend
// is degraded (OfflineActionException), fails with the request's error and
// refreshes the lists and membership cells.
//
// Thread affinity: the container's thread.
class CustomListActions {
 public:
  explicit CustomListActions(state::ContainerHandle container) : container_(std::move(container)) {}

  // POST .../lists/{list}/items/{item} with the item's identity body.
  QCoro::Task<void> addItemForChannel(std::string listId, Channel channel);
  // DELETE of the same path with the same body.
  QCoro::Task<void> removeItemForChannel(std::string listId, Channel channel);
  // POST .../lists/ {name} ({"list"}), then adds the item to it; the new list.
  QCoro::Task<CustomList> createAndAddItem(std::string name, Channel channel);

 private:
  QCoro::Task<void> sendItem(std::string method, std::string listId, Channel channel);

  state::ContainerHandle container_;
};

inline const auto customListActionsProvider = state::Provider<std::shared_ptr<CustomListActions>>(
    [](state::Ref& ref) {
      return std::make_shared<CustomListActions>(state::ContainerHandle::of(ref.container()));
    },
    state::ProviderOptions{}.named("customListActionsProvider"));

}  // namespace ombrix
