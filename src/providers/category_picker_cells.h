#pragma once

// What follows a closing of the category picker: once its writes have
// settled, the server's hidden list is read again, the hidden-category and
// catalogue cells are rebuilt, and every category shown again is synced
// anew (its content was skipped while it was hidden).

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json_fwd.hpp>

#include "core/live/category_picker_changes.h"
#include "models/category_summary.h"
#include "runtime/state/container_handle.h"
#include "runtime/state/state.h"

namespace ombrix {

// The log line's context of a failed re-sync of categories shown again.
inline constexpr const char* kRestoringUnhiddenContext =
    "while restoring unhidden catalogue categories";

// The "local_category_id" of every entry of an answer's "hidden" list whose
// "local_category_id" and "source_id" are both non-empty texts. Throws
// FormatException when the answer is not an object with a "hidden" list.
std::set<std::string> hiddenLocalIdsOfAnswer(const nlohmann::json& body);

// The ids in `before` and not in `after`, by the source that owns them in
// `categories`; an id no category has is left out.
std::map<std::string, std::set<std::string>> unhiddenBySource(
    const std::set<std::string>& before, const std::set<std::string>& after,
    const std::vector<CategorySummary>& categories);

// Runs the closing steps of the category picker on the root container, so
// that they finish whatever page is shown by then.
//
// Thread affinity: the UI thread.
class CategoryPickerClosing {
 public:
  explicit CategoryPickerClosing(state::ContainerHandle handle) : handle_(handle) {}

  // Waits for the writes of `changes`, reads GET "/profiles/<id>/hidden-
  // categories" (a failed read counts as no change: `after` is `before`),
  // rebuilds the hidden-category and catalogue cells, then starts one
  // category sync per source of the categories in `before` and not in
  // `after`, without waiting for them. A sync's failure other than a
  // cancellation is logged with `kRestoringUnhiddenContext`. Never throws.
  QCoro::Task<void> afterClosing(std::set<std::string> before,
                                 std::shared_ptr<CategoryPickerChanges> changes);
  // The same, started without awaiting it.
  void start(std::set<std::string> before, std::shared_ptr<CategoryPickerChanges> changes);

 private:
  state::ContainerHandle handle_;
};

extern const state::Provider<std::shared_ptr<CategoryPickerClosing>> categoryPickerClosingProvider;

}  // namespace ombrix
