/*
 * Builds the reactive cells that serve catalogue data from the local database: category lists with
 * their channels, bare category descriptors, single-category previews and recently added rows. A
 * build takes its watches, reduced to small comparable keys, before its first wait, and then
 * awaits loaders that work on the state container. Descriptors and previews also register with the
 * publication registry, which runs their loader again and rebuilds the cell when the result
 * differs from what it shows. The full lists and the recently added cells are renewed through
 * their watches and refresh groups instead. Several reads of user settings turn a failure into an
 * empty value, so that a catalogue can still be built without them.
 */
#include "providers/catalogue_cells.h"

#include <algorithm>
#include <coroutine>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/async/async.h"
#include "core/catalogue/local_catalogue_rows.h"
#include "core/epg/live_epg_hydrator.h"
#include "core/sync/catalogue_publication_registry.h"
#include "data/local/channel_from_local.h"
#include "providers/catalogue_sync_cells.h"
#include "providers/category_order_cells.h"
#include "providers/channel_user_state_cells.h"
#include "providers/epg_refresh_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"
#include "providers/source_cells.h"
#include "providers/source_priority_cells.h"
#include "providers/stremio_live_cells.h"

namespace ombrix {

namespace {

using OrderMap = std::map<std::string, int64_t>;

// ---- canonical watch keys

std::string idSetKey(const std::set<std::string>& ids) {
  // A std::set iterates in sorted order, so equal sets give equal text. Each id is written as a
  // JSON string, which keeps the set {"a,b"} apart from {"a", "b"}: the keys are ["a,b"] and
  // ["a","b"].
  std::string text = "[";
  for (const std::string& id : ids) {
    // The text holds just the bracket before the first id, so a comma is put in from the second id
    // on.
    if (text.size() > 1) text += ',';
    text += nlohmann::json(id).dump();
  }
  return text + "]";
}
// A set that has no value yet and an empty set share the key "[]". A watcher therefore isn't
// rebuilt when loading ends with nothing hidden.
std::string hiddenCategoriesKey(const state::AsyncValue<std::set<std::string>>& v) {
  return v.valueOrNull() ? idSetKey(*v.valueOrNull()) : "[]";
}
// The map is written as a JSON object with sorted keys, such as {"News|live":2}. As with the
// hidden categories, no value and an empty order give the same key.
std::string orderKey(const state::AsyncValue<OrderMap>& v) {
  return v.valueOrNull() ? nlohmann::json(*v.valueOrNull()).dump() : "{}";
}
// The parts of a profile that decide what a catalogue shows. Changes to other profile fields leave
// the key equal and cause no rebuild.
struct ProfileKey {
  std::optional<std::string> id;
  std::optional<int64_t> kidsAge;
  friend bool operator==(const ProfileKey&, const ProfileKey&) = default;
};
// The age is set just for a kids profile, with kDefaultKidsAge standing in when none is stored. A
// profile with isKids false and a stored age of 7 yields no age, so that number neither filters
// rows nor triggers a rebuild.
ProfileKey profileKey(const state::AsyncValue<Profile>& v) {
  const auto& profile = v.valueOrNull();
  if (!profile) return {};
  return {profile->id, profile->isKids
                           ? std::optional<int64_t>(profile->kidsAge.value_or(kDefaultKidsAge))
                           : std::nullopt};
}

// ---- reads that count a failure as empty

QCoro::Task<std::set<std::string>> hiddenCategoryIdsOrEmpty(state::ProviderContainer& c) {
  // The read is inside the try as well as the wait, so a throw on either ends as the empty set,
  // which hides nothing.
  try {
    auto reading = c.read(hiddenCategoryLocalIdsProvider.future());
    co_return co_await std::move(reading);
  } catch (...) {
    co_return std::set<std::string>{};
  }
}
// Lets a failure through to the caller, unlike the helper above, and replaces just a null pointer
// by an empty set. Callers can dereference the result without a check.
QCoro::Task<IdSetRef> hiddenChannelIds(state::ProviderContainer& c) {
  auto reading = c.read(hiddenChannelIdsProvider.future());
  IdSetRef ids = co_await std::move(reading);
  co_return ids ? ids : std::make_shared<const std::set<std::string>>();
}

std::optional<int64_t> positionOf(const OrderMap& order, const std::string& name,
                                  const std::string& type) {
  // The order is keyed by name and type, not by id, so categories of two sources that are both
  // called "News" with type "live" share the position stored under "News|live". An absent key is
  // reported as no value, since 0 can be a real position.
  const auto it = order.find(name + "|" + type);
  if (it == order.end()) return std::nullopt;
  return it->second;
}

// ---- the publication check

// One run of a cell's publication check: loads again and, when the cell is
// still current and the result differs from what it shows, rebuilds it.
template <typename T>
QCoro::Task<void> runPublicationCheck(
    std::weak_ptr<state::Ref> weak, std::shared_ptr<const T> shown,
    std::function<QCoro::Task<T>(state::ProviderContainer&)> reload,
    std::function<bool(const T&, const T&)> same) {
  std::shared_ptr<state::Ref> current = weak.lock();
  if (!current || !current->mounted()) co_return;
  state::ProviderContainer& container = current->container();
  // The strong reference is dropped before the wait, so that a slow reload doesn't keep a cell
  // alive that nobody uses any more.
  current.reset();
  auto loading = reload(container);
  const T fresh = co_await std::move(loading);
  // The cell may have been disposed or rebuilt during the reload, so it is looked up again before
  // it is touched.
  current = weak.lock();
  if (!current || !current->mounted()) co_return;
  if (!same(fresh, *shown)) current->invalidateSelf();
}

// Registers the publication check of this build of a cell for as long as the
// build lives; a publication during the first load is caught up at once.
template <typename T>
void followPublications(state::Ref& ref,
                        const std::shared_ptr<CataloguePublicationRegistry>& registry,
                        int64_t generationBefore, T shown,
                        std::function<QCoro::Task<T>(state::ProviderContainer&)> reload,
                        std::function<bool(const T&, const T&)> same) {
  // The caller has just waited for its load, and the cell may have gone in the meantime. Nothing
  // is registered in that case.
  if (!ref.mounted() || !registry) return;
  // The address of this allocation is the identity of the registration. The dispose callback holds
  // the pointer, so the address can't be given to another registration before this one is removed.
  auto key = std::make_shared<char>(0);
  std::weak_ptr<state::Ref> weak = ref.weak_from_this();
  auto shownValue = std::make_shared<const T>(std::move(shown));
  // The check holds the cell weakly, so a registration doesn't extend the cell's life. The shown
  // value sits behind a shared pointer, so copies of the check don't copy the list.
  CataloguePublicationRegistry::Reload check = [weak, shownValue, reload, same] {
    return runPublicationCheck<T>(weak, shownValue, reload, same);
  };
  registry->registerCallback(key.get(), check);
  std::weak_ptr<CataloguePublicationRegistry> weakRegistry = registry;
  ref.onDispose([weakRegistry, key] {
    if (auto r = weakRegistry.lock()) r->unregister(key.get());
  });
  // The callback wasn't registered while the first load ran. If the generation was 4 before the
  // load and is 5 now, the loaded value may predate that publication, so the check is run once
  // here.
  if (registry->generation() != generationBefore) registry->checkAfterLoading(check);
}

// ---- the category lists

// One source's grouped categories with their rows made channels, hidden
// channels left out (a category may be left with none).
struct SourceChannels {
  std::map<std::string, std::vector<ChannelRef>> channelsByCategory;
  // Taken over from the overview unchanged: channels left out below because they are hidden are
  // not deducted. A count of 10 can therefore stand beside 8 channels.
  std::map<std::string, int64_t> countsByCategory;
};

struct SourceLoad {
  std::string sourceId;
  std::vector<LocalCategory> categories;
  SourceChannels grouped;
};

// The grouped read of one source, its rows made channels on the database's
// thread, off the caller's.
QCoro::Task<SourceChannels> readSourceChannels(LocalCatalogueBrowseRepository& browse,
                                               std::set<std::string> hiddenCategories,
                                               IdSetRef hiddenChannels,
                                               std::optional<int64_t> kidsAge, std::string sourceId,
                                               std::string type, bool useRawLiveName) {
  // The work runs on another thread after this function has returned, so the closure owns copies
  // of its inputs instead of referring to the caller's. hiddenChannels is dereferenced without a
  // null check and must point to a set.
  return browse.database().read([=, hiddenCategories = std::move(hiddenCategories),
                                 hiddenChannels = std::move(hiddenChannels),
                                 sourceId = std::move(sourceId),
                                 type = std::move(type)](db::Connection& c) {
    CategoryOverview overview = LocalCatalogueBrowseRepository::findGroupedByCategoryWithCountsOn(
        c, hiddenCategories, kidsAge, sourceId, type);
    SourceChannels out;
    out.countsByCategory = std::move(overview.countsByCategory);
    for (auto& [categoryId, rows] : overview.channelsByCategory) {
      std::vector<ChannelRef>& channels = out.channelsByCategory[categoryId];
      channels.reserve(rows.size());
      for (LocalChannel& row : rows) {
        if (!hiddenChannels->empty() && hiddenChannels->contains(row.id)) continue;
        channels.push_back(
            std::make_shared<const Channel>(channelFromLocal(std::move(row), useRawLiveName)));
      }
    }
    return out;
  });
}

// Joins two reads that are already under way, so awaiting them one after the other costs no more
// than the slower of the two. The id is taken by value because the coroutine outlives the call
// expression.
QCoro::Task<SourceLoad> loadSource(std::string sourceId,
                                   QCoro::Task<std::vector<LocalCategory>> listing,
                                   QCoro::Task<SourceChannels> grouping) {
  SourceLoad load;
  load.sourceId = std::move(sourceId);
  load.categories = co_await std::move(listing);
  load.grouped = co_await std::move(grouping);
  co_return load;
}

// Reads its inputs through the container and watches nothing, so a caller that wants rebuilds must
// take the watches itself, as catalogueForType does with watchCatalogueInputs.
QCoro::Task<CategoryList> loadCatalogue(state::ProviderContainer& container, std::string type,
                                        CatalogueBuildOptions options,
                                        std::optional<int64_t> kidsAge) {
  auto resolving = resolveActiveSourcesImmediately(container);
  const std::vector<Source> sources = co_await std::move(resolving);
  if (sources.empty()) co_return CategoryList{};
  // The three reads are started before the first is awaited, so they overlap instead of adding up.
  auto hidingCategories = hiddenCategoryIdsOrEmpty(container);
  auto hidingChannels = readHiddenChannelIdsOrEmpty(container);
  auto ordering = categoryOrderOrEmpty(container);
  const std::set<std::string> hiddenCategories = co_await std::move(hidingCategories);
  const IdSetRef hiddenChannels = co_await std::move(hidingChannels);
  const OrderMap order = co_await std::move(ordering);
  const bool hydrate = type == "live" && options.hydrateEpg;

  auto categoryRepo = container.read(localCategoryRepositoryProvider);
  auto browseRepo = container.read(localCatalogueBrowseRepositoryProvider);
  // The groupings, the costly reads, are handed out first: each read goes to
  // the reader with the fewest queued, so that the sources' groupings run
  // side by side and the short listings queue behind them.
  std::vector<QCoro::Task<SourceChannels>> groupings;
  groupings.reserve(sources.size());
  for (const Source& source : sources) {
    groupings.push_back(readSourceChannels(*browseRepo, hiddenCategories, hiddenChannels, kidsAge,
                                           source.id, type, options.useRawLiveName));
  }
  std::vector<QCoro::Task<SourceLoad>> loads;
  loads.reserve(sources.size());
  // The loads keep the order of the sources and are awaited in that order below, so the result
  // doesn't depend on which read finishes first.
  for (size_t i = 0; i < sources.size(); ++i) {
    loads.push_back(loadSource(sources[i].id,
                               categoryRepo->listBySource(sources[i].id, hiddenCategories, type),
                               std::move(groupings[i])));
  }

  // The slice of the flat channel list that belongs to one category. Categories with 3 and 2
  // channels get {0, 3} and {3, 2}. One placement is pushed for each list entry when hydrating, so
  // the same index fits both vectors.
  struct Placement {
    size_t offset = 0;
    size_t count = 0;
  };
  CategoryList list;
  std::vector<Placement> placements;
  std::vector<ChannelRef> flat;
  for (auto& loading : loads) {
    SourceLoad load = co_await std::move(loading);
    for (const LocalCategory& category : load.categories) {
      if (hiddenCategories.contains(category.id)) continue;
      auto rowsIt = load.grouped.channelsByCategory.find(category.id);
      // Categories without a visible channel are dropped, including those whose channels were all
      // hidden.
      if (rowsIt == load.grouped.channelsByCategory.end() || rowsIt->second.empty()) continue;
      std::vector<ChannelRef> channels = std::move(rowsIt->second);
      CategoryWithChannels entry;
      entry.id = category.id;
      entry.name = category.name;
      entry.type = category.type;
      entry.displayOrder = category.displayOrder;
      // The count comes from the database when there is one. The number of visible channels is
      // just the fallback.
      const auto countIt = load.grouped.countsByCategory.find(category.id);
      entry.channelCount = countIt != load.grouped.countsByCategory.end()
                               ? countIt->second
                               : static_cast<int64_t>(channels.size());
      // This must come before the channels are moved into the entry, which leaves the local vector
      // empty. The flat list copies shared pointers, not the channels themselves.
      if (hydrate) {
        placements.push_back({flat.size(), channels.size()});
        flat.insert(flat.end(), channels.begin(), channels.end());
      }
      entry.channels = std::move(channels);
      list.push_back(std::move(entry));
    }
  }

  if (hydrate && !flat.empty()) {
    auto epgRepo = container.read(localEpgRepositoryProvider);
    // The channels of all sources go through one call instead of one per category. Cutting the
    // result back into slices relies on it having the length and order of the input.
    auto hydrating = hydrateLiveEpg(std::move(flat), *epgRepo, container.clock());
    std::vector<ChannelRef> hydrated = co_await std::move(hydrating);
    for (size_t i = 0; i < list.size(); ++i) {
      const Placement& p = placements[i];
      const auto from = hydrated.begin() + static_cast<std::ptrdiff_t>(p.offset);
      list[i].channels.assign(std::make_move_iterator(from),
                              std::make_move_iterator(from + static_cast<std::ptrdiff_t>(p.count)));
    }
  }

  // Without a custom order the list stays grouped by source, in the order of each source's
  // listing. displayOrder is compared across sources just when a custom order exists.
  if (order.empty()) co_return list;
  // Sorting pairs of position and index leaves the list itself untouched, so the comparison can
  // look entries up by index and each entry is moved once, after the sort.
  std::vector<std::pair<std::optional<int64_t>, size_t>> keys;
  keys.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    keys.emplace_back(positionOf(order, list[i].name, list[i].type), i);
  }
  // Placed categories come first by position, then the others by displayOrder and finally by their
  // old index. With A at position 2, C at 0, and unplaced B and D with displayOrder 5 and 1, the
  // result is C, A, D, B. Placed categories with equal positions keep their order because the sort
  // is stable.
  std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
    if (a.first && b.first) return *a.first < *b.first;
    if (a.first || b.first) return a.first.has_value();
    const int64_t da = list[a.second].displayOrder;
    const int64_t db = list[b.second].displayOrder;
    if (da != db) return da < db;
    return a.second < b.second;
  });
  CategoryList sorted;
  sorted.reserve(list.size());
  for (const auto& k : keys) sorted.push_back(std::move(list[k.second]));
  co_return sorted;
}

}  // namespace

