#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/live/live_discovery_topics.h"
#include "data/local/repositories/live_discovery_repository.h"

namespace ombrix {

// The scan of generic bouquets (categories whose names give no topic, or
// only the generalist one) for channels that name themselves: mainstream
// stations, channels whose names tell their topic, and channels below a
// divider row naming a topic.

// One page to classify, self-contained so that it can be copied to a
// background worker.
struct LiveDiscoveryNameInput {
  // The scanned categories' names.
  std::unordered_map<std::string, std::string> categoryNames;
  bool findStations = true;
  std::vector<GenericBouquetName> rows;
};

// What one row of a page is. Rows that are not eligible, or carry an adult
// name, are left out.
struct LiveDiscoveryNameClass {
  bool divider = false;
  // The row's position in the page.
  size_t index = 0;
  std::optional<LiveDiscoveryStation> station;
  std::optional<LiveDiscoveryTopic> topic;
};

// Pure and thread-safe.
std::vector<LiveDiscoveryNameClass> classifyLiveDiscoveryNames(const LiveDiscoveryNameInput& input);

// The distinct source ids by priority number ascending (none counts as
// 2147483647), ties in order of first occurrence.
std::vector<std::string> orderedLiveDiscoverySources(
    const std::vector<std::string>& sourceIds, const std::map<std::string, int64_t>& priorities);

// The scan's result: channel id → topic carried by the hint (none when the
// channel's own name gives it, or for a station), in insertion order.
struct LiveDiscoveryHints {
  std::vector<std::pair<std::string, std::optional<LiveDiscoveryTopic>>> entries;

  // None when the id is not hinted; else the hint.
  const std::optional<LiveDiscoveryTopic>* find(const std::string& channelId) const;
  bool empty() const { return entries.empty(); }
  // Sets the id's hint; a later setting keeps the first position.
  void set(const std::string& channelId, std::optional<LiveDiscoveryTopic> topic);

 private:
  std::unordered_map<std::string, size_t> index_;
};

// The bookkeeping of one scan over the sources' bouquet pages, fed page by
// page with their classifications: at most 24 stations over all sources and
// at most 18 name-topic and 18 section-topic channels per topic.
class LiveDiscoveryNameScan {
 public:
  static constexpr size_t kStationLimit = 24;
  static constexpr size_t kTopicLimit = 18;
  static constexpr size_t kNameTopicTarget = kTopicLimit * kLiveDiscoveryTopics.size();

  // `separate`: quality copies of one live group count one by one.
  explicit LiveDiscoveryNameScan(bool separate) : separate_(separate) {}

  // Starts the next source: its divider sections and seen groups start empty.
  void beginSource(std::string sourceId);
  void addPage(const std::vector<GenericBouquetName>& page,
               const std::vector<LiveDiscoveryNameClass>& classes);

  bool findStations() const { return stations_.size() < kStationLimit; }
  // Pages fed so far.
  size_t pageCount() const { return pageCount_; }
  size_t stationCount() const { return stations_.size(); }
  size_t nameTopicCount() const { return nameTopicCount_; }
  // Every topic is full and every station is known: no page can add more.
  bool complete() const { return nameTopicCount_ >= kNameTopicTarget && !findStations(); }

  LiveDiscoveryHints hints() const;

 private:
  struct Section {
    int64_t order = 0;
    LiveDiscoveryTopic topic{};
  };
  struct Station {
    std::string key;
    std::string channelId;
  };

  bool separate_;
  std::string sourceId_;
  std::unordered_map<std::string, Section> sections_;
  std::unordered_set<std::string> seenGroups_;
  std::vector<Station> stations_;
  std::unordered_set<std::string> stationKeys_;
  std::map<LiveDiscoveryTopic, std::vector<std::string>> nameTopics_;
  std::map<LiveDiscoveryTopic, std::vector<std::string>> sectionTopics_;
  size_t nameTopicCount_ = 0;
  size_t pageCount_ = 0;
};

// The generic bouquets of one source, as the scan reads them.
struct LiveDiscoveryBouquets {
  std::string sourceId;
  std::vector<std::string> categoryIds;
  std::unordered_map<std::string, std::string> names;
};

// Pages of at least this many rows are classified on the shared background
// pool (the input copied there, the classes copied back).
inline constexpr size_t kLiveDiscoveryBackgroundPage = 64;

// Classifies one page, on the background pool when it is large.
QCoro::Task<std::vector<LiveDiscoveryNameClass>> classifyLiveDiscoveryNamesPage(
    LiveDiscoveryNameInput input);

// Streams the bouquets of each source in turn, page by page, into one scan,
// and stops reading once the scan is complete. `current` is asked after
// every wait; when it turns false the stream is stopped and none is
// returned. Runs on the calling thread between its waits.
QCoro::Task<std::optional<LiveDiscoveryNameScan>> scanLiveDiscoveryBouquets(
    LiveDiscoveryRepository& repository, std::vector<LiveDiscoveryBouquets> sources,
    std::set<std::string> excludedCategoryIds, bool separate, std::function<bool()> current);

}  // namespace ombrix
