/*
 * Reads one list entry from JSON and is strict about kinds: optional fields may be absent or null,
 * but a present value of the wrong kind throws instead of being dropped. The entry is returned
 * only after every field has passed, so a caller never gets a half-read one. The other two methods
 * leave the entry as it is, one returning a changed copy and one a lookup key.
 */
#include "models/resolved_subscription_item.h"

#include <cmath>

#include "base/errors/errors.h"
#include "models/stremio_live_ids.h"

namespace ombrix {

namespace {

using nlohmann::json;

// An empty text is kept as a value; only an absent or null member gives none.
std::optional<std::string> textOrNone(const json& j, const char* key) {
  const auto it = j.find(key);
  if (it == j.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw TypeError(std::string("list entry: \"") + key + "\" must be a text");
  return it->get<std::string>();
}

}  // namespace

ResolvedSubscriptionItem ResolvedSubscriptionItem::fromJson(const json& j) {
  // Checked first because find on an array or a number just returns end, which would be reported
  // as a bad "item_id".
  if (!j.is_object()) throw TypeError("list entry: not an object");
  ResolvedSubscriptionItem entry;
  const auto id = j.find("item_id");
  if (id == j.end() || !id->is_string()) throw TypeError("list entry: \"item_id\" must be a text");
  entry.itemId = id->get<std::string>();
  const auto added = j.find("added_at");
  if (added == j.end() || !added->is_string()) {
    throw TypeError("list entry: \"added_at\" must be a text");
  }
  entry.addedAt = DateTime::parse(added->get<std::string>());
  if (const auto it = j.find("available"); it != j.end() && !it->is_null()) {
    if (!it->is_boolean()) throw TypeError("list entry: \"available\" must be a flag");
    entry.available = it->get<bool>();
  }
  if (const auto it = j.find("channel"); it != j.end() && !it->is_null()) {
    if (!it->is_object()) throw TypeError("list entry: \"channel\" must be an object");
    entry.channel = Channel::fromJson(*it);
  }
  entry.channelName = textOrNone(j, "channel_name").value_or("");
  if (const auto it = j.find("tmdb_id"); it != j.end() && !it->is_null()) {
    if (!it->is_number()) throw TypeError("list entry: \"tmdb_id\" must be a number");
    // Reading as a double accepts 603 and 603.9 alike, both giving 603; whole numbers stay exact
    // up to 2^53.
    entry.tmdbId = static_cast<int64_t>(std::trunc(it->get<double>()));
  }
  entry.contentType = textOrNone(j, "content_type");
  entry.sourceId = textOrNone(j, "source_id");
  entry.sourceLocalRef = textOrNone(j, "source_local_ref");
  entry.extensionAddonId = textOrNone(j, "extension_addon_id");
  entry.extensionContentId = textOrNone(j, "extension_content_id");
  return entry;
}

ResolvedSubscriptionItem ResolvedSubscriptionItem::withChannel(Channel item) const {
  ResolvedSubscriptionItem copy = *this;
  copy.channel = std::move(item);
  copy.available = true;
  return copy;
}

std::optional<std::pair<std::string, std::string>> ResolvedSubscriptionItem::extensionIdentity()
    const {
  // Half a key is no key, so both parts must be present, though an empty text counts as present.
  if (!extensionAddonId || !extensionContentId) return std::nullopt;
  return std::pair(stremioLiveSourceId(*extensionAddonId), *extensionContentId);
}

}  // namespace ombrix