// Each input is watched through a key, so a cell is rebuilt when the key changes and not on every
// new state of the provider. The values are not returned: the loaders read them again through the
// container.
void watchCatalogueInputs(state::Ref& ref) {
  ref.watch(sourceSignatureProvider);
  ref.watch(currentProfileProvider.select(profileKey));
  ref.watch(hiddenCategoryLocalIdsProvider.select(hiddenCategoriesKey));
  ref.watch(hiddenChannelIdsProvider.select(hiddenChannelIdsKey));
  ref.watch(categoryOrderByNameProvider.select(orderKey));
}

namespace {

// ---- descriptors

QCoro::Task<CategoryDescriptorList> loadDescriptors(state::ProviderContainer& container,
                                                    std::string type) {
  // Looks at categories alone and never at channels. A category that loadCatalogue drops for
  // having no visible channel therefore still gets a descriptor here.
  auto resolving = resolveActiveSourcesImmediately(container);
  const std::vector<Source> sources = co_await std::move(resolving);
  if (sources.empty()) co_return CategoryDescriptorList{};
  auto hiding = hiddenCategoryIdsOrEmpty(container);
  auto ordering = categoryOrderOrEmpty(container);
  const std::set<std::string> hidden = co_await std::move(hiding);
  const OrderMap order = co_await std::move(ordering);
  auto repo = container.read(localCategoryRepositoryProvider);
  // Each source's read starts at once and is paired with the source id, which the descriptors need
  // when the rows arrive.
  std::vector<std::pair<std::string, QCoro::Task<std::vector<LocalCategory>>>> reads;
  reads.reserve(sources.size());
  for (const Source& source : sources) {
    reads.emplace_back(source.id, repo->listBySource(source.id, hidden, type));
  }
  CategoryDescriptorList list;
  for (auto& [sourceId, reading] : reads) {
    const std::vector<LocalCategory> rows = co_await std::move(reading);
    for (const LocalCategory& row : rows) {
      list.push_back({row.id, sourceId, row.name, row.type, row.displayOrder, {row.id}});
    }
  }
  // Unplaced categories compare as equal and keep their listing order behind the placed ones.
  // displayOrder plays no part here, unlike in the sort of loadCatalogue.
  if (!order.empty()) {
    std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) {
      const auto pa = positionOf(order, a.name, a.type);
      const auto pb = positionOf(order, b.name, b.type);
      if (pa && pb) return *pa < *pb;
      return pa.has_value() && !pb.has_value();
    });
  }
  co_return list;
}

