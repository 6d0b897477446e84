#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <string>

namespace ombrix {

// One live channel of one source: the key of the live home's personal
// signals (favourites, last watch, viewing days).
struct LiveChannelPair {
  std::string sourceId;
  std::string channelId;

  friend bool operator==(const LiveChannelPair&, const LiveChannelPair&) = default;
  friend auto operator<=>(const LiveChannelPair&, const LiveChannelPair&) = default;
};

}  // namespace ombrix

template <>
struct std::hash<ombrix::LiveChannelPair> {
  size_t operator()(const ombrix::LiveChannelPair& pair) const noexcept {
    const size_t a = std::hash<std::string>{}(pair.sourceId);
    const size_t b = std::hash<std::string>{}(pair.channelId);
    return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
  }
};
