/*
 * Builds three views of the live categories in which categories with the same merge key are
 * joined: a bare list, a catalogue with a few channels per category, and one category's channels
 * page by page. Grouping works on list indices, so members are looked up in the source list until
 * a group becomes one category. The catalogue pools its channels for a single guide read, cuts the
 * result back into categories and sorts last. The page cell takes the total on page 1 and keeps it
 * for later pages. Dependencies are watched before a build first waits, so a change during the
 * wait still counts.
 */
#include "providers/live_category_merge_cells.h"

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

#include <QString>
#include <QStringList>

#include "core/epg/live_epg_hydrator.h"
#include "core/live/live_category_channels.h"
#include "core/live/live_category_merge.h"
#include "data/local/repositories/local_epg_repository.h"
#include "data/local/repositories/local_live_channel_repository.h"
#include "providers/catalogue_cells.h"
#include "providers/channel_user_state_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"
#include "providers/stremio_live_cells.h"

namespace ombrix {

namespace {

// Categories of a list grouped by merge key, in the order keys are first
// met; with `keepUnkeyedInPlace` a category without a key is a group of its
// own where it stands, otherwise it goes to `unkeyed`.
struct MergeGroups {
  // Indices into the grouped list, ascending within a group; they go stale if that list is
  // reordered.
  std::vector<std::vector<size_t>> groups;
  std::vector<size_t> unkeyed;
};

// For the keys "news", none, "news", keeping in place gives the groups {0, 2} and {1}; otherwise
// the only group is {0, 2} and `unkeyed` holds 1.
MergeGroups groupByMergeKey(const CategoryList& list, bool keepUnkeyedInPlace) {
  MergeGroups out;
  std::unordered_map<std::string, size_t> byKey;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string key = liveCategoryMergeKey(list[i].name);
    if (key.empty()) {
      if (keepUnkeyedInPlace) {
        out.groups.push_back({i});
      } else {
        out.unkeyed.push_back(i);
      }
      continue;
    }
    // The index is taken before the group is appended, so a new key points at the group the next
    // line adds. It counts groups and not keys, because unkeyed categories kept in place take up
    // slots too.
    const auto [it, added] = byKey.try_emplace(key, out.groups.size());
    if (added) out.groups.emplace_back();
    out.groups[it->second].push_back(i);
  }
  return out;
}

// The merged category of two or more members, without channels.
CategoryWithChannels mergedCategoryOf(const CategoryList& list,
                                      const std::vector<size_t>& members) {
  CategoryWithChannels merged;
  std::vector<std::string> names;
  std::vector<std::string> ids;
  names.reserve(members.size());
  ids.reserve(members.size());
  // Starts from a real member and not from 0, which would win over positive orders: members at 7,
  // 3 and 9 give 3.
  merged.displayOrder = list[members.front()].displayOrder;
  for (const size_t i : members) {
    names.push_back(list[i].name);
    ids.push_back(list[i].id);
    merged.displayOrder = std::min(merged.displayOrder, list[i].displayOrder);
  }
  // The members share one key, so the first name is enough. The id depends on the key alone and
  // stays the same when a source adds or drops a member.
  merged.id = "merged:" + liveCategoryMergeKey(list[members.front()].name);
  merged.name = mergedLiveCategoryName(names);
  merged.type = "live";
  merged.mergedCategoryIds = std::move(ids);
  return merged;
}

void sortByDisplayOrder(CategoryList& list) {
  // Stable: equal display orders keep their place from one build to the next.
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return a.displayOrder < b.displayOrder; });
}

// Moves each channel into its own shared immutable object, so later lists copy pointers and not
// channels.
std::vector<ChannelRef> sharedChannels(std::vector<Channel> channels) {
  std::vector<ChannelRef> out;
  out.reserve(channels.size());
  for (Channel& channel : channels)
    out.push_back(std::make_shared<const Channel>(std::move(channel)));
  return out;
}

