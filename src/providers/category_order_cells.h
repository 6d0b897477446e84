#pragma once

// The profile's custom order of categories, per content type ("movie",
// "series", "live"), and its save and reset.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/category_order_entry.h"
#include "runtime/state/container_handle.h"
#include "runtime/state/state.h"

namespace ombrix {

// GET "/profiles/<id>/category-orders": the entries under "orders" (none
// when absent). Any failure, a malformed entry included, reads as no order.
extern const state::FutureProvider<std::vector<CategoryOrderEntry>> categoryOrdersProvider;
// name + "|" + type → custom order, of the entries with both a name and a
// type (compared exactly as stored); a later entry replaces an earlier one.
extern const state::FutureProvider<std::map<std::string, int64_t>> categoryOrderByNameProvider;
// category id → custom order; a later entry replaces an earlier one.
extern const state::FutureProvider<std::map<std::string, int64_t>> categoryOrderMapProvider;

// A category in a saved order.
struct CategoryOrderItem {
  std::string id;
  std::string name;
  std::string sourceId;
};

// Saves and resets the current profile's order of one content type. Both
// are online-only: while the backend is degraded they throw
// OfflineActionException ("unavailable_offline") before any request. A
// failed request is thrown and the cells keep the old order; after a
// success the backend client's response cache is emptied and the order and
// catalogue cells rebuild.
class CategoryOrderActions {
 public:
  explicit CategoryOrderActions(state::ContainerHandle handle) : handle_(handle) {}
  // PUT {"orders": [{"category_id", "custom_order", "name", "source_id"}]},
  // "custom_order" counting the given list from 0.
  QCoro::Task<void> saveOrder(std::string contentType, std::vector<CategoryOrderItem> categories);
  // DELETE: the type's order only.
  QCoro::Task<void> resetOrder(std::string contentType);

 private:
  QCoro::Task<void> invalidate();
  state::ContainerHandle handle_;
};

extern const state::Provider<std::shared_ptr<CategoryOrderActions>> categoryOrderActionsProvider;

}  // namespace ombrix
