/*
 * Reads the current profile's hidden categories from the backend, derives sets from them and sends
 * changes back. One cell holds the list; the name, id and local id cells pick a value per entry,
 * and the channel id cell looks up the channels of the local ids in the local repository. When a
 * read fails, the last good list is taken from memory, else from the stored copy. The actions send
 * their requests, then clear the cache and invalidate two refresh groups, so the cells read the
 * result again instead of being edited in place.
 */
#include "providers/hidden_category_cells.h"

#include <QDebug>
#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/logging/log_categories.h"
#include "core/api/backend_client.h"
#include "core/api/cache_service.h"
#include "data/local/repositories/local_app_meta_repository.h"
#include "data/local/repositories/local_category_repository.h"
#include "providers/api_cells.h"
#include "providers/api_health_guard.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"
#include "providers/source_cells.h"
#include "providers/tmdb_cache_version_cells.h"

namespace ombrix {

namespace {

using HiddenList = std::vector<HiddenCategoryInfo>;

// The last list each profile's backend answered, for the reads that fail.
struct LastGoodHiddenLists {
  std::map<std::string, HiddenList> byProfile;
};
const state::Provider<std::shared_ptr<LastGoodHiddenLists>> lastGoodHiddenListsProvider(
    [](state::Ref&) { return std::make_shared<LastGoodHiddenLists>(); },
    state::ProviderOptions{}.named("lastGoodHiddenListsProvider"));

// The entries of a successful answer; none for a body of another shape.
std::optional<HiddenList> hiddenListOf(const nlohmann::json& body) {
  // An empty array is a valid answer and gives an empty list, which differs from none: it replaces
  // the list kept before. An entry on which `fromJson` throws makes the whole read count as
  // failed.
  if (!body.is_object()) return std::nullopt;
  const auto list = body.find("hidden");
  if (list == body.end() || !list->is_array()) return std::nullopt;
  HiddenList out;
  out.reserve(list->size());
  for (const auto& entry : *list) out.push_back(HiddenCategoryInfo::fromJson(entry));
  return out;
}

nlohmann::json listJson(const HiddenList& list) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& entry : list) out.push_back(entry.toJson());
  return out;
}

// Looks in memory first, then in the stored copy, which it puts into memory so that later failures
// need no further read. No stored copy, text that is not a JSON array, or a failing read all give
// an empty list, which hides nothing.
QCoro::Task<HiddenList> lastGoodList(state::Ref& ref, const std::string& profileId) {
  auto kept = ref.read(lastGoodHiddenListsProvider);
  if (const auto it = kept->byProfile.find(profileId); it != kept->byProfile.end()) {
    co_return HiddenList(it->second);
  }
  std::shared_ptr<LocalAppMetaRepository> meta = ref.read(localAppMetaRepositoryProvider);
  try {
    auto reading = meta->get(kHiddenCategoriesMetaPrefix + profileId);
    const std::optional<std::string> stored = co_await std::move(reading);
    if (!stored) co_return HiddenList{};
    const nlohmann::json parsed = nlohmann::json::parse(*stored, nullptr, false);
    if (!parsed.is_array()) co_return HiddenList{};
    HiddenList list;
    for (const auto& entry : parsed) list.push_back(HiddenCategoryInfo::fromJson(entry));
    kept->byProfile[profileId] = list;
    co_return list;
  } catch (const std::exception& e) {
    qCWarning(lcCategories).noquote() << "[hidden-categories] stored list unreadable:" << e.what();
  }
  co_return HiddenList{};
}