QCoro::Task<CategoryDescriptorList> descriptorsFor(state::Ref& ref, std::string type) {
  ref.watch(sourceSignatureProvider);
  // The id is enough as a key: the descriptor loader doesn't filter by kids age, so a changed age
  // needs no rebuild.
  ref.watch(currentProfileProvider.select(currentProfileIdKey));
  ref.watch(hiddenCategoryLocalIdsProvider.select(hiddenCategoriesKey));
  ref.watch(categoryOrderByNameProvider.select(orderKey));
  std::shared_ptr<CataloguePublicationRegistry> registry =
      ref.watch(cataloguePublicationRegistryProvider);
  // The generation must be read before the load starts. Read afterwards, it would already include
  // a publication that happened during the load, and followPublications would see no difference.
  const int64_t generation = registry ? registry->generation() : 0;
  auto loading = loadDescriptors(ref.container(), type);
  CategoryDescriptorList list = co_await std::move(loading);
  followPublications<CategoryDescriptorList>(
      ref, registry, generation, list,
      [type](state::ProviderContainer& c) { return loadDescriptors(c, type); }, sameDescriptors);
  co_return list;
}

// The type is copied into a string that the cell owns, and descriptorsFor takes it by value again,
// so the running coroutine doesn't refer to the lambda's captures.
state::FutureProvider<CategoryDescriptorList> descriptorCell(const char* type, const char* name) {
  return state::FutureProvider<CategoryDescriptorList>(
      [type = std::string(type)](state::Ref& ref) { return descriptorsFor(ref, type); },
      state::autoDispose().named(name));
}