QCoro::Task<CategoryList> liveDirectCategoriesFor(state::Ref& ref) {
  // Add-ons are taken as they stand and not awaited: without a value they count as no categories,
  // and the watch rebuilds the list when they arrive. The descriptors and the setting are awaited.
  const state::AsyncValue<CategoryList> addons = ref.watch(stremioLiveCatalogueProvider);
  CategoryList addonCategories = addons.valueOrNull().value_or(CategoryList{});
  auto describing = ref.watch(liveCategoryDescriptorsProvider.future());
  auto merging = ref.watch(liveAutoMergeProvider.future());
  const CategoryDescriptorList descriptors = co_await std::move(describing);
  CategoryList list;
  list.reserve(descriptors.size() + addonCategories.size());
  for (const CatalogueCategoryDescriptor& d : descriptors) {
    CategoryWithChannels category;
    category.id = d.id;
    category.name = d.name;
    category.type = d.type;
    category.displayOrder = d.displayOrder;
    list.push_back(std::move(category));
  }
  const bool merge = co_await std::move(merging);
  if (merge && !list.empty()) {
    const MergeGroups grouped = groupByMergeKey(list, true);
    CategoryList merged;
    merged.reserve(grouped.groups.size() + addonCategories.size());
    for (const std::vector<size_t>& group : grouped.groups) {
      // Each index belongs to exactly one group, so moving a lone category out leaves the members
      // of the other groups intact.
      merged.push_back(group.size() == 1 ? std::move(list[group.front()])
                                         : mergedCategoryOf(list, group));
    }
    // The display order is the base the custom order is then applied to. With merging off neither
    // sort runs and the descriptors keep their own order.
    sortByDisplayOrder(merged);
    auto ordering = categoryOrderOrEmpty(ref.container());
    sortByCustomOrder(merged, co_await std::move(ordering));
    list = std::move(merged);
  }
  // Added after grouping and sorting, so neither can merge or move an add-on category.
  for (CategoryWithChannels& category : addonCategories) list.push_back(std::move(category));
  co_return list;
}

}  // namespace

const state::FutureProvider<CategoryList> liveDirectCategoriesProvider(
    [](state::Ref& ref) { return liveDirectCategoriesFor(ref); },
    state::autoDispose()
        .named("liveDirectCategoriesProvider")
        .refreshedWith(catalogueRefreshGroup));

QCoro::Task<LiveCategoryListRef> MergedLiveCatalogueNotifier::build(state::Ref& ref) {
  state::ProviderContainer& container = ref.container();
  // The setting is read when the predicate is called, not when the build runs, so a guide refresh
  // follows the current choice; a setting still loading counts as off.
  listenForEpgRefresh(ref, [&container] {
    const state::AsyncValue<bool> merging = container.read(liveAutoMergeProvider);
    return !merging.isLoading() && merging.valueOrNull() == true;
  });
  const state::AsyncValue<bool> merging = ref.watch(liveAutoMergeProvider);
  // With merging off and the live list ready, the build finishes without waiting. If either is
  // still loading, `_buildCatalogue` awaits both and returns the same list in the end.
  if (!merging.isLoading() && merging.valueOrNull() == false) {
    const state::AsyncValue<LiveCategoryListRef> live = ref.watch(liveCatalogueProvider);
    if (!live.isLoading() && live.valueOrNull()) co_return *live.valueOrNull();
  }
  auto building = _buildCatalogue(ref);
  co_return co_await std::move(building);
}

