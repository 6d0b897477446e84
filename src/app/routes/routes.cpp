#include "app/routes/routes.h"

#include "app/routes/route_args.h"
#include "runtime/router/location.h"
#include "runtime/router/router.h"

namespace ombrix {

namespace {

using T = RouteTransition;

// "<path>?setting=<value>" when the setting matches, else stay.
RedirectFn settingMovesTo(std::string setting, std::string target) {
  return [setting = std::move(setting),
          target = std::move(target)](const RouterState& s) -> std::optional<std::string> {
    if (settingArg(s) == setting) return target;
    return std::nullopt;
  };
}

RouteDef route(const char* path, const char* name, T transition,
               const char* page = kPlaceholderPage, RedirectFn redirect = {}) {
  return RouteDef{path, name, page, transition, std::move(redirect), false, {}};
}

std::vector<RouteDef> buildTable() {
  std::vector<RouteDef> r;
  r.reserve(54);
  r.push_back(route("/disclaimer", "disclaimer", T::standard, kDisclaimerPage));
  r.push_back(route("/login", "login", T::standard, kLoginPage));
  r.push_back(route("/forgot-password", "forgotPassword", T::standard, kForgotPasswordPage));
  r.push_back(route("/tv-login", "tvLogin", T::standard, kTvLoginPage));
  r.push_back(route("/pairing", "pairing", T::standard, kPairingPage));
  r.push_back(route("/link-device", "linkDevice", T::standard, kDeviceLinkPage));
  r.push_back(route("/profiles", "profiles", T::standard, kProfileSelectionPage));
  r.push_back(route("/onboarding", "onboarding", T::standard, kOnboardingPage));
  r.push_back(
      route("/onboarding/profile", "onboardingProfile", T::standard, kOnboardingProfilePage));
  r.push_back(route("/home", "home", T::standard, kHomePage));
  r.push_back(route("/settings/live", "settingsLive", T::slide, kSettingsPage));
  // The interface scale moved to the appearance screen: same query.
  r.push_back(route("/settings/customization", "settingsCustomization", T::slide,
                    kCustomizationPage, [](const RouterState& s) -> std::optional<std::string> {
                      if (settingArg(s) != "interface-scale") return std::nullopt;
                      const Location loc = Location::parse(s.location);
                      std::string target = "/settings/appearance";
                      if (!loc.queryText.empty()) target += "?" + loc.queryText;
                      return target;
                    }));
  r.push_back(
      route("/settings/live/channels", "channelManagement", T::slide, kChannelManagementPage));
  r.push_back(route("/channel/:id", "channel", T::slide, kChannelDetailPage));
  r.push_back(route("/detail/:type/:tmdbId", "detail", T::slide, kChannelDetailPage));
  r.push_back(route("/detail/imdb/:type/:imdbId", "imdbDetail", T::slide, kChannelDetailPage));
  r.push_back(route("/actor/:personId", "actor", T::slide, kActorProfilePage));
  r.push_back(route("/player", "player", T::player, kPlayerLaunchPage,
                    [](const RouterState& s) -> std::optional<std::string> {
                      if (isValidPlayerRouteData(s.extra)) return std::nullopt;
                      return std::string("/home");
                    }));
  r.push_back(route("/category/:catId", "category", T::fade, kCategoryPage));
  r.push_back(
      route("/iptv-collection/:collectionId", "iptvCollection", T::fade, kIptvCollectionPage));
  r.push_back(route("/stremio-catalog/:addonId/:type/:catalogId", "stremioCatalog", T::fade,
                    kStremioCatalogPage));
  r.push_back(route("/recently-added/:type", "recentlyAdded", T::fade, kRecentlyAddedPage));
  r.push_back(route("/favorites", "favorites", T::fade, kFavoritesPage,
                    [](const RouterState& s) -> std::optional<std::string> {
                      if (favoritesRouteData(s.extra)) return std::nullopt;
                      return std::string("/home");
                    }));
  r.push_back(route("/search", "search", T::fade, kSearchPage));
  r.push_back(route("/series-calendar", "seriesCalendar", T::fade, kSeriesCalendarPage));
  r.push_back(route("/settings", "settings", T::standard, kSettingsPage));
  r.push_back(route("/settings/recordings", "recordings", T::standard, kRecordingsPage));
  r.push_back(route("/settings/search", "settingsSearch", T::slide, kSettingsSearchPage));
  r.push_back(route("/settings/notifications", "settingsNotifications", T::slide, kSettingsPage,
                    settingMovesTo("trakt", "/settings/services?setting=trakt")));
  r.push_back(
      route("/settings/playback/advanced", "settingsAdvancedPlayback", T::slide, kSettingsPage));
  r.push_back(route("/settings/account", "settingsAccount", T::slide, kSettingsPage));
  r.push_back(route("/settings/sources", "settingsSources", T::slide, kSettingsPage,
                    settingMovesTo("tmdb", "/settings/services?setting=tmdb")));
  r.push_back(route("/settings/playback", "settingsPlayback", T::slide, kSettingsPage,
                    settingMovesTo("subtitles", "/settings/services?setting=subtitles")));
  r.push_back(
      route("/settings/display", "settingsDisplay", T::slide, kSettingsPage,
            settingMovesTo("hidden-categories", "/settings/sources?setting=hidden-categories")));
  r.push_back(route("/settings/data", "settingsData", T::slide, kSettingsPage));
  r.push_back(route("/settings/services", "settingsServices", T::slide, kSettingsPage));
  r.push_back(route("/settings/about/attributions", "attributions", T::slide, kAttributionsPage));
  r.push_back(route("/settings/about", "settingsAbout", T::slide, kSettingsPage,
                    settingMovesTo("diagnostics", "/settings/sources?setting=source-diagnostic")));
  r.push_back(route("/settings/appearance", "appearance", T::slide, kAppearancePage));
  r.push_back(route("/settings/add-source", "addSource", T::standard, kSourceSetupPage));
  r.push_back(
      route("/settings/sources/:sourceId/share", "sourceShare", T::standard, kSourceSharePage));
  r.push_back(route("/settings/sources/:sourceId/diagnostic", "sourceDiagnostic", T::slide,
                    kSourceDiagnosticPage));
  r.push_back(route("/settings/sources/:sourceId/refresh-schedule", "sourceRefreshSchedule",
                    T::slide, kSourceRefreshSchedulePage));
  r.push_back(route("/settings/stremio-addons", "stremioAddons", T::standard, kStremioAddonsPage));
  r.push_back(route("/stremio-detail/:type/:id", "stremioDetail", T::standard, kStremioDetailPage));
  r.push_back(route("/stats", "stats", T::standard, kStatsPage));
  r.push_back(route("/stats/recap", "recap", T::standard, kRecapPage));
  r.push_back(route("/debug", "debug", T::standard, kDebugLogPage));
  r.push_back(route("/downloads", "downloads", T::standard, kDownloadsPage));
  r.push_back(route("/lists", "lists", T::fade, kCustomListsPage));
  r.push_back(route("/lists/:listId", "listDetail", T::slide, kCustomListDetailPage));
  r.push_back(route("/l/:token", "sharedList", T::standard, kSharedListPreviewPage));
  r.push_back(
      route("/subscriptions/:sourceListId", "subscription", T::slide, kSubscriptionDetailPage));
  r.push_back(route(kInvalidLinkLocation, "invalidLink", T::standard, kInvalidLinkPage));
  return r;
}

}  // namespace

const std::vector<RouteDef>& ombrixRouteTable() {
  static const std::vector<RouteDef> table = buildTable();
  return table;
}

bool isKnownRouteLocation(std::string_view location) {
  static const std::vector<std::vector<std::string>> patterns = [] {
    std::vector<std::vector<std::string>> out;
    for (const auto& def : ombrixRouteTable()) out.push_back(splitPathSegments(def.path));
    return out;
  }();
  const std::vector<std::string> segments = Location::parse(location).segments();
  for (const auto& pattern : patterns) {
    if (pattern.size() != segments.size()) continue;
    bool ok = true;
    for (size_t i = 0; i < pattern.size() && ok; ++i) {
      ok = pattern[i].starts_with(':') || pattern[i] == segments[i];
    }
    if (ok) return true;
  }
  return false;
}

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
  return {};
}

}  // namespace ombrix