// ---- previews

struct PreviewLoad {
  // An absent category means that the id was not found. The rows stay in their database form, so
  // that two loads can be compared before they are turned into channels.
  std::optional<LocalCategory> category;
  std::vector<LocalChannel> rows;
};

// Works on a copy and levels the fields that can change without changing what a preview shows.
// updatedAt isn't reset like the others but set to one fixed time, so that it compares equal on
// both sides.
LocalChannel withoutBookkeeping(LocalChannel row) {
  row.updatedAt = DateTime::fromMicrosecondsSinceEpoch(0, true);
  row.tmdbValidatedAt.reset();
  row.tmdbSortHydratedAt.reset();
  row.contentHash.reset();
  return row;
}

// Rows are compared position by position, so the same rows in a different order count as a change.
// A sync that merely touches timestamps or hashes does not.
bool samePreview(const PreviewLoad& a, const PreviewLoad& b) {
  if (a.category != b.category || a.rows.size() != b.rows.size()) return false;
  for (size_t i = 0; i < a.rows.size(); ++i) {
    if (withoutBookkeeping(a.rows[i]) != withoutBookkeeping(b.rows[i])) return false;
  }
  return true;
}

QCoro::Task<PreviewLoad> loadPreview(state::ProviderContainer& container, CategoryPreviewKey key,
                                     std::optional<int64_t> kidsAge) {
  auto categoryRepo = container.read(localCategoryRepositoryProvider);
  auto reading = categoryRepo->getById(key.categoryId);
  PreviewLoad load;
  load.category = co_await std::move(reading);
  if (!load.category) co_return load;
  // A failure to read the hidden ids fails the whole load here, whereas loadCatalogue goes on with
  // an empty set.
  auto hiding = hiddenChannelIds(container);
  const IdSetRef hidden = co_await std::move(hiding);
  auto browseRepo = container.read(localCatalogueBrowseRepositoryProvider);
  // The limit of 15 applies before hidden channels are removed, and the gap isn't refilled: with 3
  // hidden among the 15 rows found, 12 remain.
  auto finding = browseRepo->findByCategory(
      key.categoryId, kidsAge, 15, key.type == "live" ? "source_order" : "added_desc", key.type);
  load.rows = co_await std::move(finding);
  if (!hidden->empty()) {
    std::erase_if(load.rows, [&](const LocalChannel& r) { return hidden->contains(r.id); });
  }
  co_return load;
}