QCoro::Task<HiddenList> fetchHiddenCategories(state::Ref& ref) {
  // Both cells are watched before the first wait, so a change of profile or client rebuilds this
  // list.
  auto profiling = ref.watch(currentProfileProvider.future());
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  std::string profileId;
  try {
    const Profile profile = co_await std::move(profiling);
    profileId = profile.id;
  } catch (...) {
    // Without a profile there is no list to ask for or fall back to, so nothing is requested and
    // nothing is hidden.
    co_return HiddenList{};
  }
  std::optional<HiddenList> answered;
  try {
    if (!client) throw StateError("no backend client");
    auto requesting = client->get("/profiles/" + profileId + "/hidden-categories");
    const http::HttpResponse response = co_await std::move(requesting);
    answered = hiddenListOf(response.json());
    if (!answered)
      qCWarning(lcCategories).noquote() << "[hidden-categories] unexpected answer, kept the list";
  } catch (const std::exception& e) {
    qCWarning(lcCategories).noquote()
        << "[hidden-categories] read failed, kept the list:" << e.what();
  } catch (...) {
    qCWarning(lcCategories).noquote() << "[hidden-categories] read failed, kept the list";
  }
  if (!answered) {
    auto falling = lastGoodList(ref, profileId);
    co_return co_await std::move(falling);
  }
  // Memory is updated before the stored copy, so when the write fails, later reads in this process
  // still find the new list.
  ref.read(lastGoodHiddenListsProvider)->byProfile[profileId] = *answered;
  std::shared_ptr<LocalAppMetaRepository> meta = ref.read(localAppMetaRepositoryProvider);
  try {
    auto storing = meta->put(kHiddenCategoriesMetaPrefix + profileId, listJson(*answered).dump());
    co_await std::move(storing);
  } catch (const std::exception& e) {
    qCWarning(lcCategories).noquote() << "[hidden-categories] keeping the list failed:" << e.what();
  }
  co_return *answered;
}

// Shared by the set cells: `pick` returns the value an entry contributes, or none to leave it out.
// Equal values collapse, so two sources that both hide "News" give one name. A failure of the list
// cell passes through to the caller.
template <typename Pick>
QCoro::Task<std::set<std::string>> hiddenSet(state::Ref& ref, Pick pick) {
  auto reading = ref.watch(hiddenCategoriesProvider.future());
  const HiddenList list = co_await std::move(reading);
  std::set<std::string> out;
  for (const auto& entry : list) {
    if (auto value = pick(entry)) out.insert(std::move(*value));
  }
  co_return out;
}

QCoro::Task<IdSetRef> hiddenChannelIds(state::Ref& ref) {
  ref.watch(tmdbCacheVersionProvider);
  std::shared_ptr<LocalCategoryRepository> repository = ref.watch(localCategoryRepositoryProvider);
  auto reading = ref.watch(hiddenCategoryLocalIdsProvider.future());
  std::set<std::string> localIds;
  try {
    localIds = co_await std::move(reading);
  } catch (...) {
    // A failed read counts as nothing hidden, so the cell still answers, and without querying the
    // repository.
    localIds.clear();
  }
  if (localIds.empty()) co_return std::make_shared<const std::set<std::string>>();
  auto selecting = repository->getChannelIdsByCategoryIds(std::move(localIds));
  co_return std::make_shared<const std::set<std::string>>(co_await std::move(selecting));
}

QCoro::Task<std::vector<CategorySummary>> allCategories(state::Ref& ref) {
  ref.watch(tmdbCacheVersionProvider);
  ref.watch(sourceSignatureProvider);
  std::shared_ptr<LocalCategoryRepository> repository = ref.watch(localCategoryRepositoryProvider);
  auto resolving = resolveActiveSourcesImmediately(ref.container());
  const std::vector<Source> sources = co_await std::move(resolving);
  std::vector<std::string> ids;
  for (const Source& source : sources) {
    if (source.isActive) ids.push_back(source.id);
  }
  std::sort(ids.begin(), ids.end());
  std::vector<CategorySummary> out;
  if (ids.empty()) co_return out;
  std::vector<QCoro::Task<std::vector<LocalCategory>>> listings;
  listings.reserve(ids.size());
  // A QCoro task starts running when it is created, so the listings are under way before the first
  // one is awaited; their results are still taken in the sorted order of the source ids.
  for (const std::string& id : ids) listings.push_back(repository->listBySource(id));
  std::set<std::string> seen;
  for (auto& listing : listings) {
    const std::vector<LocalCategory> categories = co_await std::move(listing);
    for (const LocalCategory& c : categories) {
      // One entry per source, type and name: rows 7 and 9 of source s1, both movie and "Action",
      // give only row 7 when it is listed first. The same name in another source or type stays a
      // separate entry.
      if (!seen.insert(c.sourceId + "|" + c.type + "|" + c.name).second) continue;
      out.push_back({c.id, c.sourceId, c.name, c.type});
    }
  }
  co_return out;
}

state::ProviderOptions hiddenCell(const char* name) {
  return state::ProviderOptions{}.named(name).refreshedWith(hiddenCategoriesRefreshGroup);
}

std::string describe(const std::vector<CategorySummary>& failed) {
  std::string names;
  for (const auto& c : failed) {
    if (!names.empty()) names += ", ";
    names += c.name.empty() ? c.id : c.name;
  }
  return names;
}

