#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/errors/errors.h"
#include "runtime/router/router.h"
#include "runtime/router/router_model.h"
#include "runtime/state/state.h"

namespace ombrix {
namespace {

std::vector<RouteDef> table() {
  return {
      {.path = "/login", .name = "login", .page = "Login.qml"},
      {.path = "/home", .name = "home", .page = "Home.qml"},
      {.path = "/series/:id",
       .name = "series",
       .page = "Series.qml",
       .transition = RouteTransition::slide,
       .routes = {{.path = "season/:n",
                   .name = "season",
                   .page = "Season.qml",
                   .transition = RouteTransition::fade}}},
      {.path = "/detail/:type/:tmdbId", .name = "detail", .page = "Detail.qml"},
      {.page = "Shell.qml",
       .shell = true,
       .routes = {{.path = "/live", .name = "live", .page = "Live.qml"}}},
      {.path = "/settings/customization",
       .page = "Customization.qml",
       .redirect = [](const RouterState& s) -> std::optional<std::string> {
         if (s.queryValue("setting") == "interface-scale")
           return "/settings/appearance?setting=interface-scale";
         return std::nullopt;
       }},
      {.path = "/settings/appearance", .page = "Appearance.qml"},
      {.path = "/loop-a",
       .page = "A.qml",
       .redirect = [](const RouterState&) { return std::optional<std::string>("/loop-b"); }},
      {.path = "/loop-b",
       .page = "B.qml",
       .redirect = [](const RouterState&) { return std::optional<std::string>("/loop-a"); }},
  };
}

RouterConfig config(std::string initial = "/home") {
  RouterConfig c;
  c.routes = table();
  c.initialLocation = std::move(initial);
  c.errorPage = "Error.qml";
  return c;
}

TEST(Router, MatchesParametersQueryAndPercentDecodedSegments) {
  Router router(config("/detail/movie/550?fromQuality=0&title=Fight+Club%21"));
  const auto& s = router.state();
  EXPECT_EQ(s.page, "Detail.qml");
  EXPECT_EQ(s.pattern, "/detail/:type/:tmdbId");
  EXPECT_EQ(s.param("type"), "movie");
  EXPECT_EQ(s.param("tmdbId"), "550");
  EXPECT_EQ(s.queryValue("fromQuality"), "0");
  EXPECT_EQ(s.queryValue("title"), "Fight Club!");
  EXPECT_FALSE(s.queryValue("absent"));
  EXPECT_EQ(s.matchedLocation, "/detail/movie/550");

  router.go("/series/a%2Fb%20c");
  EXPECT_EQ(router.state().param("id"), "a/b c");
  router.go("/series/" + percentEncode("x/y?z"));
  EXPECT_EQ(router.state().param("id"), "x/y?z");
  router.go("/series/100%");  // a malformed escape stays as written
  EXPECT_EQ(router.state().param("id"), "100%");
}

TEST(Router, NestedRoutesStackTheirAncestorsAndShellsWrapChildren) {
  Router router(config());
  router.go("/series/7/season/2");
  ASSERT_EQ(router.stack().size(), 2u);
  EXPECT_EQ(router.stack()[0].page, "Series.qml");
  EXPECT_EQ(router.stack()[0].location, "/series/7");
  EXPECT_EQ(router.stack()[0].param("id"), "7");
  EXPECT_EQ(router.stack()[1].page, "Season.qml");
  EXPECT_EQ(router.stack()[1].param("n"), "2");
  EXPECT_EQ(router.stack()[1].param("id"), "7");
  EXPECT_EQ(router.stack()[1].transition, RouteTransition::fade);
  EXPECT_TRUE(router.canPop());

  router.go("/live");
  ASSERT_EQ(router.stack().size(), 1u);
  EXPECT_EQ(router.state().page, "Live.qml");
  EXPECT_EQ(router.state().shellPage, "Shell.qml");
}

TEST(Router, UnknownLocationShowsTheErrorPage) {
  Router router(config());
  router.go("/nowhere?x=1");
  EXPECT_EQ(router.state().page, "Error.qml");
  EXPECT_EQ(router.state().location, "/nowhere?x=1");
  EXPECT_EQ(router.state().error, "Page not found");
  EXPECT_FALSE(router.state().matched());
}

TEST(Router, RouteLevelRedirectKeepsQuery) {
  Router router(config());
  router.go("/settings/customization?setting=interface-scale");
  EXPECT_EQ(router.state().page, "Appearance.qml");
  EXPECT_EQ(router.state().queryValue("setting"), "interface-scale");
  router.go("/settings/customization?setting=other");
  EXPECT_EQ(router.state().page, "Customization.qml");
}

TEST(Router, RedirectLoopsAndLongChainsEndOnTheErrorPage) {
  Router router(config());
  router.go("/loop-a");
  EXPECT_EQ(router.state().page, "Error.qml");
  EXPECT_EQ(router.state().error, "Redirect loop");

  RouterConfig chain = config();
  chain.redirect = [](const RouterState& s) -> std::optional<std::string> {
    // /step/N -> /step/N+1, forever
    if (s.path.starts_with("/step/"))
      return "/step/" + std::to_string(std::stoi(s.path.substr(6)) + 1);
    return std::nullopt;
  };
  Router counting(chain);
  counting.go("/step/0");
  EXPECT_EQ(counting.state().page, "Error.qml");
  EXPECT_EQ(counting.state().error, "Too many redirects");
}

TEST(Router, FailingRedirectShowsTheErrorPageInsteadOfThrowing) {
  RouterConfig c = config();
  c.redirect = [](const RouterState& s) -> std::optional<std::string> {
    if (s.path == "/series/666") throw StateError("No profile selected");
    return std::nullopt;
  };
  Router router(c);
  router.push("/series/666");
  EXPECT_EQ(router.state().page, "Error.qml");
  EXPECT_EQ(router.state().error, "Redirect failed: No profile selected");
  EXPECT_TRUE(router.pop());
  EXPECT_EQ(router.state().location, "/home");
}

TEST(Router, GlobalRedirectRunsAgainWhenItsInputCellChanges) {
  struct Auth : state::Notifier<bool> {
    bool build(state::Ref&) override { return false; }
    void signIn() { setState(true); }
  };
  const auto signedIn = state::NotifierProvider<Auth>();
  state::ProviderContainer container;
  RouterConfig c = config("/home");
  c.redirect = [&](const RouterState& s) -> std::optional<std::string> {
    const bool in = container.read(signedIn);
    if (!in && s.matchedLocation != "/login") return "/login";
    if (in && s.matchedLocation == "/login") return "/home";
    return std::nullopt;
  };
  Router router(c);
  router.refreshOn(container, signedIn);
  EXPECT_EQ(router.state().location, "/login");
  router.push("/series/1");  // still guarded
  EXPECT_EQ(router.state().location, "/login");

  container.read(signedIn.notifier()).signIn();
  EXPECT_EQ(router.state().location, "/home");
  EXPECT_EQ(router.stack().size(), 1u);
}

TEST(Router, StackOperationsAndExtrasTravelIntact) {
  struct Payload {
    std::string title;
    std::vector<int> ids;
  };
  Router router(config());
  router.push("/series/1", Payload{"Lost", {4, 8, 15}});
  router.push("/detail/movie/2");
  ASSERT_EQ(router.stack().size(), 3u);
  router.replace("/detail/series/3");
  ASSERT_EQ(router.stack().size(), 3u);
  EXPECT_EQ(router.state().param("tmdbId"), "3");
  EXPECT_TRUE(router.pop());
  const auto* payload = router.state().extraAs<Payload>();
  ASSERT_NE(payload, nullptr);
  EXPECT_EQ(payload->title, "Lost");
  EXPECT_EQ(payload->ids, (std::vector<int>{4, 8, 15}));
  EXPECT_EQ(router.state().extraAs<std::string>(), nullptr);
  EXPECT_TRUE(router.pop());
  EXPECT_FALSE(router.canPop());
  EXPECT_FALSE(router.pop());
  EXPECT_EQ(router.state().location, "/home");

  // Every stack entry has its own key.
  router.push("/home");
  EXPECT_NE(router.stack()[0].pageKey, router.stack()[1].pageKey);
}

TEST(Router, NamedLocationsEncodeParameters) {
  Router router(config());
  EXPECT_EQ(router.namedLocation("series", {{"id", "a/b c"}}, {{"mode", "sign up"}}),
            "/series/a%2Fb%20c?mode=sign%20up");
  router.go(router.namedLocation("season", {{"id", "x y"}, {"n", "3"}}));
  EXPECT_EQ(router.state().param("id"), "x y");
  EXPECT_THROW(router.namedLocation("series"), StateError);
  EXPECT_THROW(router.namedLocation("nope"), StateError);
}

TEST(RouterModel, SignalsFollowTheStack) {
  Router router(config());
  RouterModel model(router);
  std::vector<std::string> events;
  QObject::connect(&model, &RouterModel::pushed, [&](const QVariantMap& e) {
    events.push_back("push " + e["page"].toString().toStdString() + " " +
                     e["transition"].toString().toStdString() + " " +
                     e["params"].toMap()["id"].toString().toStdString());
  });
  QObject::connect(&model, &RouterModel::popped, [&] { events.push_back("pop"); });
  QObject::connect(&model, &RouterModel::replaced, [&](const QVariantMap& e) {
    events.push_back("replace " + e["page"].toString().toStdString());
  });
  QObject::connect(&model, &RouterModel::reset, [&](const QVariantList& l) {
    events.push_back("reset " + std::to_string(l.size()));
  });
  model.push("/series/9");
  model.replace("/login");
  EXPECT_TRUE(model.pop());
  model.go("/series/1/season/1");
  EXPECT_EQ(model.depth(), 2);
  EXPECT_TRUE(model.canPop());
  EXPECT_EQ(events, (std::vector<std::string>{"push Series.qml slide 9", "replace Login.qml", "pop",
                                              "reset 2"}));
}

}  // namespace
}  // namespace ombrix