QCoro::Task<LiveCategoryListRef> MergedLiveCatalogueNotifier::_buildCatalogue(state::Ref& ref) {
  auto merging = ref.watch(liveAutoMergeProvider.future());
  auto loading = ref.watch(liveCatalogueProvider.future());
  auto separating = ref.watch(separateLiveChannelsProvider.future());
  // Watched for the rebuild alone; the ids themselves are read further down by
  // `readHiddenChannelIdsOrEmpty`.
  ref.watch(hiddenChannelIdsProvider.select(hiddenChannelIdsKey));
  state::ProviderContainer& container = ref.container();
  const bool merge = co_await std::move(merging);
  const LiveCategoryListRef catalogue = co_await std::move(loading);
  const bool separate = co_await std::move(separating);
  if (!merge || !catalogue || catalogue->empty()) co_return catalogue;
  // Held as shared pointers in this frame, so the database and the guide repository outlive the
  // waits below, where they are used by reference.
  std::shared_ptr<AppDatabase> db = container.read(appDatabaseProvider);
  std::shared_ptr<LocalEpgRepository> epg = container.read(localEpgRepositoryProvider);
  auto hiding = readHiddenChannelIdsOrEmpty(container);
  auto prioritising = sourcePriorityOrNone(container);
  const IdSetRef hidden = co_await std::move(hiding);
  const std::optional<SourcePriority> priority = co_await std::move(prioritising);
  // A build superseded while it waited (the live list and this cell are
  // often refreshed together) leaves the reads to the one that replaced it.
  if (!ref.mounted()) co_return catalogue;

  const CategoryList& list = *catalogue;
  // Unkeyed categories are set apart and placed after the groups, so at equal display orders they
  // sort behind the keyed ones.
  const MergeGroups grouped = groupByMergeKey(list, false);
  // The channel groups of every merged category, read side by side.
  LocalLiveChannelRepository live(*db);
  // One slot per group, at the same index. Slots of single-member groups stay empty, because those
  // reuse the channels the catalogue already carries.
  std::vector<std::optional<QCoro::Task<LiveCategoryChannels>>> reads(grouped.groups.size());
  for (size_t g = 0; g < grouped.groups.size(); ++g) {
    if (grouped.groups[g].size() < 2) continue;
    std::vector<std::string> ids;
    for (const size_t i : grouped.groups[g]) ids.push_back(list[i].id);
    reads[g].emplace(
        readLiveCategoryChannels(live, std::move(ids), *hidden, 15, separate, priority, 0));
  }

  // The slice of `flat` that belongs to one category. Categories with 15, 4 and 0 channels get the
  // offsets 0, 15 and 19.
  struct Placement {
    size_t offset = 0;
    size_t count = 0;
  };
  CategoryList out;
  out.reserve(grouped.groups.size() + grouped.unkeyed.size());
  std::vector<Placement> placements;
  std::vector<ChannelRef> flat;
  // Appends to `out` and `placements` together, so index i means the same category in both.
  // Nothing may reorder `out` until the slices are handed back.
  auto place = [&](CategoryWithChannels category, const std::vector<ChannelRef>& channels) {
    placements.push_back({flat.size(), channels.size()});
    flat.insert(flat.end(), channels.begin(), channels.end());
    category.channels.clear();
    out.push_back(std::move(category));
  };
  for (size_t g = 0; g < grouped.groups.size(); ++g) {
    const std::vector<size_t>& group = grouped.groups[g];
    if (group.size() == 1) {
      // A copy, since the source list is shared and immutable; its channels are shared pointers,
      // so the channels themselves are not duplicated.
      CategoryWithChannels single = list[group.front()];
      single.mergedCategoryIds.reset();
      place(single, list[group.front()].channels);
      continue;
    }
    // Filled for this group, as it has at least two members. Awaiting in group order keeps the
    // result independent of which read finishes first.
    LiveCategoryChannels rows = co_await std::move(*reads[g]);
    CategoryWithChannels merged = mergedCategoryOf(list, group);
    merged.channelCount = rows.totalGroups;
    place(std::move(merged), sharedChannels(std::move(rows.channels)));
  }
  for (const size_t i : grouped.unkeyed) {
    CategoryWithChannels single = list[i];
    single.mergedCategoryIds.reset();
    place(single, list[i].channels);
  }

  std::vector<ChannelRef> hydrated;
  // With no channels the guide read is skipped; each count is then 0 and the slices below are
  // empty ranges.
  if (!flat.empty()) {
    auto hydrating = hydrateLiveEpg(std::move(flat), *epg, container.clock());
    hydrated = co_await std::move(hydrating);
  }
  for (size_t i = 0; i < out.size(); ++i) {
    // Relies on `hydrateLiveEpg` giving one entry per channel in the order given; a dropped or
    // moved entry would shift channels into the wrong category.
    const auto from = hydrated.begin() + static_cast<std::ptrdiff_t>(placements[i].offset);
    out[i].channels.assign(from, from + static_cast<std::ptrdiff_t>(placements[i].count));
  }
  // Sorting has to wait until here, because it breaks the match between `out` and `placements`.
  sortByDisplayOrder(out);
  auto ordering = categoryOrderOrEmpty(container);
  sortByCustomOrder(out, co_await std::move(ordering));
  co_return std::make_shared<const CategoryList>(std::move(out));
}

const state::AsyncNotifierProvider<MergedLiveCatalogueNotifier> mergedLiveCatalogueProvider(
    state::autoDispose()
        .named("mergedLiveCatalogueProvider")
        .refreshedWith(catalogueRefreshGroup)
        .refreshedWith(liveChannelRowsRefreshGroup));