QCoro::Task<std::optional<CategoryWithChannels>> previewFor(state::Ref& ref,
                                                            CategoryPreviewKey key) {
  ref.watch(hiddenChannelIdsProvider.select(hiddenChannelIdsKey));
  ref.watch(currentProfileProvider.select(currentKidsAgeKey));
  std::shared_ptr<CataloguePublicationRegistry> registry =
      ref.watch(cataloguePublicationRegistryProvider);
  const int64_t generation = registry ? registry->generation() : 0;
  // The age is fixed for this build and reused by the publication check. That can't go stale for
  // long, because a changed age rebuilds the cell through the watch above.
  const std::optional<int64_t> kidsAge = currentKidsAge(ref);
  bool useRawLiveName = false;
  // The setting is watched for live previews alone, so switching it doesn't rebuild the previews
  // of other types.
  if (key.type == "live") {
    auto separating = ref.watch(separateLiveChannelsProvider.future());
    useRawLiveName = co_await std::move(separating);
  }
  auto loading = loadPreview(ref.container(), key, kidsAge);
  PreviewLoad load = co_await std::move(loading);
  // Registration comes before the early return below, so a preview that is missing or empty now
  // still follows publications and can appear later.
  followPublications<PreviewLoad>(
      ref, registry, generation, load,
      [key, kidsAge](state::ProviderContainer& c) { return loadPreview(c, key, kidsAge); },
      samePreview);
  if (!load.category || load.rows.empty()) co_return std::nullopt;
  CategoryWithChannels preview;
  preview.id = load.category->id;
  preview.name = load.category->name;
  preview.type = load.category->type;
  preview.displayOrder = load.category->displayOrder;
  for (const LocalChannel& row : load.rows) {
    preview.channels.push_back(
        std::make_shared<const Channel>(channelFromLocal(row, useRawLiveName)));
  }
  // This is the number of channels in the preview, at most 15, and not the size of the category.
  preview.channelCount = static_cast<int64_t>(preview.channels.size());
  co_return preview;
}

// ---- recently added

QCoro::Task<std::vector<LocalChannel>> firstRows(std::shared_ptr<RecentlyAddedStream> stream) {
  // The state shared by the stream callbacks and the waiting coroutine, which together turn the
  // first event of a stream into a single result.
  struct Wait {
    std::optional<std::vector<LocalChannel>> rows;
    std::exception_ptr error;
    std::coroutine_handle<> waiter;
    db::StreamSubscription subscription;
    bool done() const { return rows.has_value() || error; }
    void finish() {
      // The handle is cleared before it is resumed, so it can't be resumed twice. It is still null
      // when the first event arrives during listen; await_ready then finds the result and the
      // coroutine doesn't suspend.
      if (auto h = std::exchange(waiter, nullptr)) h.resume();
    }
  };
  auto wait = std::make_shared<Wait>();
  // The subscription is stored in Wait, so a strong pointer in its own callbacks would form a
  // cycle and keep both alive.
  std::weak_ptr<Wait> weak = wait;
  wait->subscription = stream->listen(
      [weak](const std::vector<LocalChannel>& rows) {
        auto w = weak.lock();
        if (!w || w->done()) return;
        // The rows are stored before finish, which resumes the coroutine inside this callback. The
        // local strong pointer keeps Wait alive even if the coroutine runs to its end in that
        // call.
        w->rows = rows;
        w->finish();
      },
      [weak](const std::exception_ptr& e) {
        auto w = weak.lock();
        if (!w || w->done()) return;
        w->error = e;
        w->finish();
      });
  struct Awaiter {
    Wait* w;
    bool await_ready() const { return w->done(); }
    void await_suspend(std::coroutine_handle<> h) { w->waiter = h; }
    void await_resume() {}
  };
  Awaiter awaiter{wait.get()};  // named: GCC 12 and temporaries in co_await
  co_await awaiter;
  // One event is enough. Later changes of the table don't reach the caller through this
  // subscription.
  wait->subscription.cancel();
  if (wait->error) std::rethrow_exception(wait->error);
  co_return std::move(*wait->rows);
}

