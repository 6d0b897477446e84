/*
 * Builds the category lists of two management views from one shared listing. Both filter it by
 * type, group it through groupsOf and name the groups through managementGroupName. They differ in
 * what follows: the live list drops fully hidden entries and applies the custom order, while the
 * per-type list does neither. Both lists register their watches before the first wait and leave
 * ref alone afterwards.
 */
#include "providers/category_management_cells.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "core/live/live_category_merge.h"
#include "providers/category_order_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/live_settings_cells.h"

namespace ombrix {

namespace {

std::vector<CategorySummary> ofTypes(const std::vector<CategorySummary>& all,
                                     const std::set<std::string>& types) {
  std::vector<CategorySummary> out;
  std::copy_if(all.begin(), all.end(), std::back_inserter(out),
               [&](const CategorySummary& c) { return types.contains(c.type); });
  return out;
}

// Needs at least one member, because front() on an empty vector is undefined. Both branches of
// groupsOf keep this rule: no group is created without a member being put in it.
ManagementCategory managementEntry(const std::vector<CategorySummary>& members) {
  ManagementCategory entry;
  const CategorySummary& first = members.front();
  entry.id = first.id;
  entry.sourceId = first.sourceId;
  entry.name = managementGroupName(members);
  entry.type = first.type;
  for (const CategorySummary& m : members) {
    entry.categoryIds.push_back(m.id);
    // The linear search keeps first-seen order without repeats: members from sources A, B, A give
    // A, B.
    if (std::find(entry.sourceIds.begin(), entry.sourceIds.end(), m.sourceId) ==
        entry.sourceIds.end()) {
      entry.sourceIds.push_back(m.sourceId);
    }
  }
  return entry;
}

std::vector<std::vector<CategorySummary>> groupsOf(const std::vector<CategorySummary>& categories,
                                                   bool merge) {
  // With fewer than two categories there is nothing to merge, and the loop below gives the same
  // result without computing a key.
  if (merge && categories.size() >= 2) return groupCategoriesByMergeKey(categories);
  std::vector<std::vector<CategorySummary>> singles;
  singles.reserve(categories.size());
  for (const CategorySummary& c : categories) singles.push_back({c});
  return singles;
}

QCoro::Task<bool> autoMerge(state::Ref& ref) {
  auto reading = ref.watch(liveAutoMergeProvider.future());
  co_return co_await std::move(reading);
}

QCoro::Task<std::vector<ManagementCategory>> managementLiveCategories(state::Ref& ref) {
  auto listing = ref.watch(allCategoriesProvider.future());
  // QCoro tasks start eagerly, so this call already runs the watch inside autoMerge. All four
  // loads are thus under way before the first co_await, and they overlap instead of queueing.
  auto merging = autoMerge(ref);
  auto hiding = ref.watch(hiddenCategoryLocalIdsProvider.future());
  auto ordering = ref.watch(categoryOrderByNameProvider.future());
  const std::vector<CategorySummary> all = co_await std::move(listing);
  const bool merge = co_await std::move(merging);
  const std::set<std::string> hidden = co_await std::move(hiding);
  const std::map<std::string, int64_t> order = co_await std::move(ordering);

  std::vector<ManagementCategory> entries;
  for (const auto& group : groupsOf(ofTypes(all, {"live", "m3u_group"}), merge)) {
    entries.push_back(managementEntry(group));
  }
  if (!hidden.empty()) {
    std::erase_if(entries, [&](const ManagementCategory& e) {
      // A merged entry goes only when every member is hidden. With ids 1 and 2 and only 1 hidden
      // it stays, and its categoryIds still list both.
      return std::all_of(e.categoryIds.begin(), e.categoryIds.end(),
                         [&](const std::string& id) { return hidden.contains(id); });
    });
  }
  if (!order.empty()) {
    auto orderOf = [&](const ManagementCategory& e) -> std::optional<int64_t> {
      // Looks up the display name, so a merged entry is found under its merged name and its first
      // member's type, not under the raw names of its members.
      const auto it = order.find(e.name + "|" + e.type);
      if (it == order.end()) return std::nullopt;
      return it->second;
    };
    std::vector<std::pair<std::optional<int64_t>, size_t>> keys;
    for (size_t i = 0; i < entries.size(); ++i) keys.emplace_back(orderOf(entries[i]), i);
    std::vector<size_t> positions(entries.size());
    for (size_t i = 0; i < positions.size(); ++i) positions[i] = i;
    // Sorts indices, not entries, since the last rule compares original positions. Keys none, 5,
    // 2, none at positions 0 to 3 give the order 2, 1, 0, 3. Equal values compare as neither less,
    // and the stable sort leaves them in their former order.
    std::stable_sort(positions.begin(), positions.end(), [&](size_t a, size_t b) {
      const auto& ka = keys[a].first;
      const auto& kb = keys[b].first;
      if (ka && kb) return *ka < *kb;
      if (ka || kb) return ka.has_value();
      return a < b;
    });
    std::vector<ManagementCategory> sorted;
    sorted.reserve(entries.size());
    // Moving out is fine here because positions is a permutation: no entry is taken twice.
    for (size_t i : positions) sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
  }
  co_return entries;
}

QCoro::Task<std::vector<ManageableCategory>> manageableCategories(state::Ref& ref,
                                                                  std::string type) {
  auto listing = ref.watch(allCategoriesProvider.future());
  std::optional<QCoro::Task<bool>> merging;
  // Other types never watch the merge setting, so changing it does not rebuild their lists, and
  // they stay one entry per category.
  if (type == "live") merging.emplace(autoMerge(ref));
  const std::vector<CategorySummary> all = co_await std::move(listing);
  bool merge = false;
  if (merging) merge = co_await std::move(*merging);
  std::set<std::string> types{type};
  if (type == "movie" || type == "live") types.insert("m3u_group");
  std::vector<ManageableCategory> entries;
  for (auto& group : groupsOf(ofTypes(all, types), merge)) {
    ManageableCategory entry;
    entry.id = group.front().id;
    entry.name = managementGroupName(group);
    entry.type = group.front().type;
    // Comes last, since the move empties the group that the id, name and type are read from.
    entry.members = std::move(group);
    entries.push_back(std::move(entry));
  }
  co_return entries;
}

}  // namespace

std::vector<std::vector<CategorySummary>> groupCategoriesByMergeKey(
    const std::vector<CategorySummary>& categories) {
  std::vector<std::vector<CategorySummary>> groups;
  std::unordered_map<std::string, size_t> byKey;
  for (const CategorySummary& c : categories) {
    std::string key = liveCategoryMergeKey(c.name);
    // Without a key of their own, all keyless categories would share the empty string and fall
    // into one group. Ids 7 and 9 become "__singleton_7" and "__singleton_9" and stay apart.
    if (key.empty()) key = "__singleton_" + c.id;
    // For a new key this stores the index the next group will get; for a known key emplace changes
    // nothing and returns the old index. Keys a, b, a give indices 0, 1, 0, so the groups hold the
    // first and third category, then the second. An index stays valid when the vector grows, where
    // a reference would not.
    const auto [it, added] = byKey.emplace(std::move(key), groups.size());
    if (added) groups.emplace_back();
    groups[it->second].push_back(c);
  }
  return groups;
}

std::string managementGroupName(const std::vector<CategorySummary>& members) {
  if (members.empty()) return {};
  if (members.size() == 1) return members.front().name;
  std::vector<std::string> names;
  names.reserve(members.size());
  for (const CategorySummary& m : members) names.push_back(m.name);
  return mergedLiveCategoryName(names);
}

const state::FutureProvider<std::vector<ManagementCategory>> managementLiveCategoriesProvider(
    [](state::Ref& ref) { return managementLiveCategories(ref); },
    state::ProviderOptions{}.named("managementLiveCategoriesProvider"));

const state::Family<state::FutureProvider<std::vector<ManageableCategory>>, std::string>
    manageableCategoriesProvider =
        state::FutureProvider<std::vector<ManageableCategory>>::family<std::string>(
            [](state::Ref& ref, std::string type) {
              return manageableCategories(ref, std::move(type));
            },
            state::ProviderOptions{}.named("manageableCategoriesProvider"));

}  // namespace ombrix
