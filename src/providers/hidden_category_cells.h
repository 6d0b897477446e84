#pragma once

// The profile's hidden categories: the backend list, the sets every
// catalogue reader leaves out, the categories of the active sources and the
// hide and unhide actions.

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/live/hidden_category_info.h"
#include "models/category_summary.h"
#include "runtime/state/container_handle.h"
#include "runtime/state/state.h"

namespace ombrix {

// The app-meta key of a profile's last good list: this prefix and the
// profile id.
inline constexpr const char* kHiddenCategoriesMetaPrefix = "cache:hidden-categories:";

// GET "/profiles/<id>/hidden-categories": the entries under "hidden". Only
// an answer that is an object with a "hidden" list (an empty one included)
// replaces the profile's list; it is kept in memory and in the app-meta row
// above. A failed read (network, server, another body) answers the last
// good list of the profile, from memory, else from that row, else nothing,
// and is logged. Never fails.
extern const state::FutureProvider<std::vector<HiddenCategoryInfo>> hiddenCategoriesProvider;
// Derived sets: every entry's name, every entry's backend id, and the local
// category ids of the entries that carry both a local category id and a
// source id (the only entries that hide channels).
extern const state::FutureProvider<std::set<std::string>> hiddenCategoryNamesProvider;
extern const state::FutureProvider<std::set<std::string>> hiddenCategoryIdsProvider;
extern const state::FutureProvider<std::set<std::string>> hiddenCategoryLocalIdsProvider;
// A set of ids as a cell holds it: shared, never changed, compared by
// identity (tens of thousands of ids are not copied on every update).
using IdSetRef = std::shared_ptr<const std::set<std::string>>;

// The ids of the channels linked to a hidden local category (never null).
// Fails when the local read fails (readers treat that as nothing hidden).
extern const state::FutureProvider<IdSetRef> hiddenChannelIdsProvider;
// Every category of the profile's active sources, by source id and then in
// each source's display order; a category repeating the source, type and
// name of an earlier one is left out.
extern const state::FutureProvider<std::vector<CategorySummary>> allCategoriesProvider;

// A bulk hide or unhide whose requests did not all succeed: the others were
// sent and the cells refreshed. `what()` names the failed categories.
class CategoryToggleError : public std::runtime_error {
 public:
  CategoryToggleError(bool hiding, std::vector<CategorySummary> failed);
  const std::vector<CategorySummary>& failed() const { return failed_; }

 private:
  std::vector<CategorySummary> failed_;
};

// Hides and unhides categories of the current profile on the backend. Every
// action is online-only: while the backend is degraded it throws
// OfflineActionException ("unavailable_offline") before any request. After
// the requests it empties the backend client's response cache and rebuilds
// the hidden-category cells and the catalogue cells.
class HiddenCategoryActions {
 public:
  explicit HiddenCategoryActions(state::ContainerHandle handle) : handle_(handle) {}

  // A failed request is thrown and nothing is rebuilt.
  QCoro::Task<void> hideByLocal(std::string localCategoryId, std::string name, std::string sourceId,
                                std::string type);
  QCoro::Task<void> unhideByLocal(std::string localCategoryId, std::string sourceId);

  // Every category of the type ("movie" takes the "m3u_group" playlist
  // groups with it), of one source when given. The requests run at once;
  // the cells are rebuilt once after all settled, then CategoryToggleError
  // names the ones that failed.
  QCoro::Task<void> hideAllByType(std::string type);
  QCoro::Task<void> unhideAllByType(std::string type);
  QCoro::Task<void> hideAllByTypeAndSource(std::string type, std::string sourceId);
  QCoro::Task<void> unhideAllByTypeAndSource(std::string type, std::string sourceId);

 private:
  QCoro::Task<void> toggleAll(bool hide, std::string type, std::optional<std::string> sourceId);
  QCoro::Task<void> invalidate();
  state::ContainerHandle handle_;
};

extern const state::Provider<std::shared_ptr<HiddenCategoryActions>> hiddenCategoryActionsProvider;

}  // namespace ombrix