// Reads instead of watching, as an action needs the profile only once. A profile that fails to
// load throws here, before anything is sent.
QCoro::Task<std::string> currentProfileId(state::ProviderContainer& container) {
  auto profiling = container.read(currentProfileProvider.future());
  const Profile profile = co_await std::move(profiling);
  co_return profile.id;
}

// Takes its arguments by value because the tasks of a bulk change outlive the loop step that made
// them. A missing client throws inside the task, so the error appears where the task is awaited,
// not at the call. Hiding sends type and name as well; unhiding sends only the source and local
// id.
QCoro::Task<void> sendToggle(std::shared_ptr<BackendClient> client, std::string path, bool hide,
                             CategorySummary category) {
  if (!client) throw StateError("no backend client");
  if (hide) {
    auto sending = client->post(std::move(path), nlohmann::json{{"source_id", category.sourceId},
                                                                {"local_category_id", category.id},
                                                                {"type", category.type},
                                                                {"name", category.name}});
    co_await std::move(sending);
  } else {
    auto sending = client->del(std::move(path), nlohmann::json{{"source_id", category.sourceId},
                                                               {"local_category_id", category.id}});
    co_await std::move(sending);
  }
}

}  // namespace

const state::FutureProvider<std::vector<HiddenCategoryInfo>> hiddenCategoriesProvider(
    [](state::Ref& ref) { return fetchHiddenCategories(ref); },
    hiddenCell("hiddenCategoriesProvider"));

const state::FutureProvider<std::set<std::string>> hiddenCategoryNamesProvider(
    [](state::Ref& ref) {
      return hiddenSet(ref, [](const HiddenCategoryInfo& e) { return std::optional(e.name); });
    },
    hiddenCell("hiddenCategoryNamesProvider"));

const state::FutureProvider<std::set<std::string>> hiddenCategoryIdsProvider(
    [](state::Ref& ref) {
      return hiddenSet(ref,
                       [](const HiddenCategoryInfo& e) { return std::optional(e.categoryId); });
    },
    hiddenCell("hiddenCategoryIdsProvider"));

const state::FutureProvider<std::set<std::string>> hiddenCategoryLocalIdsProvider(
    [](state::Ref& ref) {
      return hiddenSet(ref, [](const HiddenCategoryInfo& e) -> std::optional<std::string> {
        // An entry without a local id or a source adds nothing here, while the name and id cells
        // still include it.
        if (e.localCategoryId.empty() || e.sourceId.empty()) return std::nullopt;
        return e.localCategoryId;
      });
    },
    hiddenCell("hiddenCategoryLocalIdsProvider"));

// Names the catalogue group too, since the channels in a hidden category can change while the
// hidden list stays the same.
const state::FutureProvider<IdSetRef> hiddenChannelIdsProvider(
    [](state::Ref& ref) { return hiddenChannelIds(ref); },
    hiddenCell("hiddenChannelIdsProvider").refreshedWith(catalogueRefreshGroup));

const state::FutureProvider<std::vector<CategorySummary>> allCategoriesProvider(
    [](state::Ref& ref) { return allCategories(ref); },
    state::ProviderOptions{}.named("allCategoriesProvider").refreshedWith(catalogueRefreshGroup));

// The message is built before the list is moved, because the base class is initialised before the
// member. A failed hiding of "Drama" and an unnamed category c9 reads "Could not hide Drama, c9".
CategoryToggleError::CategoryToggleError(bool hiding, std::vector<CategorySummary> failed)
    : std::runtime_error(std::string(hiding ? "Could not hide " : "Could not unhide ") +
                         describe(failed)),
      failed_(std::move(failed)) {}

QCoro::Task<void> HiddenCategoryActions::hideByLocal(std::string localCategoryId, std::string name,
                                                     std::string sourceId, std::string type) {
  const state::ContainerHandle handle = handle_;
  // Runs before the profile is read, so when it throws, no request is sent; the exception reaches
  // the caller through the task.
  assertApiHealthy(handle.get());
  auto profiling = currentProfileId(handle.get());
  const std::string profileId = co_await std::move(profiling);
  auto sending = sendToggle(
      handle.get().read(backendClientProvider),
      "/profiles/" + profileId + "/hidden-categories/by-local", true,
      {std::move(localCategoryId), std::move(sourceId), std::move(name), std::move(type)});
  co_await std::move(sending);
  auto refreshing = invalidate();
  co_await std::move(refreshing);
}

