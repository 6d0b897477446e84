/*
 * Turns the parameters, query and extra of a router state into typed arguments for the pages. Path
 * and query values arrive as text, while extras are type-erased and are read only when the stored
 * type matches exactly. Optional details fall back to defaults, and where a page cannot work
 * without a value the function returns none or false instead.
 */
#include "app/routes/route_args.h"

#include <charconv>

namespace ombrix {

namespace {

// Gives null both for a missing key and for a value of another type; a string literal stored as a
// char pointer, for instance, does not match std::string. The pointer refers into the map and is
// valid only as long as that entry.
template <typename T>
const T* extraValue(const RouteExtraMap& map, const std::string& key) {
  auto it = map.find(key);
  if (it == map.end()) return nullptr;
  return std::any_cast<T>(&it->second);
}

std::string paramOrEmpty(const RouterState& state, const std::string& key) {
  return state.param(key).value_or(std::string());
}

bool isBlankText(std::string_view text) {
  return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

}  // namespace

const RouteExtraMap* routeExtraMap(const RouterState& state) {
  return state.extraAs<RouteExtraMap>();
}

std::optional<int64_t> parseRouteInteger(std::string_view text) {
  // std::from_chars does not accept a leading plus sign, so it is removed here: "+42" gives 42.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be consumed, so "42a" gives none although 42 was parsed. A number too
  // large for 64 bits also gives none.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::optional<std::string> settingArg(const RouterState& state) {
  return state.queryValue("setting");
}

bool loginSignupMode(const RouterState& state) { return state.queryValue("mode") == "signup"; }

ProfilesRouteArgs profilesRouteArgs(const RouterState& state) {
  ProfilesRouteArgs args;
  args.notificationProfileId = state.queryValue("notificationProfileId");
  if (auto tmdb = state.queryValue("notificationTmdbId")) {
    // Text that is no integer leaves this id unset but keeps the profile id read above.
    args.notificationTmdbId = parseRouteInteger(*tmdb);
  }
  return args;
}

bool fromQualityFlag(const RouterState& state) {
  // Only the presence of the key counts, so "fromQuality=0" also sets the flag.
  return state.queryValue("fromQuality").has_value();
}

std::optional<DetailRouteArgs> detailRouteArgs(const RouterState& state) {
  const auto type = catalogueContentTypeFromName(paramOrEmpty(state, "type"));
  const auto tmdbId = parseRouteInteger(paramOrEmpty(state, "tmdbId"));
  // A missing "tmdbId" parameter arrives as empty text, which does not parse, so it ends here too.
  // The type is dereferenced only after this test.
  if (!tmdbId || !isMovieOrSeries(type)) return std::nullopt;
  return DetailRouteArgs{*tmdbId, *type, fromQualityFlag(state)};
}

std::optional<int64_t> actorRouteArgs(const RouterState& state) {
  return parseRouteInteger(paramOrEmpty(state, "personId"));
}

CategoryRouteArgs categoryRouteArgs(const RouterState& state) {
  CategoryRouteArgs args{paramOrEmpty(state, "catId"), "Category", std::nullopt};
  if (const RouteExtraMap* map = routeExtraMap(state)) {
    if (const auto* name = extraValue<std::string>(*map, "name")) args.name = *name;
    if (const auto* type = extraValue<std::string>(*map, "type")) args.type = *type;
  }
  return args;
}

StremioCatalogRouteArgs stremioCatalogRouteArgs(const RouterState& state) {
  StremioCatalogRouteArgs args{paramOrEmpty(state, "addonId"), state.queryValue("installation"),
                               paramOrEmpty(state, "type"), paramOrEmpty(state, "catalogId"),
                               "Catalog"};
  if (const RouteExtraMap* map = routeExtraMap(state)) {
    if (const auto* title = extraValue<std::string>(*map, "title")) args.title = *title;
  }
  return args;
}

RecentlyAddedRouteArgs recentlyAddedRouteArgs(std::string_view type) {
  // Any type other than series, including an unknown name, is shown as movies.
  return RecentlyAddedRouteArgs{catalogueContentTypeFromName(type) == CatalogueContentType::series
                                    ? CatalogueContentType::series
                                    : CatalogueContentType::movie};
}

std::optional<FavoritesRouteData> favoritesRouteData(const std::any& extra) {
  const auto* map = std::any_cast<RouteExtraMap>(&extra);
  if (!map) return std::nullopt;
  const auto* title = extraValue<std::string>(*map, "title");
  if (!title) return std::nullopt;
  const auto* kindText = extraValue<std::string>(*map, "kind");
  const auto kind = kindText ? catalogueContentTypeFromName(*kindText) : std::nullopt;
  const bool knownKind = kind.has_value();
  const auto* channels = extraValue<std::vector<Channel>>(*map, "channels");
  // A title alone is not enough: a recognised kind or a channel list must come with it. An
  // unrecognised kind is tolerated when channels are present, and the result then has no kind.
  if (!knownKind && !channels) return std::nullopt;
  FavoritesRouteData data;
  data.title = *title;
  if (channels) data.channels = *channels;
  data.kind = kind;
  return data;
}

std::string listRouteTitle(const RouterState& state) {
  // Here the extra is the bare title string, not a map as for the other pages.
  if (const auto* title = state.extraAs<std::string>()) return *title;
  return "List";
}

bool searchDiscoverFlag(const RouterState& state) { return state.queryValue("discover") == "1"; }

bool isValidPlayerRouteData(const std::any& extra) {
  const auto* map = std::any_cast<RouteExtraMap>(&extra);
  if (!map) return false;
  const auto* streamUrl = extraValue<std::string>(*map, "streamUrl");
  // The key must hold a string even for live playback, where the string itself may be blank.
  if (!streamUrl) return false;
  if (!isBlankText(*streamUrl)) return true;
  const auto* isLive = extraValue<bool>(*map, "isLive");
  const auto* channels = extraValue<std::vector<Channel>>(*map, "liveChannels");
  // A blank stream address is accepted only for live playback with at least one channel in the
  // list.
  return isLive && *isLive && channels && !channels->empty();
}

}  // namespace ombrix
