/*
 * Loads the profile's saved category order, derives two lookup maps from it and sends changes to
 * the backend. Both maps watch the one fetched list, so they share its request. Saving and
 * resetting follow one sequence: check the backend's health, resolve the profile's path, send the
 * request, then invalidate. A throw at an earlier step skips the rest, so nothing is invalidated
 * for a change that did not go through.
 */
#include "providers/category_order_cells.h"

#include <QDebug>

#include <nlohmann/json.hpp>

#include "base/logging/log_categories.h"
#include "core/api/backend_client.h"
#include "core/api/cache_service.h"
#include "providers/api_cells.h"
#include "providers/api_health_guard.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"

namespace ombrix {

namespace {

QCoro::Task<std::vector<CategoryOrderEntry>> fetchOrders(state::Ref& ref) {
  auto profiling = ref.watch(currentProfileProvider.future());
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  std::vector<CategoryOrderEntry> entries;
  try {
    // Awaited inside the try, so a profile that fails to load also reads as no order. The watches
    // above stay registered, and a later change of profile or client fetches again.
    const Profile profile = co_await std::move(profiling);
    if (!client) co_return entries;
    auto requesting = client->get("/profiles/" + profile.id + "/category-orders");
    const http::HttpResponse response = co_await std::move(requesting);
    const nlohmann::json body = response.json();
    if (!body.is_object()) co_return entries;
    const auto list = body.find("orders");
    if (list == body.end() || list->is_null()) co_return entries;
    if (!list->is_array()) co_return entries;
    for (const auto& element : *list) entries.push_back(CategoryOrderEntry::fromJson(element));
  } catch (const std::exception& e) {
    qCDebug(lcCategories).noquote() << "[category-orders] unavailable:" << e.what();
    // Drops the entries parsed before the failure, so a partial order is never shown: if the third
    // of five elements is malformed, the result is empty, not the first two.
    entries.clear();
  } catch (...) {
    entries.clear();
  }
  co_return entries;
}

// The key function picks the map key of an entry, or nullopt to leave the entry out. It is taken
// by value so that it lives in the coroutine frame across the wait.
template <typename Key>
QCoro::Task<std::map<std::string, int64_t>> orderMap(state::Ref& ref, Key key) {
  auto reading = ref.watch(categoryOrdersProvider.future());
  const std::vector<CategoryOrderEntry> entries = co_await std::move(reading);
  std::map<std::string, int64_t> out;
  for (const CategoryOrderEntry& entry : entries) {
    if (auto k = key(entry)) out[*k] = entry.customOrder;
  }
  co_return out;
}

// The reference to contentType is used after the wait. That holds because both callers own the
// string in their frames and await this task before they end.
QCoro::Task<std::string> profilePath(state::ProviderContainer& container,
                                     const std::string& contentType) {
  auto profiling = container.read(currentProfileProvider.future());
  const Profile profile = co_await std::move(profiling);
  co_return "/profiles/" + profile.id + "/category-orders/" + contentType;
}

}  // namespace

const state::FutureProvider<std::vector<CategoryOrderEntry>> categoryOrdersProvider(
    [](state::Ref& ref) { return fetchOrders(ref); },
    state::ProviderOptions{}.named("categoryOrdersProvider"));

const state::FutureProvider<std::map<std::string, int64_t>> categoryOrderByNameProvider(
    [](state::Ref& ref) {
      return orderMap(ref, [](const CategoryOrderEntry& e) -> std::optional<std::string> {
        if (e.name.empty() || e.type.empty()) return std::nullopt;
        return e.name + "|" + e.type;
      });
    },
    state::ProviderOptions{}.named("categoryOrderByNameProvider"));

const state::FutureProvider<std::map<std::string, int64_t>> categoryOrderMapProvider(
    [](state::Ref& ref) {
      // Yields a key for every entry, so those without a name or type, which the map by name
      // leaves out, can still be found by id.
      return orderMap(ref, [](const CategoryOrderEntry& e) { return std::optional(e.categoryId); });
    },
    state::ProviderOptions{}.named("categoryOrderMapProvider"));

QCoro::Task<void> CategoryOrderActions::saveOrder(std::string contentType,
                                                  std::vector<CategoryOrderItem> categories) {
  const state::ContainerHandle handle = handle_;
  // Inside a coroutine, so the exception reaches the caller when it awaits the task, not at the
  // call itself.
  assertApiHealthy(handle.get());
  auto pathing = profilePath(handle.get(), contentType);
  const std::string path = co_await std::move(pathing);
  // Created as an array explicitly, so an empty list is sent as [] and not as null. Items A, B, C
  // get the custom orders 0, 1, 2 from their place in the list.
  nlohmann::json orders = nlohmann::json::array();
  int64_t position = 0;
  for (const CategoryOrderItem& c : categories) {
    orders.push_back({{"category_id", c.id},
                      {"custom_order", position++},
                      {"name", c.name},
                      {"source_id", c.sourceId}});
  }
  std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
  auto sending = client->put(path, nlohmann::json{{"orders", std::move(orders)}});
  co_await std::move(sending);
  auto refreshing = invalidate();
  co_await std::move(refreshing);
}

QCoro::Task<void> CategoryOrderActions::resetOrder(std::string contentType) {
  const state::ContainerHandle handle = handle_;
  assertApiHealthy(handle.get());
  auto pathing = profilePath(handle.get(), contentType);
  const std::string path = co_await std::move(pathing);
  std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
  auto sending = client->del(path);
  co_await std::move(sending);
  auto refreshing = invalidate();
  co_await std::move(refreshing);
}

QCoro::Task<void> CategoryOrderActions::invalidate() {
  const state::ContainerHandle handle = handle_;
  // Must finish before the invalidation below; otherwise a rebuilding provider could be answered
  // from the cache with the old order.
  auto clearing = CacheService::clear();
  co_await std::move(clearing);
  // The container may have ended during the wait, and get() is not called on it then.
  if (!handle.isAlive()) co_return;
  state::ProviderContainer& container = handle.get();
  // categoryOrderByNameProvider needs no line of its own here: it watches this provider and
  // rebuilds with it.
  container.invalidate(categoryOrdersProvider);
  container.invalidate(categoryOrderMapProvider);
  container.invalidateGroup(catalogueRefreshGroup);
}

const state::Provider<std::shared_ptr<CategoryOrderActions>> categoryOrderActionsProvider(
    [](state::Ref& ref) {
      return std::make_shared<CategoryOrderActions>(state::ContainerHandle::of(ref.container()));
    },
    state::ProviderOptions{}.named("categoryOrderActionsProvider"));

}  // namespace ombrix
