/*
 * Decides which channel rows can appear on the live home and through which category each one is
 * reached. The usable categories are built first, keyed by descriptor id and numbered in
 * descriptor order. Row placement then looks up each row's categories in that map and uses the
 * numbers to choose between them. A row must pass the row filter and keep at least one usable
 * category before it can become a candidate or a recent entry.
 */
#include "core/live/live_discovery_candidates.h"

#include <algorithm>

#include "data/local/channel_from_local.h"
#include "models/catalogue_content_type.h"
#include "models/rules/kids_filter.h"

namespace ombrix {

namespace {

// Sorting makes the result independent of member order: {"b", "a"} and {"a", "b"} both give "a,b".
std::string joinedSorted(std::vector<std::string> ids) {
  std::sort(ids.begin(), ids.end());
  std::string out;
  for (const std::string& id : ids) {
    if (!out.empty()) out += ',';
    out += id;
  }
  return out;
}

bool rowPasses(const LocalChannel& row, const LiveDiscoveryRowInputs& in,
               const std::vector<LocalCategory>& categories) {
  if (row.type != "live" || row.isHidden || isLiveDiscoveryChannelDivider(row.rawName) ||
      isAdultLiveDiscoveryLabel(row.rawName) || isAdultLiveDiscoveryLabel(row.userRename)) {
    return false;
  }
  // A missing age counts as 0 here, so 17 goes on to the kids filter while 18 is dropped in any
  // profile.
  if (row.tmdbCertificationAge.value_or(0) >= 18) return false;
  if (!passesKidsFilter(row.tmdbCertificationAge, row.tmdbGenres, row.tmdbIsKidsSafe,
                        in.kidsProfile ? in.kidsAge : std::nullopt,
                        catalogueContentTypeFromName(row.type))) {
    return false;
  }
  // One hidden or adult-named category rejects the row, even if its other categories are visible.
  return std::none_of(categories.begin(), categories.end(), [&in](const LocalCategory& c) {
    return in.hidden->count(c.id) != 0 || isAdultLiveDiscoveryLabel(c.name);
  });
}

}  // namespace

std::unordered_map<std::string, LiveDiscoveryUsableCategory> liveDiscoveryUsableCategories(
    const std::vector<CatalogueCategoryDescriptor>& descriptors,
    const std::vector<CategoryWithChannels>& merged, const std::set<std::string>& hidden) {
  // Maps each member id to its merged category by pointer into `merged`, so that vector must not
  // change while this map is in use. An id found in two categories keeps the later one.
  std::unordered_map<std::string, const CategoryWithChannels*> mergedOf;
  for (const CategoryWithChannels& category : merged) {
    if (category.mergedCategoryIds) {
      for (const std::string& id : *category.mergedCategoryIds) mergedOf[id] = &category;
    } else {
      mergedOf[category.id] = &category;
    }
  }
  std::unordered_map<std::string, LiveDiscoveryUsableCategory> usable;
  for (const CatalogueCategoryDescriptor& d : descriptors) {
    const auto it = mergedOf.find(d.id);
    if (it == mergedOf.end() || hidden.count(d.id) != 0 || isAdultLiveDiscoveryLabel(d.name)) {
      continue;
    }
    const CategoryWithChannels& category = *it->second;
    LiveDiscoveryUsableCategory u;
    // Read before the insert, so skipped descriptors leave no gap: if the second of three is
    // skipped, the others get 0 and 1.
    u.index = usable.size();
    u.name = d.name;
    u.sourceId = d.sourceId;
    u.topic = liveDiscoveryTopicForLabel(d.name);
    u.categoryId = category.id;
    u.playbackCategoryId =
        joinedSorted(category.mergedCategoryIds ? *category.mergedCategoryIds
                                                : std::vector<std::string>{category.id});
    usable.emplace(d.id, std::move(u));
  }
  return usable;
}

// `usable` and `hidden` must be set before the call, while `hints` and `recentPairs` may be null.
LiveDiscoveryRowPlacement placeLiveDiscoveryRows(const LiveDiscoveryRowInputs& in) {
  LiveDiscoveryRowPlacement out;
  static const std::vector<LocalCategory> kNoCategories;
  std::unordered_set<std::string> tableIds;
  for (const LocalChannel& row : in.table) tableIds.insert(row.id);
  auto place = [&](const LocalChannel& row, bool inTable) {
    const auto found = in.memberships.find(row.id);
    const std::vector<LocalCategory>& categories =
        found == in.memberships.end() ? kNoCategories : found->second;
    if (!rowPasses(row, in, categories)) return;
    std::vector<const LiveDiscoveryUsableCategory*> memberships;
    for (const LocalCategory& category : categories) {
      if (category.sourceId != row.sourceId) continue;
      const auto it = in.usable->find(category.id);
      if (it != in.usable->end()) memberships.push_back(&it->second);
    }
    if (memberships.empty()) return;
    // Restores descriptor order, on which the choice of category and of station below depends.
    std::sort(memberships.begin(), memberships.end(),
              [](const auto* a, const auto* b) { return a->index < b->index; });
    std::set<LiveDiscoveryTopic> topics;
    for (const auto* m : memberships) {
      if (m->topic) topics.insert(*m->topic);
    }
    std::optional<LiveDiscoveryTopic> topic;
    // Categories without a topic do not count: topics {A, none} settle on A, while {A, B} settle
    // on none.
    if (topics.size() == 1) topic = *topics.begin();
    const LiveDiscoveryUsableCategory* chosen = memberships.front();
    if (topic) {
      for (const auto* m : memberships) {
        if (m->topic == topic) {
          chosen = m;
          break;
        }
      }
    }
    std::optional<LiveDiscoveryTopic> bouquetTopic = topic;
    // A hint is used only when the categories settle no topic, and it may itself be empty. It
    // changes the bouquet topic but not the chosen category.
    if (!bouquetTopic && in.hints) {
      if (const auto* hint = in.hints->find(row.id)) bouquetTopic = *hint;
    }
    auto channel = std::make_shared<const Channel>(channelFromLocal(row, in.separate));
    const LiveChannelPair pair{row.sourceId, row.id};
    if (inTable) {
      out.channels.push_back(LiveDiscoveryCandidate{bouquetTopic, chosen->categoryId, channel,
                                                    chosen->playbackCategoryId});
      out.rawName[pair] = row.rawName;
      for (const auto* m : memberships) {
        std::optional<std::string_view> cleaned = row.cleanedName;
        auto station = liveDiscoveryMainstreamStation(row.rawName, m->name, cleaned);
        if (station) {
          out.mainstream.emplace(pair, std::move(*station));
          break;
        }
      }
    }
    // The kids check reads the topic settled by the categories, so a hint alone does not admit a
    // recent entry in a kids profile.
    if (in.recentPairs && in.recentPairs->count(pair) != 0 &&
        (!in.kidsProfile || topic == LiveDiscoveryTopic::kids)) {
      out.recent.try_emplace(
          pair, LiveDiscoveryEntry{channel, chosen->categoryId, chosen->playbackCategoryId,
                                   std::nullopt, bouquetTopic});
    }
  };
  for (const LocalChannel& row : in.table) place(row, true);
  for (const LocalChannel& row : in.side) {
    // A side row is skipped when the table holds its id, even if the table row was rejected.
    if (tableIds.count(row.id) == 0) place(row, false);
  }
  return out;
}

}  // namespace ombrix