QCoro::Task<std::vector<ChannelRef>> recentlyAddedByType(state::Ref& ref, std::string type) {
  state::ProviderContainer& container = ref.container();
  auto resolving = profileSourceIds(container);
  auto hiding = ref.watch(hiddenChannelIdsProvider.future());
  ref.watch(currentProfileProvider.select(profileKey));
  const std::optional<int64_t> kidsAge = currentKidsAge(ref);
  auto browseRepo = ref.watch(localCatalogueBrowseRepositoryProvider);
  const std::vector<std::string> sourceIds = co_await std::move(resolving);
  IdSetRef hidden = co_await std::move(hiding);
  // A null pointer is replaced by an empty set because the filter below dereferences it.
  if (!hidden) hidden = std::make_shared<const std::set<std::string>>();
  // The limit of 60 counts rows of every type, and the type filter comes after it. If the newest
  // 60 rows hold 45 movies and 15 series, the movie cell shows at most 45 titles.
  auto reading = firstRows(browseRepo->watchRecentlyAdded(kidsAge, 60, sourceIds));
  std::vector<LocalChannel> rows = co_await std::move(reading);
  std::erase_if(rows,
                [&](const LocalChannel& r) { return r.type != type || hidden->contains(r.id); });
  std::vector<ChannelRef> channels;
  for (const LocalChannel& row : dedupByTmdb(rows)) {
    channels.push_back(std::make_shared<const Channel>(localToChannel(row)));
  }
  co_return channels;
}

QCoro::Task<std::vector<ChannelRef>> newContentFor(state::Ref& ref) {
  ref.watch(currentProfileProvider.select(currentKidsAgeKey));
  ref.watch(currentProfileProvider.select(currentProfileIdKey));
  state::ProviderContainer& container = ref.container();
  auto resolving = profileSourceIds(container);
  auto hiding = ref.watch(hiddenChannelIdsProvider.future());
  auto browseRepo = ref.watch(localCatalogueBrowseRepositoryProvider);
  // Whatever needs the ref is taken before the first wait. After it the function works on its own
  // locals, so it doesn't touch a cell that was disposed meanwhile.
  const std::optional<int64_t> kidsAge = currentKidsAge(ref);
  const std::vector<std::string> sourceIds = co_await std::move(resolving);
  IdSetRef hidden = co_await std::move(hiding);
  if (!hidden) hidden = std::make_shared<const std::set<std::string>>();
  // The limit counts items of every type: fewer than 30 titles may remain.
  auto reading = firstRows(browseRepo->watchRecentlyAdded(kidsAge, 30, sourceIds, {}, std::nullopt,
                                                          std::chrono::seconds(604800)));
  std::vector<LocalChannel> rows = co_await std::move(reading);
  // Of 30 rows with 12 live channels, 10 movies and 8 series, 18 pass the type test, less the
  // hidden ones. Filtering comes before dedupByTmdb, so a hidden row isn't among those it chooses
  // from.
  std::erase_if(rows, [&](const LocalChannel& r) {
    return (r.type != "movie" && r.type != "series") || hidden->contains(r.id);
  });
  std::vector<ChannelRef> channels;
  for (const LocalChannel& row : dedupByTmdb(rows)) {
    channels.push_back(std::make_shared<const Channel>(localToChannel(row)));
  }
  co_return channels;
}

// The inputs of the recent live channels, watched by the build and read by
// its one subscriber.
struct RecentLiveInputs {
  // The feed moves these tasks out when it awaits them, so one set of inputs serves a single
  // subscription. A new build creates a new set.
  QCoro::Task<bool> separating;
  QCoro::Task<std::set<std::string>> hiddenCategories;
  QCoro::Task<std::vector<std::string>> sourceIds;
  std::shared_ptr<LocalCatalogueBrowseRepository> browse;
  std::optional<int64_t> kidsAge;
};

// The subscriber of the recent live channels: the rows it forwards once its
// inputs are read, until it is cancelled.
struct RecentLiveFeed {
  // Covers the time while the inputs are still loading, when there is no row subscription to
  // cancel yet.
  bool cancelled = false;
  std::shared_ptr<RecentlyAddedStream> stream;
  // Declared after the stream, so it is destroyed before the stream it listens to.
  db::StreamSubscription rows;
};

QCoro::Task<void> openRecentLiveFeed(std::weak_ptr<state::Ref> weak,
                                     std::shared_ptr<RecentLiveInputs> inputs,
                                     std::shared_ptr<RecentLiveFeed> feed,
                                     state::StreamObserver<std::vector<ChannelRef>> observer) {
  // Locks the cell just for the test, so the feed doesn't keep it alive between waits.
  auto stillCurrent = [&] {
    std::shared_ptr<state::Ref> ref = weak.lock();
    return ref && ref->mounted() && !feed->cancelled;
  };
  try {
    const bool separate = co_await std::move(inputs->separating);
    const std::set<std::string> hidden = co_await std::move(inputs->hiddenCategories);
    const std::vector<std::string> sourceIds = co_await std::move(inputs->sourceIds);
    // The cell may have been disposed or the subscriber cancelled during the three waits. Without
    // this check a database stream would be opened for nobody.
    if (!stillCurrent()) co_return;
    feed->stream =
        inputs->browse->watchRecentlyAdded(inputs->kidsAge, 60, sourceIds, hidden, "live");
    // This coroutine ends right after listening, so the callbacks hold their own copies of the
    // observer and the setting. The stream and its subscription live on in the feed, which the
    // cancel function of the subscription owns.
    feed->rows = feed->stream->listen(
        [observer, separate](const std::vector<LocalChannel>& rows) {
          std::vector<ChannelRef> channels;
          channels.reserve(rows.size());
          for (const LocalChannel& row : rows) {
            channels.push_back(std::make_shared<const Channel>(channelFromLocal(row, separate)));
          }
          if (observer.onValue) observer.onValue(channels);
        },
        [observer](const std::exception_ptr& e) {
          if (observer.onError) observer.onError(e);
        });
  } catch (...) {
    // A failed input is reported as a stream error, but just while someone is still there to
    // receive it.
    if (stillCurrent() && observer.onError) observer.onError(std::current_exception());
  }
}

