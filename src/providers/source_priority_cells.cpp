/*
 * Loads the current profile's source ranking, derives a lookup map from it and writes changes back
 * to the backend. Reading and writing treat failure in opposite ways: a failed read becomes an
 * empty ranking, while a failed write reaches the caller. A successful write invalidates the list
 * and the map, which closes the loop.
 */
#include "providers/source_priority_cells.h"

#include <QDebug>
#include <nlohmann/json.hpp>

#include "base/logging/log_categories.h"
#include "core/api/backend_client.h"
#include "providers/api_cells.h"
#include "providers/api_health_guard.h"
#include "providers/profile_cells.h"

namespace ombrix {

namespace {

QCoro::Task<std::vector<SourcePriorityEntry>> fetchPriorities(state::Ref& ref) {
  // The value is not used; the watch makes a new profile selection load the ranking again.
  ref.watch(profileSelectionEpochProvider);
  auto profiling = ref.watch(currentProfileProvider.future());
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  std::vector<SourcePriorityEntry> entries;
  try {
    // Awaited inside the try, so that a failure to get the profile also ends as an empty ranking.
    const Profile profile = co_await profiling;
    if (!client) co_return entries;
    auto requesting = client->get("/profiles/" + profile.id + "/source-priorities");
    const http::HttpResponse response = co_await requesting;
    const nlohmann::json body = response.json();
    if (!body.is_object()) co_return entries;
    const auto list = body.find("priorities");
    if (list == body.end() || list->is_null()) co_return entries;
    if (!list->is_array()) co_return entries;
    for (const auto& element : *list) entries.push_back(SourcePriorityEntry::fromJson(element));
  } catch (const std::exception& e) {
    qCDebug(lcSources).noquote() << "[SOURCES] source priorities unavailable:" << e.what();
    // Drops the entries read before the failure: if the third of five is malformed, the first two
    // go as well, so a partial ranking is never returned.
    entries.clear();
  } catch (...) {
    entries.clear();
  }
  co_return entries;
}

QCoro::Task<SourcePriorityMap> priorityMap(state::Ref& ref) {
  auto reading = ref.watch(sourcePrioritiesProvider.future());
  const std::vector<SourcePriorityEntry> entries = co_await reading;
  co_return sourcePriorityMapOf(entries);
}

}  // namespace

const state::FutureProvider<std::vector<SourcePriorityEntry>> sourcePrioritiesProvider(
    [](state::Ref& ref) { return fetchPriorities(ref); },
    state::ProviderOptions{}.named("sourcePrioritiesProvider"));

const state::FutureProvider<SourcePriorityMap> sourcePriorityMapProvider(
    [](state::Ref& ref) { return priorityMap(ref); },
    state::ProviderOptions{}.named("sourcePriorityMapProvider"));

QCoro::Task<void> SourcePriorityActions::saveOrder(std::vector<std::string> sourceIds) {
  return write("PUT", std::move(sourceIds));
}

QCoro::Task<void> SourcePriorityActions::resetOrder() { return write("DELETE", {}); }

QCoro::Task<void> SourcePriorityActions::write(std::string method,
                                               std::vector<std::string> sourceIds) {
  // A copy in the coroutine's own frame: the object may be gone by the time a request returns, so
  // nothing below uses the member.
  const state::ContainerHandle handle = handle_;
  assertApiHealthy(handle.get());
  auto profiling = handle.get().read(currentProfileProvider.future());
  const Profile profile = co_await profiling;
  std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
  const std::string path = "/profiles/" + profile.id + "/source-priorities";
  // Any method other than "PUT" takes the delete branch, where sourceIds is ignored.
  if (method == "PUT") {
    auto sending = client->put(path, nlohmann::json{{"source_ids", sourceIds}});
    co_await sending;
  } else {
    auto sending = client->del(path);
    co_await sending;
  }
  // The container may have gone away during the request. The write has succeeded by then, and
  // there is no cell left to refresh.
  if (!handle.isAlive()) co_return;
  // A failed request has already thrown at its co_await, so the cells are invalidated only after a
  // success.
  handle.container->invalidate(sourcePrioritiesProvider);
  handle.container->invalidate(sourcePriorityMapProvider);
}

const state::Provider<std::shared_ptr<SourcePriorityActions>> sourcePriorityActionsProvider(
    [](state::Ref& ref) {
      return std::make_shared<SourcePriorityActions>(state::ContainerHandle::of(ref.container()));
    },
    state::ProviderOptions{}.named("sourcePriorityActionsProvider"));

}  // namespace ombrix
