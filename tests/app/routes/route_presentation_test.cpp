/*
 * Checks how a resolved route turns into the map that describes a page: its page override,
 * message, title and arguments, and also the timings of page transitions. The entries come from a
 * real Router over the full route table, so location parsing and decoration are tested together.
 */
#include <gtest/gtest.h>

#include "app/routes/route_args.h"
#include "app/routes/route_presentation.h"
#include "app/routes/routes.h"
#include "runtime/router/router.h"

namespace ombrix {
namespace {

// The map starts empty, so a key being present shows that the decoration wrote it. The optional
// extra travels as the navigation payload, such as a list's title.
QVariantMap entryFor(const std::string& location, std::any extra = {}) {
  RouterConfig config;
  config.routes = ombrixRouteTable();
  config.initialLocation = "/home";
  config.errorPage = kRouteErrorPage;
  Router router(std::move(config));
  router.go(location, std::move(extra));
  QVariantMap entry;
  decorateRouteEntry(router.state(), entry);
  return entry;
}

TEST(RoutePresentation, DetailLinksThatAreNotValidShowTheInvalidLinkPage) {
  // The first location has an id that is not a number; the second has a good id but a type that
  // detail pages do not accept.
  for (const char* location : {"/detail/movie/abc", "/detail/live/550"}) {
    const QVariantMap entry = entryFor(location);
    EXPECT_EQ(entry.value("page").toString(), kInvalidLinkPage) << location;
    EXPECT_EQ(entry.value("message").toString(), "Invalid detail link") << location;
  }
  // The flag counts by its presence, so fromQuality=0 still reads as true. A valid link leaves
  // "page" unset.
  const QVariantMap valid = entryFor("/detail/series/1399?fromQuality=0");
  EXPECT_FALSE(valid.contains("page"));
  const QVariantMap args = valid.value("args").toMap();
  EXPECT_EQ(args.value("tmdbId").toLongLong(), 1399);
  EXPECT_EQ(args.value("type").toString(), "series");
  EXPECT_TRUE(args.value("fromQuality").toBool());
}

TEST(RoutePresentation, TitlesAndArguments) {
  // A type other than series falls back to movies, so "live" gets the movie title.
  EXPECT_EQ(entryFor("/recently-added/live").value("title").toString(), "Recently Added Movies");
  EXPECT_EQ(entryFor("/recently-added/series").value("title").toString(), "Recently Added Series");
  EXPECT_EQ(entryFor("/category/c1").value("title").toString(), "Category");
  EXPECT_EQ(entryFor("/lists/l1", std::string("Weekend")).value("title").toString(), "Weekend");
  EXPECT_EQ(entryFor("/settings/live").value("title").toString(), "Live TV");
  EXPECT_EQ(entryFor(kInvalidLinkLocation).value("message").toString(),
            "This link can't be opened");

  const QVariantMap display = entryFor("/settings/display?setting=theme").value("args").toMap();
  EXPECT_EQ(display.value("category").toString(), "appearance");
  EXPECT_EQ(display.value("setting").toString(), "theme");
  const QVariantMap about = entryFor("/settings/about").value("args").toMap();
  // A missing setting is an invalid variant, not an empty string.
  EXPECT_FALSE(about.value("setting").isValid());

  // Every route has a title of its own.
  for (const auto& def : ombrixRouteTable()) {
    // Only the name is filled in, so a title must exist without parameters or payload.
    RouterState state;
    state.name = def.name;
    EXPECT_FALSE(routeTitle(state).isEmpty()) << def.path;
  }
}

TEST(RoutePresentation, TransitionTimings) {
  const PageTransitionSpec slide = pageTransitionSpec(RouteTransition::slide, false);
  EXPECT_EQ(slide.enterMs, 260);
  EXPECT_EQ(slide.exitMs, 200);
  EXPECT_DOUBLE_EQ(slide.slideOffset, 0.06);
  const PageTransitionSpec fade = pageTransitionSpec(RouteTransition::fade, false);
  EXPECT_EQ(fade.enterMs, 240);
  EXPECT_EQ(fade.exitMs, 180);
  EXPECT_DOUBLE_EQ(fade.startScale, 0.985);
  // The second argument asks for reduced motion, which brings both durations to 0 for all three
  // transitions.
  for (auto t : {RouteTransition::slide, RouteTransition::fade, RouteTransition::standard}) {
    const PageTransitionSpec reduced = pageTransitionSpec(t, true);
    EXPECT_EQ(reduced.enterMs, 0);
    EXPECT_EQ(reduced.exitMs, 0);
  }
}

}  // namespace
}  // namespace ombrix