QCoro::Task<void> HiddenCategoryActions::unhideByLocal(std::string localCategoryId,
                                                       std::string sourceId) {
  const state::ContainerHandle handle = handle_;
  assertApiHealthy(handle.get());
  auto profiling = currentProfileId(handle.get());
  const std::string profileId = co_await std::move(profiling);
  auto sending = sendToggle(handle.get().read(backendClientProvider),
                            "/profiles/" + profileId + "/hidden-categories/by-local", false,
                            {std::move(localCategoryId), std::move(sourceId), {}, {}});
  co_await std::move(sending);
  auto refreshing = invalidate();
  co_await std::move(refreshing);
}

QCoro::Task<void> HiddenCategoryActions::hideAllByType(std::string type) {
  return toggleAll(true, std::move(type), std::nullopt);
}
QCoro::Task<void> HiddenCategoryActions::unhideAllByType(std::string type) {
  return toggleAll(false, std::move(type), std::nullopt);
}
QCoro::Task<void> HiddenCategoryActions::hideAllByTypeAndSource(std::string type,
                                                                std::string sourceId) {
  return toggleAll(true, std::move(type), std::move(sourceId));
}
QCoro::Task<void> HiddenCategoryActions::unhideAllByTypeAndSource(std::string type,
                                                                  std::string sourceId) {
  return toggleAll(false, std::move(type), std::move(sourceId));
}

// No source id means every source; an empty string would match only categories whose source id is
// empty. Failures are collected per category and thrown together at the end.
QCoro::Task<void> HiddenCategoryActions::toggleAll(bool hide, std::string type,
                                                   std::optional<std::string> sourceId) {
  const state::ContainerHandle handle = handle_;
  assertApiHealthy(handle.get());
  auto listing = handle.get().read(allCategoriesProvider.future());
  const std::vector<CategorySummary> all = co_await std::move(listing);
  std::set<std::string> types{type};
  // Asking for movies also covers categories typed m3u_group; asking for another type covers just
  // that one.
  if (type == "movie") types.insert("m3u_group");
  std::vector<CategorySummary> selected;
  for (const CategorySummary& c : all) {
    if (!types.contains(c.type)) continue;
    if (sourceId && c.sourceId != *sourceId) continue;
    selected.push_back(c);
  }
  std::vector<CategorySummary> failed;
  if (!selected.empty()) {
    auto profiling = currentProfileId(handle.get());
    const std::string profileId = co_await std::move(profiling);
    std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
    const std::string path = "/profiles/" + profileId + "/hidden-categories/by-local";
    std::vector<QCoro::Task<void>> requests;
    requests.reserve(selected.size());
    // All requests are started here and awaited below in the same order, so `requests[i]` belongs
    // to `selected[i]`.
    for (const CategorySummary& c : selected) requests.push_back(sendToggle(client, path, hide, c));
    for (size_t i = 0; i < requests.size(); ++i) {
      try {
        co_await std::move(requests[i]);
      } catch (const std::exception& e) {
        qCWarning(lcCategories).noquote()
            << "[hidden-categories] one request of a bulk change failed:" << e.what();
        failed.push_back(selected[i]);
      }
    }
  }
  if (!handle.isAlive()) co_return;
  // Refreshed even after failures, and before the error is thrown, since some of the changes may
  // have gone through. With nothing selected the refresh still runs.
  auto refreshing = invalidate();
  co_await std::move(refreshing);
  if (!failed.empty()) throw CategoryToggleError(hide, std::move(failed));
}

// The cache is cleared before the groups are invalidated, so cells are told to rebuild only after
// the clearing has ended. The container may be gone by then, which leaves nothing to refresh. The
// hidden group alone would not do: the category list names only the catalogue group.
QCoro::Task<void> HiddenCategoryActions::invalidate() {
  const state::ContainerHandle handle = handle_;
  auto clearing = CacheService::clear();
  co_await std::move(clearing);
  if (!handle.isAlive()) co_return;
  state::ProviderContainer& container = handle.get();
  container.invalidateGroup(hiddenCategoriesRefreshGroup);
  container.invalidateGroup(catalogueRefreshGroup);
}

const state::Provider<std::shared_ptr<HiddenCategoryActions>> hiddenCategoryActionsProvider(
    [](state::Ref& ref) {
      return std::make_shared<HiddenCategoryActions>(state::ContainerHandle::of(ref.container()));
    },
    state::ProviderOptions{}.named("hiddenCategoryActionsProvider"));

}  // namespace ombrix
