#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/live/live_discovery_tables.h"

namespace ombrix {

// A big national station recognised in a channel list: its market ("fr"),
// its folded name ("tf1") and its rank in that market (0 first).
struct LiveDiscoveryStation {
  std::string market;
  std::string name;
  int order = 0;

  friend bool operator==(const LiveDiscoveryStation&, const LiveDiscoveryStation&) = default;
};

// The rules that read a live topic or a mainstream station from the words of
// a channel name, a category label, a programme category or a divider row.
// Pure and thread-safe; every text is UTF-8 and is folded (lower case,
// accents reduced) before it is matched. The patterns are compiled once per
// process.

// A row that only separates groups of channels ("===== SPORTS =====").
bool isLiveDiscoveryChannelDivider(std::string_view name);
// A label naming adult content ("XXX", "+18", "18+", "Adultes").
bool isAdultLiveDiscoveryLabel(std::optional<std::string_view> label);

// The topic a channel name names ("Eurosport 2 HD" sports, "CNN" news); none
// for a divider, an adult name, an unknown name or one naming several topics.
std::optional<LiveDiscoveryTopic> liveDiscoveryTopicForChannelName(std::string_view name);
// The one topic a category label or programme category names.
std::optional<LiveDiscoveryTopic> liveDiscoveryTopicForLabel(std::optional<std::string_view> label);
// The topic a divider row announces; none for any other row.
std::optional<LiveDiscoveryTopic> liveDiscoveryTopicForDivider(std::string_view name);

// The mainstream station a channel is, with its market read from the raw
// name's market tag, else from the category name (its tag, else the one
// country its words name), else the station's default market. None when the
// name is no such station, the category names several countries, or the
// station is not one of that market's.
std::optional<LiveDiscoveryStation> liveDiscoveryMainstreamStation(
    std::string_view rawName, std::optional<std::string_view> categoryName,
    std::optional<std::string_view> cleanedName);

}  // namespace ombrix