QCoro::Task<CategoryPage> MergedLiveCategoryPageNotifier::build(state::Ref& ref) {
  beginBuild();
  auto separating = ref.watch(separateLiveChannelsProvider.future());
  refreshOnGuideRevisions(ref);
  ref.watch(currentProfileProvider.select(currentProfileIdKey));
  ref.watch(hiddenChannelIdsProvider.select(hiddenChannelIdsKey));
  // The value is dropped: this wait settles the setting first, and `_fetch` reads it again for
  // whichever page it loads.
  co_await std::move(separating);
  try {
    // Read and not watched, so a later change of the sync cell does not by itself throw the loaded
    // pages away.
    auto syncing = ref.read(channelUserStateSyncProvider.future());
    co_await std::move(syncing);
  } catch (...) {
    // The page is read as the rows stand.
  }
  auto fetching = _fetch(1);
  co_return co_await std::move(fetching);
}

// Empty parts are skipped, so "a,,b" gives a and b, and an empty key gives no ids. An id
// containing a comma would be split in two.
std::vector<std::string> MergedLiveCategoryPageNotifier::_categoryIds() const {
  std::vector<std::string> ids;
  for (const QString& part :
       QString::fromStdString(key_).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    ids.push_back(part.toStdString());
  }
  return ids;
}

QCoro::Task<CategoryPage> MergedLiveCategoryPageNotifier::_fetch(int64_t page) {
  // Taken before the first wait. Each later stretch that touches `key_` or `total_` calls
  // `stopIfGone` first, so a fetch that outlived its build cannot change them.
  const Lifetime alive = lifetime();
  state::ProviderContainer& container = ref().container();
  std::shared_ptr<AppDatabase> db = container.read(appDatabaseProvider);
  std::shared_ptr<LocalEpgRepository> epg = container.read(localEpgRepositoryProvider);
  auto separating = container.read(separateLiveChannelsProvider.future());
  auto hiding = readHiddenChannelIdsOrEmpty(container);
  auto prioritising = sourcePriorityOrNone(container);
  const bool separate = co_await std::move(separating);
  const IdSetRef hidden = co_await std::move(hiding);
  std::optional<SourcePriority> priority = co_await std::move(prioritising);
  stopIfGone(alive);
  const std::vector<std::string> ids = _categoryIds();
  // Pages count from 1: page 1 starts at offset 0 and page 3 at twice `kPageSize`.
  const int64_t offset = (page - 1) * kPageSize;
  LocalLiveChannelRepository live(*db);
  auto reading = readLiveCategoryChannels(live, ids, *hidden, kPageSize, separate,
                                          std::move(priority), offset);
  LiveCategoryChannels rows = co_await std::move(reading);
  stopIfGone(alive);
  // Later pages reuse this total, so page 1 has to be fetched before them.
  if (page == 1) {
    total_ = rows.totalGroups;
    if (ids.size() == 1) {
      // The read of a single category reports no total.
      auto counting = live.countLiveCategoryGroups(ids.front(), !separate);
      const int64_t total = co_await std::move(counting);
      stopIfGone(alive);
      total_ = total;
    }
  }
  auto hydrating =
      hydrateLiveEpg(sharedChannels(std::move(rows.channels)), *epg, container.clock());
  CategoryPage out;
  out.channels = co_await std::move(hydrating);
  stopIfGone(alive);
  out.totalCount = total_;
  out.page = page;
  // Counts groups read and not channels returned, since hidden channels are missing from the rows.
  // At offset 50 with 50 groups read of 120, 100 < 120 means more, even if all 50 were hidden.
  out.hasMore = offset + rows.groupsRead < total_;
  out.sortId = "source_order";
  co_return out;
}

// Each key has a notifier of its own, and with it its own total.
const state::Family<state::AsyncNotifierProvider<MergedLiveCategoryPageNotifier>, std::string>
    mergedLiveCategoryPageProvider =
        state::AsyncNotifierProvider<MergedLiveCategoryPageNotifier>::family<std::string>(
            state::autoDispose()
                .named("mergedLiveCategoryPageProvider")
                .refreshedWith(catalogueRefreshGroup)
                .refreshedWith(liveChannelRowsRefreshGroup));

}  // namespace ombrix
