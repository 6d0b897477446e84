#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/time/date_time.h"
#include "models/channel.h"

namespace ombrix {

// One entry of a list's item page (own or followed list): the item the
// service resolved, if any, and the identity groups it was stored under
// (TMDB, source, name, add-on).
struct ResolvedSubscriptionItem {
  std::string itemId;  // the entry's id inside its list (what a reorder moves)
  DateTime addedAt;
  bool available = false;
  std::optional<Channel> channel;
  std::string channelName;
  std::optional<int64_t> tmdbId;
  std::optional<std::string> contentType;
  std::optional<std::string> sourceId;
  std::optional<std::string> sourceLocalRef;
  std::optional<std::string> extensionAddonId;
  std::optional<std::string> extensionContentId;

  // "item_id" (text) and "added_at" (an ISO-8601 text) are required;
  // "available" a flag or null (false); "channel" an object or null;
  // "tmdb_id" any number, truncated. Throws TypeError or FormatException.
  static ResolvedSubscriptionItem fromJson(const nlohmann::json& json);

  // A copy with `item` as its channel, available.
  ResolvedSubscriptionItem withChannel(Channel item) const;

  // ("stremio-live:" + add-on id, content id) when both add-on fields are
  // present: the key of the add-on live channel map.
  std::optional<std::pair<std::string, std::string>> extensionIdentity() const;
};

// The order of a list changed under a reader or a writer.
class CustomListOrderConflict : public std::runtime_error {
 public:
  CustomListOrderConflict() : std::runtime_error("CustomListOrderConflict") {}
};

// The service does not offer ordered reads.
class CustomListOrderUnsupported : public std::runtime_error {
 public:
  CustomListOrderUnsupported() : std::runtime_error("CustomListOrderUnsupported") {}
};

// One row of a reorder.
struct CustomListOrderEntry {
  std::string id;  // the list id (list order) or the entry's item id (item order)
  std::string title;
  std::optional<std::string> imageUrl;
  // False for what the current kids profile may not see: hidden, yet it
  // keeps its place.
  bool available = true;
  std::optional<Channel> channel;
};

// A complete order as read: every entry, one token.
struct CustomListOrderSnapshot {
  std::string profileId;
  std::string orderToken;
  std::vector<CustomListOrderEntry> entries;
};

}  // namespace ombrix
