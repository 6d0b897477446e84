#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace ombrix {

// A profile's choices for one live channel of a source: hidden or not, and
// its own name (none: the source's name). `channelKey` names the channel
// across re-syncs (its live group key, else its search name, else its
// cleaned name) and so every quality copy of it in the source.
struct ChannelUserState {
  std::string sourceId;
  std::string channelKey;
  bool isHidden = false;
  std::optional<std::string> rename;

  // {"source_id", "channel_key", "is_hidden", "rename"}; "rename" is null
  // when there is none.
  nlohmann::json toInputJson() const;
  // Strict: throws TypeError when a field is missing or of another kind
  // ("rename" may be null or absent).
  static ChannelUserState fromJson(const nlohmann::json& json);

  friend bool operator==(const ChannelUserState&, const ChannelUserState&) = default;
};

}  // namespace ombrix
