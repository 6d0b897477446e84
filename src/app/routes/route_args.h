#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/catalogue_content_type.h"
#include "models/channel.h"
#include "runtime/router/route.h"
#include "runtime/router/route_extra.h"

namespace ombrix {

// The payload as a map, or null when it is absent or of another shape.
const RouteExtraMap* routeExtraMap(const RouterState& state);

// A decimal integer with an optional sign ("550", "-3"); none for anything
// else (letters, blanks, out of range).
std::optional<int64_t> parseRouteInteger(std::string_view text);

// The query value "setting", passed on unchanged (none when absent).
std::optional<std::string> settingArg(const RouterState& state);

// "/login": the sign-up form opens when the query "mode" is "signup".
bool loginSignupMode(const RouterState& state);

// "/profiles": the notification that opened profile selection.
struct ProfilesRouteArgs {
  std::optional<std::string> notificationProfileId;
  std::optional<int64_t> notificationTmdbId;  // none when absent or not a number
  bool operator==(const ProfilesRouteArgs&) const = default;
};
ProfilesRouteArgs profilesRouteArgs(const RouterState& state);

// "/channel/:id" and "/detail/:type/:tmdbId": on when the query carries the
// key "fromQuality", whatever its value.
bool fromQualityFlag(const RouterState& state);

// "/detail/:type/:tmdbId": the detail key, or none for the invalid-link page
// (a type other than "movie"/"series", or an id that is not an integer).
struct DetailRouteArgs {
  int64_t tmdbId = 0;
  CatalogueContentType type = CatalogueContentType::movie;  // movie or series
  bool fromQuality = false;
  bool operator==(const DetailRouteArgs&) const = default;
};
std::optional<DetailRouteArgs> detailRouteArgs(const RouterState& state);

// "/actor/:personId": none when the segment is not an integer.
std::optional<int64_t> actorRouteArgs(const RouterState& state);

// "/category/:catId": the payload's "name" (text, else "Category") and
// "type" (text, else none).
struct CategoryRouteArgs {
  std::string catId;
  std::string name;
  std::optional<std::string> type;
  bool operator==(const CategoryRouteArgs&) const = default;
};
CategoryRouteArgs categoryRouteArgs(const RouterState& state);

// "/stremio-catalog/:addonId/:type/:catalogId": the payload's "title" (text,
// else "Catalog") and the optional query "installation".
struct StremioCatalogRouteArgs {
  std::string addonId;
  std::optional<std::string> installation;
  std::string type;
  std::string catalogId;
  std::string title;
  bool operator==(const StremioCatalogRouteArgs&) const = default;
};
StremioCatalogRouteArgs stremioCatalogRouteArgs(const RouterState& state);

// "/recently-added/:type": "series" stays; any other type gives "movie".
// The title is the message of that type (recentlyAddedMovies/Series).
struct RecentlyAddedRouteArgs {
  CatalogueContentType type = CatalogueContentType::movie;  // movie or series
  bool operator==(const RecentlyAddedRouteArgs&) const = default;
};
RecentlyAddedRouteArgs recentlyAddedRouteArgs(std::string_view type);

// "/favorites": accepted when the payload is a map with a text "title" and
// either a "kind" of "movie", "series" or "live", or a "channels" list of
// channels; none otherwise (the route then redirects to "/home").
struct FavoritesRouteData {
  std::string title;
  std::optional<std::vector<Channel>> channels;
  std::optional<CatalogueContentType> kind;
};
std::optional<FavoritesRouteData> favoritesRouteData(const std::any& extra);

// "/lists/:listId" and "/subscriptions/:sourceListId": the payload as the
// title when it is a text, else "List".
std::string listRouteTitle(const RouterState& state);

// "/search": the discover flag is on when the query "discover" is "1".
bool searchDiscoverFlag(const RouterState& state);

// "/player": a playback request is valid when it is a map whose "streamUrl"
// is a text that is not blank, or whose "isLive" is true with a non-empty
// "liveChannels" list of channels ("streamUrl" must still be a text).
bool isValidPlayerRouteData(const std::any& extra);

}  // namespace ombrix
