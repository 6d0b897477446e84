#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace ombrix {

struct Channel;

// The identity bodies that name a channel to the favourites and list
// endpoints of the backend, in their fixed key order.

// The source id prefix of an add-on's live items ("stremio-live:<addon id>").
inline constexpr std::string_view kAddonLiveSourcePrefix = "stremio-live:";

// The favourite toggle body. An add-on live item: "extension_addon_id" and
// "extension_content_id" (its id), or the empty object when either is
// empty. Otherwise "tmdb_id" and "content_type" for a film or series with a
// TMDB id, then "source_id" and "source_local_ref" (`channelSourceLocalRef`)
// when the channel has a source reference. Never "channel_name".
nlohmann::ordered_json toggleFavoriteBody(const Channel& channel);

// Whether the channel's favourite can be toggled with an identity body: an
// add-on live item with an id, a film or series with a TMDB id, or a
// channel with a source reference.
bool canToggleViaServer(const Channel& channel);

// The kind favourites are grouped by: "movie", "series", else "live".
std::string favoriteKind(std::string_view type);

// The custom-list item body. An add-on live item: "extension_addon_id",
// "extension_content_id" and "channel_name" (even when empty). Otherwise the
// TMDB pair with `resolvedTmdbId` and the channel's type, else
// "channel_name" when the name is non-empty; then, for a channel with a
// source, "source_id" and the first of a non-empty `sourceLocalRef`,
// `tvgId`, the Xtream id and the stream URL. Throws StateError("Could not
// resolve extension content to TMDB") for an add-on IMDb item without a
// resolved id.
nlohmann::ordered_json listItemBody(const Channel& channel, std::optional<int64_t> resolvedTmdbId);

}  // namespace ombrix
