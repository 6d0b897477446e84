/*
 * Builds the JSON bodies that identify a channel for favourites and custom lists, and tells
 * whether a favourite can be toggled that way. Both body builders branch first on the add-on live
 * prefix of the source id and return early; other channels may get a TMDB pair and a source pair
 * side by side. The favourite body takes the channel's own TMDB id, the list body only the id its
 * caller resolved.
 */
#include "models/favorite_identity.h"

#include <regex>

#include "base/errors/errors.h"
#include "models/channel.h"
#include "models/content_identity.h"

namespace ombrix {

namespace {

bool favoriteTitleType(std::string_view type) { return type == "movie" || type == "series"; }

bool addonLiveSource(const Channel& channel) {
  return channel.sourceId.starts_with(kAddonLiveSourcePrefix);
}

// Call only after addonLiveSource has matched: `substr` throws for a source id shorter than the
// prefix. "stremio-live:abc" gives "abc", the bare prefix gives "".
std::string addonIdOf(const Channel& channel) {
  return channel.sourceId.substr(kAddonLiveSourcePrefix.size());
}

// The whole id must match: "tt123" and "imdb:tt123" do, "tt123:1:2" does not.
bool isAddonImdbItemId(const std::string& id) {
  static const std::regex pattern("^(?:imdb:)?(tt\\d+)$");
  return std::regex_match(id, pattern);
}

}  // namespace

nlohmann::ordered_json toggleFavoriteBody(const Channel& channel) {
  // Made an object explicitly because a default JSON value is null, and callers get this body even
  // when no key applies.
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  if (addonLiveSource(channel)) {
    const std::string addon = addonIdOf(channel);
    if (addon.empty() || channel.id.empty()) return body;
    body["extension_addon_id"] = addon;
    body["extension_content_id"] = channel.id;
    return body;
  }
  if (channel.tmdbId && *channel.tmdbId >= 1 && favoriteTitleType(channel.type)) {
    body["tmdb_id"] = *channel.tmdbId;
    body["content_type"] = channel.type;
  }
  if (const std::optional<std::string> ref = channelSourceLocalRef(channel)) {
    body["source_id"] = channel.sourceId;
    body["source_local_ref"] = *ref;
  }
  return body;
}

bool canToggleViaServer(const Channel& channel) {
  if (addonLiveSource(channel)) return !channel.id.empty();
  // Repeats the TMDB condition of toggleFavoriteBody, so the two need to change together.
  if (channel.tmdbId && *channel.tmdbId >= 1 && favoriteTitleType(channel.type)) return true;
  return channelSourceLocalRef(channel).has_value();
}

std::string favoriteKind(std::string_view type) {
  if (type == "movie" || type == "series") return std::string(type);
  return "live";
}

nlohmann::ordered_json listItemBody(const Channel& channel, std::optional<int64_t> resolvedTmdbId) {
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  if (addonLiveSource(channel)) {
    body["extension_addon_id"] = addonIdOf(channel);
    body["extension_content_id"] = channel.id;
    body["channel_name"] = channel.name;
    return body;
  }
  // `channel.tmdbId` is not consulted, so a channel that has one still falls through to the name
  // when the caller passes no id.
  if (resolvedTmdbId) {
    body["tmdb_id"] = *resolvedTmdbId;
    body["content_type"] = channel.type;
  } else if (isAddonImdbItemId(channel.id)) {
    // Thrown before the source pair is considered, so a name or source reference does not rescue
    // such an item.
    throw StateError("Could not resolve extension content to TMDB");
  } else if (!channel.name.empty()) {
    body["channel_name"] = channel.name;
  }
  if (channel.sourceId.empty()) return body;
  // This order is the same for every type and does not go through channelSourceLocalRef: without a
  // stored reference, guide id "news" and Xtream id 42 give "news".
  std::optional<std::string> ref;
  if (channel.sourceLocalRef && !channel.sourceLocalRef->empty()) {
    ref = channel.sourceLocalRef;
  } else if (channel.tvgId && !channel.tvgId->empty()) {
    ref = channel.tvgId;
  } else if (channel.xtreamId) {
    ref = std::to_string(*channel.xtreamId);
  } else if (!channel.streamUrl.empty()) {
    ref = channel.streamUrl;
  }
  if (ref) {
    body["source_id"] = channel.sourceId;
    body["source_local_ref"] = *ref;
  }
  return body;
}

}  // namespace ombrix
