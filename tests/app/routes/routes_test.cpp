/*
 * Checks the route table: which location resolves to which route, page and transition, and how
 * path, query and payload are read into typed arguments. A router without a global redirect is
 * sent to a location, and the argument helpers then read its state, so the tests cover matching
 * and reading together. Redirects that belong to single routes still apply, as the customization
 * case shows. Parsing and payload checks that need no navigation are called directly.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/routes/route_args.h"
#include "app/routes/routes.h"
#include "runtime/router/router.h"

namespace ombrix {
namespace {

// The routes alone: no global redirect, so each location shows its own page.
Router makeRouter() {
  RouterConfig config;
  config.routes = ombrixRouteTable();
  config.initialLocation = "/home";
  config.errorPage = kRouteErrorPage;
  return Router(std::move(config));
}

// Only the id varies, and it also feeds the name and the stream URL, so two channels can be told
// apart by any of these. The URL is plain data here.
Channel channel(const std::string& id) {
  return Channel{.id = id,
                 .sourceId = "s",
                 .name = id,
                 .streamUrl = "http://127.0.0.1/" + id,
                 .type = "live",
                 .createdAt = DateTime::utc(2026, 1, 1)};
}

TEST(Routes, EveryRouteResolvesWithItsTransition) {
  struct Row {
    const char* location;
    const char* name;
    RouteTransition transition;
  };
  using T = RouteTransition;
  // Parameter segments carry sample values, such as 42 in /channel/42. Nested locations must
  // report their own route and not the parent: /settings/live/channels gives channelManagement,
  // not settingsLive. The 51 rows and the two payload routes after the loop make up the 53 screens
  // counted at the end, so a new route needs a row here and a new total.
  const std::vector<Row> rows = {
      {"/disclaimer", "disclaimer", T::standard},
      {"/login", "login", T::standard},
      {"/forgot-password", "forgotPassword", T::standard},
      {"/tv-login", "tvLogin", T::standard},
      {"/pairing", "pairing", T::standard},
      {"/link-device", "linkDevice", T::standard},
      {"/profiles", "profiles", T::standard},
      {"/onboarding", "onboarding", T::standard},
      {"/onboarding/profile", "onboardingProfile", T::standard},
      {"/home", "home", T::standard},
      {"/settings/live", "settingsLive", T::slide},
      {"/settings/customization", "settingsCustomization", T::slide},
      {"/settings/live/channels", "channelManagement", T::slide},
      {"/channel/42", "channel", T::slide},
      {"/detail/movie/550", "detail", T::slide},
      {"/detail/imdb/movie/tt0137523", "imdbDetail", T::slide},
      {"/actor/287", "actor", T::slide},
      {"/category/c1", "category", T::fade},
      {"/iptv-collection/col1", "iptvCollection", T::fade},
      {"/stremio-catalog/addon/movie/top", "stremioCatalog", T::fade},
      {"/recently-added/movie", "recentlyAdded", T::fade},
      {"/search", "search", T::fade},
      {"/series-calendar", "seriesCalendar", T::fade},
      {"/settings", "settings", T::standard},
      {"/settings/recordings", "recordings", T::standard},
      {"/settings/search", "settingsSearch", T::slide},
      {"/settings/notifications", "settingsNotifications", T::slide},
      {"/settings/playback/advanced", "settingsAdvancedPlayback", T::slide},
      {"/settings/account", "settingsAccount", T::slide},
      {"/settings/sources", "settingsSources", T::slide},
      {"/settings/playback", "settingsPlayback", T::slide},
      {"/settings/display", "settingsDisplay", T::slide},
      {"/settings/data", "settingsData", T::slide},
      {"/settings/services", "settingsServices", T::slide},
      {"/settings/about/attributions", "attributions", T::slide},
      {"/settings/about", "settingsAbout", T::slide},
      {"/settings/appearance", "appearance", T::slide},
      {"/settings/add-source", "addSource", T::standard},
      {"/settings/sources/s1/share", "sourceShare", T::standard},
      {"/settings/sources/s1/diagnostic", "sourceDiagnostic", T::slide},
      {"/settings/sources/s1/refresh-schedule", "sourceRefreshSchedule", T::slide},
      {"/settings/stremio-addons", "stremioAddons", T::standard},
      {"/stremio-detail/movie/tt1", "stremioDetail", T::standard},
      {"/stats", "stats", T::standard},
      {"/stats/recap", "recap", T::standard},
      {"/debug", "debug", T::standard},
      {"/downloads", "downloads", T::standard},
      {"/lists", "lists", T::fade},
      {"/lists/l1", "listDetail", T::slide},
      {"/l/tok", "sharedList", T::standard},
      {"/subscriptions/sl1", "subscription", T::slide},
  };
  Router router = makeRouter();
  // One router serves all rows, so each step also shows that the name and transition of the
  // previous row are replaced. The location is added to the messages because the loop would
  // otherwise hide which row failed.
  for (const auto& row : rows) {
    router.go(row.location);
    EXPECT_EQ(router.state().name, row.name) << row.location;
    EXPECT_EQ(router.state().transition, row.transition) << row.location;
    EXPECT_FALSE(router.state().error) << row.location;
  }
  // The two payload routes need their payload to stay.
  RouteExtraMap favourites{{"title", std::string("Films")}, {"kind", std::string("movie")}};
  // A title and a kind are enough for this route; a list of channels is not required.
  router.go("/favorites", favourites);
  EXPECT_EQ(router.state().name, "favorites");
  EXPECT_EQ(router.state().transition, T::fade);
  RouteExtraMap request{{"streamUrl", std::string("http://127.0.0.1/a.ts")}};
  // A stream URL alone makes an acceptable player request.
  router.go("/player", request);
  EXPECT_EQ(router.state().name, "player");
  EXPECT_EQ(router.state().transition, T::player);
  // 53 screens and the invalid-link page.
  EXPECT_EQ(ombrixRouteTable().size(), 54u);
}

TEST(Routes, TheVisualThemeSettingOpensTheAppearancePage) {
  Router router = makeRouter();
  for (const char* location :
       {"/settings/appearance", "/settings/appearance?setting=visual-theme"}) {
    // Both forms open the same page, while the location keeps its query exactly as given.
    router.go(location);
    EXPECT_EQ(router.state().page, kAppearancePage) << location;
    EXPECT_EQ(router.state().location, location);
  }
}

TEST(Routes, UnknownLocationShowsTheErrorPageWithItsText) {
  Router router = makeRouter();
  // The failed location is kept whole, query included, so the error page can show it.
  router.go("/no/such/page?x=1");
  EXPECT_EQ(router.state().page, kRouteErrorPage);
  EXPECT_EQ(router.state().location, "/no/such/page?x=1");
  EXPECT_TRUE(router.state().error);
}

TEST(Routes, PayloadTravelsIntact) {
  Router router = makeRouter();
  std::vector<Channel> channels = {channel("a"), channel("b")};
  RouteExtraMap payload{{"title", std::string("Mine")}, {"channels", channels}};
  // Pushing, unlike going, keeps this entry below the next one; the pop further down relies on
  // that.
  router.push("/favorites", payload);
  const auto data = favoritesRouteData(router.state().extra);
  // These assertions stop the test before an empty optional is dereferenced.
  ASSERT_TRUE(data);
  EXPECT_EQ(data->title, "Mine");
  ASSERT_TRUE(data->channels);
  ASSERT_EQ(data->channels->size(), 2u);
  EXPECT_EQ((*data->channels)[1].id, "b");
  EXPECT_FALSE(data->kind);

  // A payload need not be a map: this route takes a plain string as its title. It is wrapped in
  // std::string because a bare literal would be passed as a character pointer, a different type.
  router.push("/lists/l1", std::string("Weekend"));
  EXPECT_EQ(listRouteTitle(router.state()), "Weekend");
  router.pop();
  // After the pop the first entry is on top again, with its own payload and not the string pushed
  // over it.
  EXPECT_EQ(favoritesRouteData(router.state().extra)->title, "Mine");

  // A redirect keeps the payload for the page it lands on.
  RouteExtraMap category{{"name", std::string("Sports")}};
  router.go("/settings/customization?setting=interface-scale", category);
  // With this setting in the query, the customization location lands on the appearance page;
  // without it, as in the table above, it keeps its own.
  EXPECT_EQ(router.state().name, "appearance");
  EXPECT_TRUE(routeExtraMap(router.state()));
}

TEST(Routes, RouteArguments) {
  Router router = makeRouter();

  // The flag is true although its value is 0, since presence alone decides.
  router.go("/detail/series/1399?fromQuality=0");
  auto detail = detailRouteArgs(router.state());
  ASSERT_TRUE(detail);
  EXPECT_EQ(*detail, (DetailRouteArgs{1399, CatalogueContentType::series, true}));
  router.go("/detail/movie/550");
  EXPECT_EQ(*detailRouteArgs(router.state()),
            (DetailRouteArgs{550, CatalogueContentType::movie, false}));
  for (const char* invalid :
       {"/detail/movie/abc", "/detail/live/550", "/detail/movie/5x", "/detail/movie/%20"}) {
    // Each location breaks one part: letters for an id, a type without detail pages, a trailing
    // letter after digits, and an encoded space. The result is empty in each case, never a partly
    // filled value.
    router.go(invalid);
    EXPECT_FALSE(detailRouteArgs(router.state())) << invalid;
  }

  // A parameter without any value counts as present too.
  router.go("/channel/42?fromQuality");
  EXPECT_TRUE(fromQualityFlag(router.state()));

  router.go("/profiles?notificationProfileId=p1&notificationTmdbId=12");
  EXPECT_EQ(profilesRouteArgs(router.state()), (ProfilesRouteArgs{"p1", 12}));
  // A number that does not parse is dropped as if it were absent, and does not make the whole
  // result fail.
  router.go("/profiles?notificationTmdbId=twelve");
  EXPECT_EQ(profilesRouteArgs(router.state()), (ProfilesRouteArgs{std::nullopt, std::nullopt}));

  router.go("/login?mode=signup");
  EXPECT_TRUE(loginSignupMode(router.state()));
  router.go("/login");
  EXPECT_FALSE(loginSignupMode(router.state()));

  router.go("/search?discover=1");
  EXPECT_TRUE(searchDiscoverFlag(router.state()));

  router.go("/actor/abc");
  EXPECT_FALSE(actorRouteArgs(router.state()));
  router.go("/actor/287");
  EXPECT_EQ(actorRouteArgs(router.state()), 287);

  router.go("/category/c1");
  EXPECT_EQ(categoryRouteArgs(router.state()), (CategoryRouteArgs{"c1", "Category", std::nullopt}));
  // A payload of the wrong type is ignored, so the name falls back to the same default as with no
  // payload.
  router.go("/category/c1", std::string("not a map"));
  EXPECT_EQ(categoryRouteArgs(router.state()).name, "Category");
  // The encoded slash is decoded only after the path is split, so the id becomes c/1 and the
  // location still matches a route with one parameter.
  router.go("/category/c%2F1",
            RouteExtraMap{{"name", std::string("News")}, {"type", std::string("live")}});
  EXPECT_EQ(categoryRouteArgs(router.state()), (CategoryRouteArgs{"c/1", "News", "live"}));

  // The installation comes from the query and the other ids from the path; the title has no
  // payload and takes its default.
  router.go("/stremio-catalog/com.addon/movie/top?installation=i1");
  EXPECT_EQ(stremioCatalogRouteArgs(router.state()),
            (StremioCatalogRouteArgs{"com.addon", "i1", "movie", "top", "Catalog"}));

  EXPECT_EQ(recentlyAddedRouteArgs("series").type, CatalogueContentType::series);
  // As with the titles, a type other than series is read as movie.
  EXPECT_EQ(recentlyAddedRouteArgs("live").type, CatalogueContentType::movie);

  router.go("/subscriptions/sl1");
  // No payload was passed, so the generic title is used.
  EXPECT_EQ(listRouteTitle(router.state()), "List");

  // The display location belongs to the appearance category, so the category cannot be read off
  // the path.
  router.go("/settings/display?setting=theme");
  EXPECT_EQ(settingsCategoryOf(router.state()), "appearance");
  EXPECT_EQ(settingArg(router.state()), "theme");
}

TEST(Routes, FavouritesPayloadAcceptance) {
  // The four rejections are no payload at all, a title with neither kind nor channels, a title
  // with an unknown kind, and a kind without a title. A title is needed together with a known kind
  // or, as in the payload test, with channels.
  EXPECT_FALSE(favoritesRouteData(std::any()));
  EXPECT_FALSE(favoritesRouteData(RouteExtraMap{{"title", std::string("T")}}));
  EXPECT_FALSE(favoritesRouteData(
      RouteExtraMap{{"title", std::string("T")}, {"kind", std::string("music")}}));
  EXPECT_FALSE(favoritesRouteData(RouteExtraMap{{"kind", std::string("movie")}}));
  const auto live =
      favoritesRouteData(RouteExtraMap{{"title", std::string("T")}, {"kind", std::string("live")}});
  ASSERT_TRUE(live);
  EXPECT_EQ(live->kind, CatalogueContentType::live);
  EXPECT_FALSE(live->channels);
}

TEST(Routes, PlayerRequestValidity) {
  using M = RouteExtraMap;
  // A request needs a stream URL that is not blank; two spaces count as blank. Being live does not
  // make up for a missing URL by itself, and a bare string is not taken as a request.
  EXPECT_TRUE(isValidPlayerRouteData(M{{"streamUrl", std::string("http://h/a")}}));
  EXPECT_FALSE(isValidPlayerRouteData(M{{"streamUrl", std::string("  ")}}));
  EXPECT_FALSE(isValidPlayerRouteData(M{{"isLive", true}}));
  EXPECT_FALSE(isValidPlayerRouteData(std::string("http://h/a")));
  std::vector<Channel> list = {channel("a")};
  // An empty URL passes when the request is live and brings at least one channel. The next check
  // empties the list and is refused, so the list's content matters and not just its presence.
  EXPECT_TRUE(isValidPlayerRouteData(
      M{{"streamUrl", std::string("")}, {"isLive", true}, {"liveChannels", list}}));
  EXPECT_FALSE(isValidPlayerRouteData(M{
      {"streamUrl", std::string("")}, {"isLive", true}, {"liveChannels", std::vector<Channel>{}}}));
}

TEST(Routes, KnownLocations) {
  // The query is left out of the match. An encoded slash stays inside its segment, while
  // /detail/movie fails because the id segment is missing.
  EXPECT_TRUE(isKnownRouteLocation("/detail/movie/550?x=1"));
  EXPECT_TRUE(isKnownRouteLocation("/l/a%2Fb"));
  EXPECT_FALSE(isKnownRouteLocation("/detail/movie"));
  EXPECT_FALSE(isKnownRouteLocation("/unknown"));
}

TEST(ParseRouteInteger, DecimalOnly) {
  EXPECT_EQ(parseRouteInteger("550"), 550);
  EXPECT_EQ(parseRouteInteger("-3"), -3);
  EXPECT_EQ(parseRouteInteger("+7"), 7);
  // The whole text must be a number: a lone sign, a leading space, a trailing letter and a hex
  // prefix are all refused. The last value has 20 digits and exceeds the 64-bit range, whose
  // signed maximum has 19, so overflow gives no value and does not wrap or clamp.
  for (const char* bad : {"", "+", "abc", "5x", " 5", "0x10", "99999999999999999999"}) {
    EXPECT_FALSE(parseRouteInteger(bad)) << bad;
  }
}

}  // namespace
}  // namespace ombrix
