/*
 * Defines the application's route table and the lookups that rest on it. Each row gives a path, a
 * name, a transition and a page; buildTable joins it with the redirect that redirectOf picks by
 * name, and ombrixRouteTable keeps the result for the life of the program. isKnownRouteLocation
 * compares locations with the paths of that same table, so a new row is recognised without further
 * work. The names are also keys in redirectOf, settingsCategoryOf and the title and argument code,
 * so renaming a row means changing them there as well.
 */
#include "app/routes/routes.h"

#include <iterator>
#include <string_view>
#include <utility>

#include "app/routes/route_args.h"
#include "runtime/router/location.h"
#include "runtime/router/router.h"

namespace ombrix {

namespace {

using T = RouteTransition;

// "<path>?setting=<value>" when the setting matches, else stay.
RedirectFn settingMovesTo(std::string setting, std::string target) {
  // The returned function lives on in the route table, so it owns both texts instead of referring
  // to the parameters.
  return [setting = std::move(setting),
          target = std::move(target)](const RouterState& s) -> std::optional<std::string> {
    // An absent setting equals no text, so a location without the query stays where it is.
    if (settingArg(s) == setting) return target;
    return std::nullopt;
  };
}

// One route of the table, before its redirect is attached.
struct RouteRow {
  // Plain pointers to constant text let the whole row array be constexpr.
  const char* path;
  const char* name;
  T transition;
  const char* page;
};

// The routes in matching order: the 53 screens, then the invalid-link page.
constexpr RouteRow kRouteRows[] = {
    {"/disclaimer", "disclaimer", T::standard, kDisclaimerPage},
    {"/login", "login", T::standard, kLoginPage},
    {"/forgot-password", "forgotPassword", T::standard, kForgotPasswordPage},
    {"/tv-login", "tvLogin", T::standard, kTvLoginPage},
    {"/pairing", "pairing", T::standard, kPairingPage},
    {"/link-device", "linkDevice", T::standard, kDeviceLinkPage},
    {"/profiles", "profiles", T::standard, kProfileSelectionPage},
    {"/onboarding", "onboarding", T::standard, kOnboardingPage},
    {"/onboarding/profile", "onboardingProfile", T::standard, kOnboardingProfilePage},
    {"/home", "home", T::standard, kHomePage},
    {"/settings/live", "settingsLive", T::slide, kSettingsPage},
    {"/settings/customization", "settingsCustomization", T::slide, kCustomizationPage},
    {"/settings/live/channels", "channelManagement", T::slide, kChannelManagementPage},
    {"/channel/:id", "channel", T::slide, kChannelDetailPage},
    {"/detail/:type/:tmdbId", "detail", T::slide, kChannelDetailPage},
    {"/detail/imdb/:type/:imdbId", "imdbDetail", T::slide, kChannelDetailPage},
    {"/actor/:personId", "actor", T::slide, kActorProfilePage},
    {"/player", "player", T::player, kPlayerLaunchPage},
    {"/category/:catId", "category", T::fade, kCategoryPage},
    {"/iptv-collection/:collectionId", "iptvCollection", T::fade, kIptvCollectionPage},
    {"/stremio-catalog/:addonId/:type/:catalogId", "stremioCatalog", T::fade, kStremioCatalogPage},
    {"/recently-added/:type", "recentlyAdded", T::fade, kRecentlyAddedPage},
    {"/favorites", "favorites", T::fade, kFavoritesPage},
    {"/search", "search", T::fade, kSearchPage},
    {"/series-calendar", "seriesCalendar", T::fade, kSeriesCalendarPage},
    {"/settings", "settings", T::standard, kSettingsPage},
    {"/settings/recordings", "recordings", T::standard, kRecordingsPage},
    {"/settings/search", "settingsSearch", T::slide, kSettingsSearchPage},
    {"/settings/notifications", "settingsNotifications", T::slide, kSettingsPage},
    {"/settings/playback/advanced", "settingsAdvancedPlayback", T::slide, kSettingsPage},
    {"/settings/account", "settingsAccount", T::slide, kSettingsPage},
    {"/settings/sources", "settingsSources", T::slide, kSettingsPage},
    {"/settings/playback", "settingsPlayback", T::slide, kSettingsPage},
    {"/settings/display", "settingsDisplay", T::slide, kSettingsPage},
    {"/settings/data", "settingsData", T::slide, kSettingsPage},
    {"/settings/services", "settingsServices", T::slide, kSettingsPage},
    {"/settings/about/attributions", "attributions", T::slide, kAttributionsPage},
    {"/settings/about", "settingsAbout", T::slide, kSettingsPage},
    {"/settings/appearance", "appearance", T::slide, kAppearancePage},
    {"/settings/add-source", "addSource", T::standard, kSourceSetupPage},
    {"/settings/sources/:sourceId/share", "sourceShare", T::standard, kSourceSharePage},
    {"/settings/sources/:sourceId/diagnostic", "sourceDiagnostic", T::slide, kSourceDiagnosticPage},
    {"/settings/sources/:sourceId/refresh-schedule", "sourceRefreshSchedule", T::slide,
     kSourceRefreshSchedulePage},
    {"/settings/stremio-addons", "stremioAddons", T::standard, kStremioAddonsPage},
    {"/stremio-detail/:type/:id", "stremioDetail", T::standard, kStremioDetailPage},
    {"/stats", "stats", T::standard, kStatsPage},
    {"/stats/recap", "recap", T::standard, kRecapPage},
    {"/debug", "debug", T::standard, kDebugLogPage},
    {"/downloads", "downloads", T::standard, kDownloadsPage},
    {"/lists", "lists", T::fade, kCustomListsPage},
    {"/lists/:listId", "listDetail", T::slide, kCustomListDetailPage},
    {"/l/:token", "sharedList", T::standard, kSharedListPreviewPage},
    {"/subscriptions/:sourceListId", "subscription", T::slide, kSubscriptionDetailPage},
    {kInvalidLinkLocation, "invalidLink", T::standard, kInvalidLinkPage},
};

// The route-level redirect of the route named `name`, if it has one.
RedirectFn redirectOf(std::string_view name) {
  if (name == "settingsCustomization") {
    // The interface scale moved to the appearance screen: same query.
    return [](const RouterState& s) -> std::optional<std::string> {
      // An absent setting also differs from this text and therefore stays on the customization
      // screen.
      if (settingArg(s) != "interface-scale") return std::nullopt;
      const Location loc = Location::parse(s.location);
      std::string target = "/settings/appearance";
      // The whole query is carried over, so "?setting=interface-scale&x=1" arrives complete on the
      // appearance screen. The "?" is added only when text follows it.
      if (!loc.queryText.empty()) target += "?" + loc.queryText;
      return target;
    };
  }
  if (name == "player") {
    return [](const RouterState& s) -> std::optional<std::string> {
      // The payload is not part of the location, so opening "/player" by its address alone leads
      // to the home page.
      if (isValidPlayerRouteData(s.extra)) return std::nullopt;
      return std::string("/home");
    };
  }
  if (name == "favorites") {
    return [](const RouterState& s) -> std::optional<std::string> {
      // Uses the same acceptance test as the title and the arguments, so a payload that passes
      // here also yields both.
      if (favoritesRouteData(s.extra)) return std::nullopt;
      return std::string("/home");
    };
  }
  // Settings that moved to another category's screen.
  static const std::pair<const char*, std::pair<const char*, const char*>> kMoved[] = {
      {"settingsNotifications", {"trakt", "/settings/services?setting=trakt"}},
      {"settingsSources", {"tmdb", "/settings/services?setting=tmdb"}},
      {"settingsPlayback", {"subtitles", "/settings/services?setting=subtitles"}},
      {"settingsDisplay", {"hidden-categories", "/settings/sources?setting=hidden-categories"}},
      {"settingsAbout", {"diagnostics", "/settings/sources?setting=source-diagnostic"}},
  };
  // The first entry for a route wins, so a second moved setting for the same route would not be
  // reached in this form. Targets are fixed texts and drop other query values:
  // "/settings/about?setting=diagnostics&x=1" becomes
  // "/settings/sources?setting=source-diagnostic". No chain arises, because the sources route
  // moves only "tmdb" on and the services route has no redirect.
  for (const auto& [route, move] : kMoved) {
    if (name == route) return settingMovesTo(move.first, move.second);
  }
  // An empty function stands for a route without a redirect of its own.
  return {};
}

std::vector<RouteDef> buildTable() {
  std::vector<RouteDef> r;
  r.reserve(std::size(kRouteRows));
  // Keeps the order of the rows, which is the matching order. The two detail forms do not compete:
  // "/detail/movie/550" has three segments and "/detail/imdb/movie/tt1" has four.
  for (const RouteRow& row : kRouteRows) {
    r.push_back(
        RouteDef{row.path, row.name, row.page, row.transition, redirectOf(row.name), false, {}});
  }
  return r;
}

}  // namespace

const std::vector<RouteDef>& ombrixRouteTable() {
  // Built on the first call and then shared, so returned references stay valid and later calls
  // cost nothing.
  static const std::vector<RouteDef> table = buildTable();
  return table;
}

// Tells whether a location has the shape of a route, not whether its arguments are accepted:
// "/detail/foo/abc" is known here, although detailRouteArgs refuses it.
bool isKnownRouteLocation(std::string_view location) {
  // The paths are split once, on the first call, since the table does not change afterwards.
  static const std::vector<std::vector<std::string>> patterns = [] {
    std::vector<std::vector<std::string>> out;
    for (const auto& def : ombrixRouteTable()) out.push_back(splitPathSegments(def.path));
    return out;
  }();
  const std::vector<std::string> segments = Location::parse(location).segments();
  for (const auto& pattern : patterns) {
    // Segment counts must be equal, so a pattern does not match a longer location by its
    // beginning. This also keeps the index below within both lists.
    if (pattern.size() != segments.size()) continue;
    bool ok = true;
    for (size_t i = 0; i < pattern.size() && ok; ++i) {
      // A segment starting with ":" takes any text; the others must be equal, including case. The
      // loop stops at the first difference.
      ok = pattern[i].starts_with(':') || pattern[i] == segments[i];
    }
    if (ok) return true;
  }
  return false;
}

// Maps a route name to the category its settings page opens. The two can differ: "settingsDisplay"
// gives "appearance", while the route named "appearance" has no entry.
std::string settingsCategoryOf(const RouterState& state) {
  static const std::vector<std::pair<std::string, std::string>> categories = {
      {"settingsNotifications", "notifications"},
      {"settingsAdvancedPlayback", "advancedPlayback"},
      {"settingsAccount", "account"},
      {"settingsSources", "sources"},
      {"settingsPlayback", "playback"},
      {"settingsDisplay", "appearance"},
      {"settingsData", "data"},
      {"settingsServices", "services"},
      {"settingsAbout", "about"},
      {"settingsLive", "live"},
  };
  for (const auto& [name, category] : categories) {
    if (name == state.name) return category;
  }
  // Empty means no category, and routeArgs then leaves the key out.
  return {};
}

}  // namespace ombrix
