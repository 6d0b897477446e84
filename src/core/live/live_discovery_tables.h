#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace ombrix {

// The topics of the live home, in their fixed order.
enum class LiveDiscoveryTopic {
  entertainment,
  sports,
  movies,
  series,
  news,
  documentaries,
  kids,
  music,
  lifestyle,
  religion,
  regional,
  generalist,
  radio,
  animation,
};

inline constexpr std::array<LiveDiscoveryTopic, 14> kLiveDiscoveryTopics = {
    LiveDiscoveryTopic::entertainment, LiveDiscoveryTopic::sports,
    LiveDiscoveryTopic::movies,        LiveDiscoveryTopic::series,
    LiveDiscoveryTopic::news,          LiveDiscoveryTopic::documentaries,
    LiveDiscoveryTopic::kids,          LiveDiscoveryTopic::music,
    LiveDiscoveryTopic::lifestyle,     LiveDiscoveryTopic::religion,
    LiveDiscoveryTopic::regional,      LiveDiscoveryTopic::generalist,
    LiveDiscoveryTopic::radio,         LiveDiscoveryTopic::animation,
};

// The enum value's name ("sports").
std::string_view liveDiscoveryTopicName(LiveDiscoveryTopic topic);

// The word tables behind the live topic and station rules. Every text is in
// folded form (lower case, accents reduced to their base letter); the spans
// refer to constants of the program.

// Words and phrases of one to three words of a channel name, per topic.
struct LiveDiscoveryAliasList {
  LiveDiscoveryTopic topic;
  std::span<const std::string_view> aliases;
};
std::span<const LiveDiscoveryAliasList> liveDiscoveryChannelAliases();

// Single words of a category label or programme category, per topic, in the
// order labels are matched.
struct LiveDiscoveryLabelWords {
  LiveDiscoveryTopic topic;
  std::span<const std::string_view> words;
};
std::span<const LiveDiscoveryLabelWords> liveDiscoveryLabelKeywords();

// Stations of one market: a list of names, or a rank order (position 0 first).
struct LiveDiscoveryMarketNames {
  std::string_view market;
  std::span<const std::string_view> names;
};

std::span<const std::string_view> liveDiscoveryGeneralistStations();
std::span<const std::string_view> liveDiscoveryUnmarkedRadioStations();
std::span<const LiveDiscoveryMarketNames> liveDiscoveryRadioStations();
std::span<const LiveDiscoveryMarketNames> liveDiscoveryRadioBrands();
std::span<const LiveDiscoveryMarketNames> liveDiscoveryMainstreamStations();
// The market of a station when nothing else names one; none for most.
std::optional<std::string_view> liveDiscoveryDefaultMarket(std::string_view station);
// The country names of each market, as category names spell them.
std::span<const LiveDiscoveryMarketNames> liveDiscoveryMarketCountries();

}  // namespace ombrix
