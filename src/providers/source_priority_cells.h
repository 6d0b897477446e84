#pragma once

// The current profile's ranking of its sources (read once per profile and
// after each write) and the two writes on it.

#include <memory>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/sources/source_priority.h"
#include "runtime/state/container_handle.h"
#include "runtime/state/state.h"

namespace ombrix {

// GET "/profiles/<id>/source-priorities": its "priorities" in the backend's
// order. Never fails: any failure (no profile, network, HTTP error, a body
// that is not an object, a malformed entry) reads as no ranking.
extern const state::FutureProvider<std::vector<SourcePriorityEntry>> sourcePrioritiesProvider;
// Source id → priority, from `sourcePrioritiesProvider`.
extern const state::FutureProvider<SourcePriorityMap> sourcePriorityMapProvider;

// The writes on the current profile's ranking. Both are online-only:
// while the backend is degraded they throw OfflineActionException
// ("unavailable_offline") before any request. A failed request is thrown
// as the backend client raised it and the ranking cells keep their value;
// after a success both cells load again.
class SourcePriorityActions {
 public:
  explicit SourcePriorityActions(state::ContainerHandle handle) : handle_(handle) {}
  // PUT {"source_ids": [...]}: the first id is tried first.
  QCoro::Task<void> saveOrder(std::vector<std::string> sourceIds);
  // DELETE: every source is unranked again (creation order, oldest first).
  QCoro::Task<void> resetOrder();

 private:
  QCoro::Task<void> write(std::string method, std::vector<std::string> sourceIds);
  state::ContainerHandle handle_;
};

extern const state::Provider<std::shared_ptr<SourcePriorityActions>> sourcePriorityActionsProvider;

}  // namespace ombrix
