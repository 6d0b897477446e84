/*
 * Reconciles the app with the server's hidden-category list once the picker has closed.
 * `afterClosing` compares the ids hidden before with a fresh server answer, invalidates the
 * dependent cells and hands each source's reappeared ids to a detached sync. A failed step shrinks
 * the work instead of stopping it: with no profile or no usable answer the two sets stay equal, so
 * the cells are still rebuilt but nothing is synced. The container can go away during a wait, so
 * its handle is checked again before it is used.
 */
#include "providers/category_picker_cells.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include <QDebug>
#include <nlohmann/json.hpp>

#include "base/async/async.h"
#include "base/errors/errors.h"
#include "base/logging/log_categories.h"
#include "core/api/backend_client.h"
#include "core/sync/sync_cancellation.h"
#include "core/sync/sync_coordinator.h"
#include "providers/api_cells.h"
#include "providers/catalogue_sync_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"
#include "runtime/logging/app_logger.h"

namespace ombrix {

namespace {

// Tests presence, then type, then content: `get_ref` throws on a value that is not a string, so a
// number or null under `key` must be ruled out first.
bool pickerNonEmptyText(const nlohmann::json& entry, const char* key) {
  const auto it = entry.find(key);
  return it != entry.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}

// Rethrows to learn the type, so `error` must hold an exception. What is not a std::exception
// falls through to the fixed text.
std::string restoreFailureText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "unknown error";
}

// Takes its arguments by value because it runs detached: the loop that starts it may have ended by
// the time the sync resumes.
QCoro::Task<void> restoreShownAgain(state::ContainerHandle handle, std::string sourceId,
                                    std::set<std::string> ids, std::string profileId) {
  std::exception_ptr failure;
  try {
    if (!handle.isAlive()) co_return;
    std::shared_ptr<SyncCoordinator> coordinator = handle.get().read(syncCoordinatorProvider);
    auto syncing = coordinator->syncCategories(sourceId, std::move(ids), profileId);
    co_await std::move(syncing);
  } catch (...) {
    failure = std::current_exception();
  }
  // Errors from reading the coordinator and from the sync both arrive here; success and
  // cancellation end without a log line.
  if (!failure || isSyncCancellation(failure)) co_return;
  AppLogger::instance().error("hidden-categories", "Category sync of " + sourceId +
                                                       " failed: " + restoreFailureText(failure) +
                                                       " (" + kRestoringUnhiddenContext + ")");
}

}  // namespace

std::set<std::string> hiddenLocalIdsOfAnswer(const nlohmann::json& body) {
  if (!body.is_object()) throw FormatException("hidden-categories answer is not an object");
  const auto list = body.find("hidden");
  if (list == body.end() || !list->is_array()) {
    throw FormatException("hidden-categories answer has no hidden list");
  }
  std::set<std::string> out;
  for (const auto& entry : *list) {
    if (!entry.is_object()) continue;
    // An unusable entry is skipped and the rest still count, whereas a wrong outer shape throws
    // above.
    if (!pickerNonEmptyText(entry, "local_category_id") || !pickerNonEmptyText(entry, "source_id"))
      continue;
    out.insert(entry["local_category_id"].get<std::string>());
  }
  return out;
}

std::map<std::string, std::set<std::string>> unhiddenBySource(
    const std::set<std::string>& before, const std::set<std::string>& after,
    const std::vector<CategorySummary>& categories) {
  std::map<std::string, std::set<std::string>> out;
  if (before.empty()) return out;
  for (const CategorySummary& c : categories) {
    // With `before` {a, b, c}, `after` {c, d}, and a and b both owned by s1, the result is {s1:
    // {a, b}}; d is newly hidden and plays no part.
    if (before.contains(c.id) && !after.contains(c.id)) out[c.sourceId].insert(c.id);
  }
  return out;
}

QCoro::Task<void> CategoryPickerClosing::afterClosing(
    std::set<std::string> before, std::shared_ptr<CategoryPickerChanges> changes) {
  const state::ContainerHandle handle = handle_;
  if (changes) {
    // The picker's own writes have to finish first, or the read below could still list a category
    // the user has just shown again.
    auto settling = changes->settled();
    co_await std::move(settling);
  }
  if (!handle.isAlive()) co_return;

  std::optional<std::string> profileId;
  try {
    auto profiling = handle.get().read(currentProfileProvider.future());
    const Profile profile = co_await std::move(profiling);
    profileId = profile.id;
  } catch (...) {
    profileId.reset();
  }
  if (!handle.isAlive()) co_return;

  // An empty start value would read as "everything was shown again" and sync every category hidden
  // before, hence the copy here and the reset in the catch below.
  std::set<std::string> after = before;
  if (profileId) {
    try {
      std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
      if (!client) throw StateError("no backend client");
      auto reading = client->get("/profiles/" + *profileId + "/hidden-categories");
      const http::HttpResponse response = co_await std::move(reading);
      after = hiddenLocalIdsOfAnswer(response.json());
    } catch (const std::exception& e) {
      qCWarning(lcCategories).noquote()
          << "[hidden-categories] reading the list after the picker failed:" << e.what();
      after = before;
    }
  }
  if (!handle.isAlive()) co_return;

  // The owners of the categories shown again, read before the rebuild.
  std::vector<CategorySummary> categories;
  // Only ids that left the set need an owner, so a closing that shows nothing again skips the
  // category read. If that read fails, `categories` stays empty and no source is found to sync.
  const bool anyShownAgain = std::any_of(
      before.begin(), before.end(), [&](const std::string& id) { return !after.contains(id); });
  if (anyShownAgain && profileId) {
    try {
      auto listing = handle.get().read(allCategoriesProvider.future());
      categories = co_await std::move(listing);
    } catch (const std::exception& e) {
      qCWarning(lcCategories).noquote()
          << "[hidden-categories] categories unreadable, no re-sync:" << e.what();
    }
    if (!handle.isAlive()) co_return;
  }

  state::ProviderContainer& container = handle.get();
  container.invalidateGroup(hiddenCategoriesRefreshGroup);
  container.invalidateGroup(catalogueRefreshGroup);

  if (!profileId) co_return;
  // The map is a temporary that lives for the whole loop, so each `ids` can be moved out of it.
  for (auto& [sourceId, ids] : unhiddenBySource(before, after, categories)) {
    detach(restoreShownAgain(handle, sourceId, std::move(ids), *profileId), "hidden-categories");
  }
}

void CategoryPickerClosing::start(std::set<std::string> before,
                                  std::shared_ptr<CategoryPickerChanges> changes) {
  // `afterClosing` touches `this` only before its first wait, when it copies the handle; the
  // detached run does not need this object afterwards.
  detach(afterClosing(std::move(before), std::move(changes)), "hidden-categories");
}

const state::Provider<std::shared_ptr<CategoryPickerClosing>> categoryPickerClosingProvider(
    [](state::Ref& ref) {
      return std::make_shared<CategoryPickerClosing>(state::ContainerHandle::of(ref.container()));
    },
    state::ProviderOptions{}.named("categoryPickerClosingProvider"));

}  // namespace ombrix