state::ValueStream<std::vector<ChannelRef>> recentLiveChannelsFor(state::Ref& ref) {
  ref.watch(sourceSignatureProvider);
  ref.watch(currentProfileProvider.select(currentProfileIdKey));
  ref.watch(currentProfileProvider.select(currentKidsAgeKey));
  // The watches belong to the build and are taken here at once. The feed starts later and holds
  // the cell weakly, so it merely awaits what was requested here.
  auto inputs = std::make_shared<RecentLiveInputs>(RecentLiveInputs{
      ref.watch(separateLiveChannelsProvider.future()),
      ref.watch(hiddenCategoryLocalIdsProvider.future()), profileSourceIds(ref.container()),
      ref.watch(localCatalogueBrowseRepositoryProvider), currentKidsAge(ref)});
  std::weak_ptr<state::Ref> weak = ref.weak_from_this();
  return state::ValueStream<std::vector<ChannelRef>>(
      [weak, inputs](const state::StreamObserver<std::vector<ChannelRef>>& observer) {
        auto feed = std::make_shared<RecentLiveFeed>();
        detach(openRecentLiveFeed(weak, inputs, feed, observer), "recent-live-channels");
        return state::StreamSubscription([feed] {
          // The flag is set as well as the rows being cancelled: a feed still waiting for its
          // inputs sees the flag and opens no stream.
          feed->cancelled = true;
          feed->rows.cancel();
        });
      });
}

// The options shared by the cells that are dropped when unused and rebuilt with the catalogue
// refresh group.
state::ProviderOptions catalogueCell(const char* name) {
  return state::autoDispose().named(name).refreshedWith(catalogueRefreshGroup);
}

}  // namespace

QCoro::Task<std::vector<std::string>> profileSourceIds(state::ProviderContainer& container) {
  auto resolving = resolveActiveSourcesImmediately(container);
  const std::vector<Source> sources = co_await std::move(resolving);
  std::vector<std::string> ids;
  ids.reserve(sources.size());
  for (const Source& source : sources) ids.push_back(source.id);
  co_return ids;
}

std::string hiddenChannelIdsKey(const state::AsyncValue<IdSetRef>& ids) {
  // There are two ways to have no set: the provider has no value, or its value is a null pointer.
  // Both give the key of an empty set.
  return ids.valueOrNull() && *ids.valueOrNull() ? idSetKey(**ids.valueOrNull()) : "[]";
}
std::optional<std::string> currentProfileIdKey(const state::AsyncValue<Profile>& profile) {
  return profile.valueOrNull() ? std::optional<std::string>(profile.valueOrNull()->id)
                               : std::nullopt;
}
std::optional<int64_t> currentKidsAgeKey(const state::AsyncValue<Profile>& profile) {
  return profileKey(profile).kidsAge;
}

// Never fails and never yields null, so loadCatalogue can pass the result straight on to the
// database thread.
QCoro::Task<IdSetRef> readHiddenChannelIdsOrEmpty(state::ProviderContainer& container) {
  try {
    auto reading = hiddenChannelIds(container);
    co_return co_await std::move(reading);
  } catch (...) {
    co_return std::make_shared<const std::set<std::string>>();
  }
}
QCoro::Task<std::optional<SourcePriorityMap>> sourcePriorityOrNone(
    state::ProviderContainer& container) {
  try {
    auto reading = container.read(sourcePriorityMapProvider.future());
    SourcePriorityMap priority = co_await std::move(reading);
    // An empty map and a failed read both become no value, so callers have a single case to test
    // for the absence of priorities.
    if (priority.empty()) co_return std::nullopt;
    co_return priority;
  } catch (...) {
    co_return std::nullopt;
  }
}
QCoro::Task<OrderMap> categoryOrderOrEmpty(state::ProviderContainer& container) {
  try {
    auto reading = container.read(categoryOrderByNameProvider.future());
    co_return co_await std::move(reading);
  } catch (...) {
    co_return OrderMap{};
  }
}
// Placed categories come first by position, and the others follow in their present order without
// regard to displayOrder. With just "News|live" placed, the live list Sport, News, Film becomes
// News, Sport, Film. An empty order leaves the list untouched.
void sortByCustomOrder(CategoryList& list, const OrderMap& order) {
  if (order.empty()) return;
  std::vector<std::pair<std::optional<int64_t>, size_t>> keys;
  keys.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    keys.emplace_back(positionOf(order, list[i].name, list[i].type), i);
  }
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
    if (a.first && b.first) return *a.first < *b.first;
    return a.first.has_value() && !b.first.has_value();
  });
  CategoryList sorted;
  sorted.reserve(list.size());
  for (const auto& k : keys) sorted.push_back(std::move(list[k.second]));
  list = std::move(sorted);
}

QCoro::Task<CategoryList> catalogueForType(state::Ref& ref, std::string type,
                                           CatalogueBuildOptions options) {
  watchCatalogueInputs(ref);
  state::ProviderContainer& container = ref.container();
  // The user state is synced before the live rows are read, so that the rows can reflect it. It is
  // read and not watched, so a later change of that cell doesn't rebuild this one.
  if (type == "live") {
    try {
      auto syncing = container.read(channelUserStateSyncProvider.future());
      co_await std::move(syncing);
    } catch (...) {
      // The catalogue is read as the rows stand.
    }
    // The cell may have been dropped during the sync. The code below uses the ref again, so the
    // build ends here with an empty list.
    if (!ref.mounted()) co_return CategoryList{};
  }
  const std::optional<int64_t> kidsAge = currentKidsAge(ref);
  auto loading = loadCatalogue(container, type, options, kidsAge);
  co_return co_await std::move(loading);
}

