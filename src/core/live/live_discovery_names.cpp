/*
 * Collects bouquet hints for live channels from their names and from the divider rows between
 * them. The scan takes the sources one after another: each page is classified row by row, then
 * added to a scan object that remembers the open divider sections, so pages must be added in
 * order. The stations and topic lists gathered there can then be flattened into hints by channel
 * id. The `current` callback can abandon the scan, which then yields no result.
 */
#include "core/live/live_discovery_names.h"

#include <algorithm>
#include <limits>
#include <set>

#include "base/async/async.h"

namespace ombrix {

std::vector<LiveDiscoveryNameClass> classifyLiveDiscoveryNames(
    const LiveDiscoveryNameInput& input) {
  std::vector<LiveDiscoveryNameClass> out;
  out.reserve(input.rows.size());
  for (size_t i = 0; i < input.rows.size(); ++i) {
    const GenericBouquetName& row = input.rows[i];
    const bool divider = isLiveDiscoveryChannelDivider(row.rawName);
    // Dividers pass even when ineligible or adult-named, because the scan needs them to open and
    // close sections.
    if (!divider && (!row.eligible || isAdultLiveDiscoveryLabel(row.rawName) ||
                     isAdultLiveDiscoveryLabel(row.rename))) {
      continue;
    }
    LiveDiscoveryNameClass cls;
    cls.divider = divider;
    // Skipped rows make the result shorter than the input, so each class carries the position of
    // its row.
    cls.index = i;
    if (!divider && input.findStations) {
      for (const std::string& categoryId : row.categoryIds) {
        const auto name = input.categoryNames.find(categoryId);
        // Stays empty for a category without a known name; the station lookup still runs on the
        // channel name and group key.
        std::optional<std::string_view> categoryName;
        if (name != input.categoryNames.end()) categoryName = name->second;
        std::optional<std::string_view> groupKey;
        if (row.groupKey) groupKey = *row.groupKey;
        cls.station = liveDiscoveryMainstreamStation(row.rawName, categoryName, groupKey);
        if (cls.station) break;
      }
    }
    cls.topic = divider ? liveDiscoveryTopicForDivider(row.rawName)
                        : liveDiscoveryTopicForChannelName(row.rawName);
    out.push_back(std::move(cls));
  }
  return out;
}

std::vector<std::string> orderedLiveDiscoverySources(
    const std::vector<std::string>& sourceIds, const std::map<std::string, int64_t>& priorities) {
  std::vector<std::string> distinct;
  std::set<std::string> seen;
  for (const std::string& id : sourceIds) {
    if (seen.insert(id).second) distinct.push_back(id);
  }
  auto priorityOf = [&priorities](const std::string& id) {
    const auto it = priorities.find(id);
    // A source without a priority gets the largest 32-bit value and so sorts behind those with
    // smaller ones.
    return it == priorities.end() ? int64_t{std::numeric_limits<int32_t>::max()} : it->second;
  };
  // Stability keeps first-seen order on ties: b, a, c with priorities b=2, a=1, c=2 become a, b,
  // c.
  std::stable_sort(
      distinct.begin(), distinct.end(),
      [&](const std::string& a, const std::string& b) { return priorityOf(a) < priorityOf(b); });
  return distinct;
}

const std::optional<LiveDiscoveryTopic>* LiveDiscoveryHints::find(
    const std::string& channelId) const {
  const auto it = index_.find(channelId);
  // Null means the channel has no hint, while a pointer to an empty optional means it is hinted
  // without a topic. The pointer leads into `entries`, so a later `set` that adds a channel can
  // invalidate it.
  return it == index_.end() ? nullptr : &entries[it->second].second;
}

void LiveDiscoveryHints::set(const std::string& channelId,
                             std::optional<LiveDiscoveryTopic> topic) {
  // The index stores the position the new entry is about to take. Setting a known channel again
  // replaces its topic but keeps its place in the order.
  const auto [it, added] = index_.try_emplace(channelId, entries.size());
  if (added) {
    entries.emplace_back(channelId, topic);
  } else {
    entries[it->second].second = topic;
  }
}

void LiveDiscoveryNameScan::beginSource(std::string sourceId) {
  // Only sections and seen groups start afresh; stations, topic lists and their counts carry on
  // across sources.
  sourceId_ = std::move(sourceId);
  sections_.clear();
  seenGroups_.clear();
}

void LiveDiscoveryNameScan::addPage(const std::vector<GenericBouquetName>& page,
                                    const std::vector<LiveDiscoveryNameClass>& classes) {
  ++pageCount_;
  for (const LiveDiscoveryNameClass& cls : classes) {
    // `classes` must come from this same page, as the index refers to its rows; an index past the
    // end throws.
    const GenericBouquetName& row = page.at(cls.index);
    if (cls.divider) {
      for (const std::string& categoryId : row.categoryIds) {
        if (cls.topic) {
          sections_[categoryId] = Section{row.sourceOrder, *cls.topic};
        } else {
          // A divider without a topic closes the section, so the rows after it do not inherit the
          // earlier topic.
          sections_.erase(categoryId);
        }
      }
      continue;
    }
    if (cls.station && findStations()) {
      // The source id is part of the key, so a station is kept once per source, through the first
      // channel that matches it.
      std::string key = sourceId_ + '\n' + cls.station->market + '\n' + cls.station->name + '\n' +
                        std::to_string(cls.station->order);
      if (stationKeys_.insert(key).second) stations_.push_back({std::move(key), row.id});
    }
    std::optional<LiveDiscoveryTopic> topic = cls.topic;
    const bool byName = topic.has_value();
    if (!topic && !sections_.empty()) {
      std::set<LiveDiscoveryTopic> open;
      for (const std::string& categoryId : row.categoryIds) {
        const auto it = sections_.find(categoryId);
        // Only a divider strictly before the row counts: one at order 10 covers a row at 11 but
        // not another at 10.
        if (it != sections_.end() && it->second.order < row.sourceOrder) {
          open.insert(it->second.topic);
        }
      }
      // Sections that disagree across the row's categories leave it without a topic.
      if (open.size() == 1) topic = *open.begin();
    }
    if (!topic) continue;
    std::vector<std::string>& list = byName ? nameTopics_[*topic] : sectionTopics_[*topic];
    if (list.size() >= kTopicLimit) continue;
    if (!separate_ && row.groupKey && !row.groupKey->empty()) {
      // The "n" or "s" prefix keeps the two kinds of list apart, so one group can enter a topic
      // once by name and once by section.
      const std::string seen = std::string(byName ? "n" : "s") + '\n' +
                               std::to_string(static_cast<int>(*topic)) + '\n' + *row.groupKey;
      if (!seenGroups_.insert(seen).second) continue;
    }
    list.push_back(row.id);
    if (byName) ++nameTopicCount_;
  }
}

LiveDiscoveryHints LiveDiscoveryNameScan::hints() const {
  LiveDiscoveryHints hints;
  // Stations go in first and so lead the order. If such a channel is also listed under a section
  // below, it keeps its place but takes that section's topic.
  for (const Station& station : stations_) hints.set(station.channelId, std::nullopt);
  static const std::vector<std::string> kNone;
  for (const LiveDiscoveryTopic topic : kLiveDiscoveryTopics) {
    const auto named = nameTopics_.find(topic);
    const std::vector<std::string>& byName = named == nameTopics_.end() ? kNone : named->second;
    for (const std::string& id : byName) hints.set(id, std::nullopt);
    const auto sectioned = sectionTopics_.find(topic);
    if (sectioned == sectionTopics_.end()) continue;
    // Named channels use up the topic's limit first: were it 10, 4 named ones would leave room for
    // 6 from sections. The `min` keeps the unsigned subtraction from wrapping.
    const size_t room = kTopicLimit - std::min(kTopicLimit, byName.size());
    for (size_t i = 0; i < sectioned->second.size() && i < room; ++i) {
      hints.set(sectioned->second[i], topic);
    }
  }
  return hints;
}

QCoro::Task<std::vector<LiveDiscoveryNameClass>> classifyLiveDiscoveryNamesPage(
    LiveDiscoveryNameInput input) {
  // Small pages are classified in place; a page of at least this size goes to the background, with
  // the input moved into the job.
  if (input.rows.size() < kLiveDiscoveryBackgroundPage) {
    co_return classifyLiveDiscoveryNames(input);
  }
  auto job = [input = std::move(input)] { return classifyLiveDiscoveryNames(input); };
  auto classifying = runInBackground(std::move(job));
  co_return co_await std::move(classifying);
}

QCoro::Task<std::optional<LiveDiscoveryNameScan>> scanLiveDiscoveryBouquets(
    LiveDiscoveryRepository& repository, std::vector<LiveDiscoveryBouquets> sources,
    std::set<std::string> excludedCategoryIds, bool separate, std::function<bool()> current) {
  // The scan and the stop flag are shared with the page handler, which updates them while this
  // coroutine waits on the stream.
  auto scan = std::make_shared<LiveDiscoveryNameScan>(separate);
  auto stopped = std::make_shared<bool>(false);
  for (LiveDiscoveryBouquets& source : sources) {
    scan->beginSource(source.sourceId);
    auto names = std::make_shared<const std::unordered_map<std::string, std::string>>(
        std::move(source.names));
    LiveDiscoveryRepository::BouquetPageHandler onPage =
        [scan, stopped, names, current](std::vector<GenericBouquetName> page) -> QCoro::Task<bool> {
      if (!current()) {
        *stopped = true;
        co_return false;
      }
      // The page is not moved here, because `addPage` still needs its rows after classification.
      LiveDiscoveryNameInput input{*names, scan->findStations(), page};
      auto classifying = classifyLiveDiscoveryNamesPage(std::move(input));
      const std::vector<LiveDiscoveryNameClass> classes = co_await std::move(classifying);
      // Checked again because the answer may have changed during the wait; results that are no
      // longer current must not enter the scan.
      if (!current()) {
        *stopped = true;
        co_return false;
      }
      scan->addPage(page, classes);
      co_return !scan->complete();
    };
    auto streaming = repository.genericBouquetNames(
        std::move(source.categoryIds), excludedCategoryIds, source.sourceId, std::move(onPage));
    co_await std::move(streaming);
    // The flag tells an abandoned scan from a finished one, since the handler returns false for
    // both: the first gives no result, the second only ends the loop early.
    if (*stopped || !current()) co_return std::nullopt;
    if (scan->complete()) break;
  }
  co_return std::move(*scan);
}

}  // namespace ombrix
