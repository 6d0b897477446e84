#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/live/live_discovery_names.h"
#include "core/live/live_discovery_snapshot.h"
#include "data/local/stores/live_discovery_history.h"
#include "data/local/tables/local_categories.h"
#include "data/local/tables/local_channels.h"
#include "models/category_with_channels.h"

namespace ombrix {

// The channels the live home may show for one profile, with the personal
// signals the ranking reads.
struct LiveDiscoveryCandidates {
  std::vector<LiveDiscoveryCandidate> channels;
  // The profile's live favourites (first 12).
  std::unordered_set<LiveChannelPair> favorites;
  bool kidsProfile = false;
  std::unordered_map<LiveChannelPair, DateTime> lastWatchedAt;
  std::unordered_map<LiveChannelPair, LiveDiscoveryStation> mainstream;
  std::string profileId;
  std::unordered_map<LiveChannelPair, std::string> rawName;
  // Recently watched channels that still qualify, newest first, without
  // programme.
  std::vector<LiveDiscoveryEntry> recent;
  bool separate = false;
  // The profile's viewing-days row.
  std::vector<LiveHistoryEntry> viewingDays;
};

// A live category descriptor the live home may show a channel through.
struct LiveDiscoveryUsableCategory {
  // Position among the usable descriptors.
  size_t index = 0;
  std::string name;
  std::string sourceId;
  std::optional<LiveDiscoveryTopic> topic;
  // The merged category it belongs to: its id, and its member ids sorted
  // and joined with ",".
  std::string categoryId;
  std::string playbackCategoryId;
};

// The usable descriptors by id: those of a merged category that are neither
// hidden nor adult-named, in their order.
std::unordered_map<std::string, LiveDiscoveryUsableCategory> liveDiscoveryUsableCategories(
    const std::vector<CatalogueCategoryDescriptor>& descriptors,
    const std::vector<CategoryWithChannels>& merged, const std::set<std::string>& hidden);

// The rows read for the live home and what decides which of them stay.
struct LiveDiscoveryRowInputs {
  // Rows that become candidates, in order; then rows that may only become
  // recent entries.
  std::vector<LocalChannel> table;
  std::vector<LocalChannel> side;
  std::map<std::string, std::vector<LocalCategory>> memberships;
  const std::unordered_map<std::string, LiveDiscoveryUsableCategory>* usable = nullptr;
  const std::set<std::string>* hidden = nullptr;
  // The profile's kids age in a kids profile.
  bool kidsProfile = false;
  std::optional<int64_t> kidsAge;
  bool separate = false;
  // None in a kids profile or for another profile's scan.
  const LiveDiscoveryHints* hints = nullptr;
  const std::unordered_set<LiveChannelPair>* recentPairs = nullptr;
};

struct LiveDiscoveryRowPlacement {
  std::vector<LiveDiscoveryCandidate> channels;
  std::unordered_map<LiveChannelPair, std::string> rawName;
  std::unordered_map<LiveChannelPair, LiveDiscoveryStation> mainstream;
  std::unordered_map<LiveChannelPair, LiveDiscoveryEntry> recent;
};

// Keeps the live, visible, non-adult rows below certification 18 that pass
// the kids filter, sit in no hidden or adult category and have a usable
// category in their own source; places each through its one topic's first
// usable category (its first usable category when its categories disagree).
LiveDiscoveryRowPlacement placeLiveDiscoveryRows(const LiveDiscoveryRowInputs& inputs);

}  // namespace ombrix
