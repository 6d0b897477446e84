#pragma once

#include <optional>
#include <string>

namespace ombrix {

// The live item a player shows: its source, channel and live group key.
struct LivePlaybackIdentity {
  std::string sourceId;
  std::string channelId;
  std::optional<std::string> liveGroupKey;

  // Whether a request for (channelId, liveGroupKey, sourceId) is this item:
  // the same source, and the same channel or (with a group key given) the
  // same live group.
  bool matches(const std::string& otherChannelId, const std::optional<std::string>& otherGroupKey,
               const std::string& otherSourceId) const {
    if (sourceId.empty() || channelId.empty()) return false;
    if (otherSourceId != sourceId || otherChannelId.empty()) return false;
    if (otherChannelId == channelId) return true;
    if (otherGroupKey && !otherGroupKey->empty()) return otherGroupKey == liveGroupKey;
    return false;
  }
  friend bool operator==(const LivePlaybackIdentity&, const LivePlaybackIdentity&) = default;
};

}  // namespace ombrix