// Descriptors are compared in sequence, so a changed order alone already leads to a rebuild.
bool sameDescriptors(const CategoryDescriptorList& a, const CategoryDescriptorList& b) {
  return a == b;
}

// Yields an empty list without reading anything. Unlike the cells below it isn't marked for
// automatic disposal.
const state::FutureProvider<CategoryList> catalogueProvider(
    [](state::Ref&) -> QCoro::Task<CategoryList> { co_return CategoryList{}; },
    state::ProviderOptions{}.named("catalogueProvider").refreshedWith(catalogueRefreshGroup));

const state::FutureProvider<CategoryList> moviesCatalogueProvider(
    [](state::Ref& ref) { return catalogueForType(ref, "movie"); },
    catalogueCell("moviesCatalogueProvider"));

const state::FutureProvider<CategoryList> seriesCatalogueProvider(
    [](state::Ref& ref) { return catalogueForType(ref, "series"); },
    catalogueCell("seriesCatalogueProvider"));

QCoro::Task<LiveCategoryListRef> LiveCatalogueNotifier::build(state::Ref& ref) {
  state::ProviderContainer& container = ref.container();
  // A guide refresh matters just when the setting is known and off, which is when the list below
  // is built with guide data. While the setting is loading the answer is no.
  listenForEpgRefresh(ref, [&container] {
    const state::AsyncValue<bool> merging = container.read(liveAutoMergeProvider);
    return !merging.isLoading() && merging.valueOrNull() == false;
  });
  // Every watch is taken before the first wait, so that a rebuild keeps the
  // cells it reads alive instead of disposing and recreating them.
  watchCatalogueInputs(ref);
  auto separating = ref.watch(separateLiveChannelsProvider.future());
  auto merging = ref.watch(liveAutoMergeProvider.future());
  auto addingAddons = ref.watch(stremioLiveCatalogueProvider.future());
  const bool separate = co_await std::move(separating);
  const bool autoMerge = co_await std::move(merging);
  // Guide data is added here just when channels are not merged automatically.
  auto building =
      catalogueForType(ref, "live", {.hydrateEpg = !autoMerge, .useRawLiveName = separate});
  auto list = std::make_shared<CategoryList>(co_await std::move(building));
  CategoryList addonCategories = co_await std::move(addingAddons);
  // The add-on categories go behind the local ones after those have been sorted, so the custom
  // category order doesn't move them.
  for (auto& category : addonCategories) list->push_back(std::move(category));
  co_return list;
}

const state::AsyncNotifierProvider<LiveCatalogueNotifier> liveCatalogueProvider(
    state::autoDispose()
        .named("liveCatalogueProvider")
        .refreshedWith(catalogueRefreshGroup)
        .refreshedWith(liveChannelRowsRefreshGroup));

// The descriptor cells belong to no refresh group. They change through their watches and the
// publication check.
const state::FutureProvider<CategoryDescriptorList> moviesCategoryDescriptorsProvider =
    descriptorCell("movie", "moviesCategoryDescriptorsProvider");
const state::FutureProvider<CategoryDescriptorList> seriesCategoryDescriptorsProvider =
    descriptorCell("series", "seriesCategoryDescriptorsProvider");
const state::FutureProvider<CategoryDescriptorList> liveCategoryDescriptorsProvider =
    descriptorCell("live", "liveCategoryDescriptorsProvider");

// Each key gets a cell of its own, with its own watches and its own registration for publications.
const state::Family<state::FutureProvider<std::optional<CategoryWithChannels>>, CategoryPreviewKey>
    categoryPreviewProvider =
        state::FutureProvider<std::optional<CategoryWithChannels>>::family<CategoryPreviewKey>(
            [](state::Ref& ref, CategoryPreviewKey key) { return previewFor(ref, std::move(key)); },
            state::autoDispose().named("categoryPreviewProvider"));

// These cells take the first rows of the database stream and stop listening, so new rows show up
// after a rebuild by a watch or the refresh group.
const state::FutureProvider<std::vector<ChannelRef>> recentlyAddedMoviesProvider(
    [](state::Ref& ref) { return recentlyAddedByType(ref, "movie"); },
    catalogueCell("recentlyAddedMoviesProvider"));
const state::FutureProvider<std::vector<ChannelRef>> recentlyAddedSeriesProvider(
    [](state::Ref& ref) { return recentlyAddedByType(ref, "series"); },
    catalogueCell("recentlyAddedSeriesProvider"));

const state::FutureProvider<std::vector<ChannelRef>> newContentProvider(
    [](state::Ref& ref) { return newContentFor(ref); }, catalogueCell("newContentProvider"));
// Unlike the movie and series cells this one stays subscribed and passes on each new set of rows
// without a rebuild. The second refresh group rebuilds it together with the live catalogue.
const state::StreamProvider<std::vector<ChannelRef>> recentlyAddedLiveChannelsProvider(
    [](state::Ref& ref) { return recentLiveChannelsFor(ref); },
    catalogueCell("recentlyAddedLiveChannelsProvider").refreshedWith(liveChannelRowsRefreshGroup));

}  // namespace ombrix
