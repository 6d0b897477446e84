#pragma once

// Reordering: complete order snapshots of the profile's lists or of one
// list's entries, read without the HTTP response cache, and the save of a
// full permutation with the snapshot's order token.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/profile.h"
#include "models/resolved_subscription_item.h"
#include "runtime/state/container_handle.h"
#include "runtime/state/state.h"

namespace ombrix {

// Failures: CustomListOrderUnsupported (no ordered reads on the service),
// CustomListOrderConflict (the order moved: another token between pages, an
// empty page before "total", more entries than "total", a repeated id, a
// 409 to the save), StateError("profile_changed") (the profile or its kids
// settings moved during a read, or the profile before a save),
// std::invalid_argument (ids that are not a permutation), the offline
// failure (save only) and the client's failures unchanged.
//
// Thread affinity: the container's thread.
class CustomListOrderActions {
 public:
  static constexpr int64_t kPageSize = 100;

  explicit CustomListOrderActions(state::ContainerHandle container)
      : container_(std::move(container)) {}

  // GET /profiles/{p}/lists/: one entry per list.
  QCoro::Task<CustomListOrderSnapshot> loadLists();
  // GET .../lists/{list}/items?v=4&limit=100&page=… until "total", after the
  // start-up sync; entries hydrated, those a kids profile may not see marked
  // unavailable.
  QCoro::Task<CustomListOrderSnapshot> loadItems(std::string listId);
  // PUT .../lists/reorder {"list_ids", "order_token"} (no `listId`) or
  // .../lists/{list}/items/reorder {"item_ids", "order_token"}.
  QCoro::Task<void> save(CustomListOrderSnapshot snapshot, std::vector<std::string> orderedIds,
                         std::optional<std::string> listId);

 private:
  QCoro::Task<void> checkProfile(Profile profile);

  state::ContainerHandle container_;
};

extern const state::Provider<std::shared_ptr<CustomListOrderActions>>
    customListOrderActionsProvider;

// True when some list of the current profile has `reorderSupported`.
extern const state::FutureProvider<bool> customListReorderSupportedProvider;

}  // namespace ombrix
