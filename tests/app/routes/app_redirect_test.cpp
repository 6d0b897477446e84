/*
 * Checks where the app lands for a given location and account state. landing() builds a router
 * from the app's route table and redirect function, navigates once and reports the final location,
 * so chains of redirects are tested as a whole. Two tests run it, one over a table of independent
 * cases and one through a first start step by step. The others call the deep-link, recovery-path
 * and start-location functions directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/routes/app_redirect.h"
#include "app/routes/routes.h"
#include "runtime/router/router.h"

namespace ombrix {
namespace {

// Accepts only the disclaimer; everything else keeps its default, so the sign-in rule comes into
// play next.
RedirectInputs signedOut() {
  RedirectInputs in;
  in.disclaimerAccepted = true;
  return in;
}

// A complete sign-in whose account has profiles but none selected. Whether sources exist is left
// unset, both as a value and as a hint, and the login cases expect that to count as having them.
RedirectInputs signedIn() {
  RedirectInputs in = signedOut();
  in.signedIn = true;
  in.userId = "user-1";
  in.startup.hasTokens = true;
  in.profilesEmpty = false;
  return in;
}

// Where navigating to `location` ends, redirects (global and route-level)
// followed as the router follows them.
std::string landing(const std::string& location, const RedirectInputs& in) {
  RouterConfig config;
  config.routes = ombrixRouteTable();
  // Starts on a page that no test asks for, so go() is a real change of location. The router is
  // new on each call and carries nothing over between cases.
  config.initialLocation = "/debug";
  config.errorPage = kRouteErrorPage;
  // Copies the inputs into the closure, because the router keeps the callback after this
  // statement.
  config.redirect = [in](const RouterState& s) { return ombrixRedirect(s, in); };
  Router router(std::move(config));
  router.go(location);
  // The prefix keeps a routing error from passing for a location.
  if (router.state().error) return "error:" + *router.state().error;
  return router.state().location;
}

struct Case {
  const char* what;
  RedirectInputs inputs;
  const char* location;
  const char* lands;
};

TEST(Redirect, LandsWhereTheRulesSay) {
  RedirectInputs fresh;  // first start: nothing accepted, nobody signed in

  // Loading outranks the missing acceptance: until the flag is known, the requested page stays.
  RedirectInputs disclaimerLoading;
  disclaimerLoading.disclaimerLoading = true;

  RedirectInputs noProfiles = signedIn();
  noProfiles.profilesEmpty = true;
  // profilesEmpty is still true in this copy, so the loading flag alone must hold back the
  // redirect to profile selection.
  RedirectInputs profilesLoading = noProfiles;
  profilesLoading.profilesLoading = true;

  RedirectInputs withProfile = signedIn();
  withProfile.startup.profileId = "p1";

  RedirectInputs noSources = signedIn();
  noSources.hasSources = false;
  RedirectInputs noSourcesHint = signedIn();
  noSourcesHint.startup.hasSourcesHint = false;
  // hasSources decides when it is set, and the hint only fills in while it is unset. With true
  // against a false hint, login goes to /profiles instead of /onboarding.
  RedirectInputs hintFalseButCellTrue = noSourcesHint;
  hintFalseButCellTrue.hasSources = true;
  // A known profile outranks missing sources: login ends at /home, not at /onboarding.
  RedirectInputs noSourcesWithProfile = noSources;
  noSourcesWithProfile.startup.profileId = "p1";

  RedirectInputs pending = signedIn();
  pending.startup.pendingCustomization = PendingProfileCustomization{"user-1", "p9", true};
  // A pending customisation counts only for the account it names. Its owner here is not user-1, so
  // login continues to /profiles.
  RedirectInputs otherAccountPending = signedIn();
  otherAccountPending.startup.pendingCustomization =
      PendingProfileCustomization{"someone-else", "p9", true};

  // Nobody is signed in yet, so the account is known only through tokenOwner. Its match with the
  // pending customisation keeps /onboarding open during loading, while /home still leads to
  // /login.
  RedirectInputs authLoadingPending = signedOut();
  authLoadingPending.authLoading = true;
  authLoadingPending.tokenOwner = "user-1";
  authLoadingPending.startup.pendingCustomization =
      PendingProfileCustomization{"user-1", "p9", false};

  // Rows name the last stop, not the first: signed out, / passes through /home and ends at /login.
  // Settings that moved to another page keep the rest of their query, as x=1 shows, and one that
  // did not move, such as version, stays put.
  const std::vector<Case> cases = {
      {"first start", fresh, "/login", "/disclaimer"},
      {"first start, any page", fresh, "/settings/account", "/disclaimer"},
      {"first start, deep link", fresh, "ombrix://home/", "/disclaimer"},
      {"accepted disclaimer goes to sign-up", signedOut(), "/disclaimer", "/login?mode=signup"},
      {"accepted disclaimer, signed in, goes on", withProfile, "/disclaimer", "/home"},
      {"disclaimer loading: no redirect at all", disclaimerLoading, "/settings", "/settings"},
      {"root becomes home then sign-in", signedOut(), "/", "/login"},
      {"root signed in", withProfile, "/", "/home"},
      {"signed out: settings", signedOut(), "/settings", "/login"},
      {"signed out: forgot password stays", signedOut(), "/forgot-password", "/forgot-password"},
      {"signed out: tv login stays", signedOut(), "/tv-login", "/tv-login"},
      {"signed out: shared list stays", signedOut(), "/l/abc", "/l/abc"},
      {"shared-list deep link", signedOut(), "ombrix://l/tok123", "/l/tok123"},
      {"detail deep link", withProfile, "ombrix://detail/movie/550", "/detail/movie/550"},
      {"deep link keeps its query", withProfile, "ombrix://search/?discover=1",
       "/search?discover=1"},
      {"unknown deep link", withProfile, "ombrix://nowhere/at/all", kInvalidLinkLocation},
      {"deep link with a traversal", withProfile, "ombrix://settings/../debug",
       kInvalidLinkLocation},
      {"empty profiles: home", noProfiles, "/home", "/profiles?manual=1"},
      {"empty profiles: settings stays", noProfiles, "/settings/account", "/settings/account"},
      {"empty profiles: onboarding stays", noProfiles, "/onboarding", "/onboarding"},
      {"empty profiles: already on manual selection", noProfiles, "/profiles?manual=1",
       "/profiles?manual=1"},
      {"profiles loading: no profile rule", profilesLoading, "/search", "/search"},
      {"login with sources, no profile", signedIn(), "/login", "/profiles"},
      {"login with sources and a profile", withProfile, "/login", "/home"},
      {"tv login with a profile", withProfile, "/tv-login", "/home"},
      {"login without sources", noSources, "/login", "/onboarding"},
      {"login with the hint false", noSourcesHint, "/login", "/onboarding"},
      {"the cell beats the hint", hintFalseButCellTrue, "/login", "/profiles"},
      {"login without sources, profile known", noSourcesWithProfile, "/login", "/home"},
      {"login with a pending customisation", pending, "/login", "/onboarding"},
      {"another account's customisation", otherAccountPending, "/login", "/profiles"},
      {"profiles with a profile", withProfile, "/profiles", "/home"},
      {"profiles manual stays", withProfile, "/profiles?manual=1", "/profiles?manual=1"},
      {"profiles without a profile stays", signedIn(), "/profiles", "/profiles"},
      {"profiles without sources", noSources, "/profiles", "/onboarding"},
      {"sign-in loading: resumed customisation", authLoadingPending, "/onboarding", "/onboarding"},
      {"sign-in loading: other page", authLoadingPending, "/home", "/login"},
      {"customization interface scale", withProfile,
       "/settings/customization?setting=interface-scale&x=1",
       "/settings/appearance?setting=interface-scale&x=1"},
      {"about diagnostics", withProfile, "/settings/about?setting=diagnostics",
       "/settings/sources?setting=source-diagnostic"},
      {"about other setting", withProfile, "/settings/about?setting=version",
       "/settings/about?setting=version"},
      {"notifications trakt", withProfile, "/settings/notifications?setting=trakt",
       "/settings/services?setting=trakt"},
      {"sources tmdb", withProfile, "/settings/sources?setting=tmdb",
       "/settings/services?setting=tmdb"},
      {"playback subtitles", withProfile, "/settings/playback?setting=subtitles",
       "/settings/services?setting=subtitles"},
      {"display hidden categories", withProfile, "/settings/display?setting=hidden-categories",
       "/settings/sources?setting=hidden-categories"},
      {"favourites without payload", withProfile, "/favorites", "/home"},
      {"player without request", withProfile, "/player", "/home"},
      {"unknown location, signed in", withProfile, "/nowhere", "error:Page not found"},
  };
  for (const auto& c : cases) {
    // landing() returns a std::string, so this compares contents although `lands` is a char
    // pointer.
    EXPECT_EQ(landing(c.location, c.inputs), c.lands) << c.what;
  }
}

// Follows one user through a first start by changing the inputs between navigations. With the
// disclaimer accepted, /disclaimer leads to the sign-up form, while /home leads to plain /login.
TEST(Redirect, DisclaimerThenSignInThenProfileSelection) {
  RedirectInputs in;
  EXPECT_EQ(landing("/home", in), "/disclaimer");
  in.disclaimerAccepted = true;  // the accept action wrote the flag
  EXPECT_EQ(landing("/disclaimer", in), "/login?mode=signup");
  EXPECT_EQ(landing("/home", in), "/login");
  in = signedIn();
  EXPECT_EQ(landing("/login", in), "/profiles");
  in.startup.profileId = "p1";
  EXPECT_EQ(landing("/profiles", in), "/home");
}

// The link's host becomes the first path segment. A trailing slash and the fragment are dropped,
// and the query stays.
TEST(Redirect, DeepLinkForms) {
  EXPECT_EQ(deepLinkLocation("ombrix://detail/movie/550"), "/detail/movie/550");
  EXPECT_EQ(deepLinkLocation("ombrix://home/"), "/home");
  EXPECT_EQ(deepLinkLocation("ombrix://home"), "/home");
  EXPECT_EQ(deepLinkLocation("ombrix://profiles/?manual=1#x"), "/profiles?manual=1");
  // The escaped slash must stay escaped: decoded, it would split one token into two path segments.
  EXPECT_EQ(deepLinkLocation("ombrix://l/a%2Fb"), "/l/a%2Fb");
  // A plain path or another scheme gives no location at all, even where the rest looks like a
  // known page.
  EXPECT_EQ(deepLinkLocation("/home"), std::nullopt);
  EXPECT_EQ(deepLinkLocation("https://detail/movie/1"), std::nullopt);
}

TEST(Redirect, ProfileRecoveryPaths) {
  for (const char* path : {"/settings", "/settings/account", "/onboarding", "/onboarding/profile",
                           "/l/tok", "/login", "/tv-login", "/forgot-password", "/disclaimer"}) {
    EXPECT_TRUE(isProfileRecoveryPath(path)) << path;
  }
  // Matching goes by whole segments: /lists and /link-device begin with /l but do not count, and
  // neither does /l without a token after it.
  for (const char* path : {"/profiles", "/home", "/lists", "/link-device", "/l"}) {
    EXPECT_FALSE(isProfileRecoveryPath(path)) << path;
  }
}

// The checks have a fixed order: tokens, a pending customisation of the owner, the selected
// profile, then the sources hint. The first one that applies decides.
TEST(ComputeInitialLocation, FromTheStartupCache) {
  const std::optional<std::string> owner = "acct-1";
  StartupHints none;
  EXPECT_EQ(computeInitialLocation(none, owner), "/login");

  StartupHints tokens{.hasTokens = true};
  EXPECT_EQ(computeInitialLocation(tokens, owner), "/profiles");  // hint absent

  StartupHints pending = tokens;
  pending.profileId = "p1";
  pending.pendingCustomization = PendingProfileCustomization{"acct-1", "p1", true};
  EXPECT_EQ(computeInitialLocation(pending, owner), "/onboarding");
  // With another owner or none, the customisation is skipped and the stored profile leads to
  // /home.
  EXPECT_EQ(computeInitialLocation(pending, std::string("acct-2")), "/home");
  EXPECT_EQ(computeInitialLocation(pending, std::nullopt), "/home");

  StartupHints withProfile = tokens;
  withProfile.profileId = "p1";
  // The false hint has no effect, because a profile is already selected.
  withProfile.hasSourcesHint = false;
  EXPECT_EQ(computeInitialLocation(withProfile, owner), "/home");

  // Without a profile the hint decides: false gives /onboarding, and true gives /profiles, just as
  // an absent hint did above.
  StartupHints noSources = tokens;
  noSources.hasSourcesHint = false;
  EXPECT_EQ(computeInitialLocation(noSources, owner), "/onboarding");
  noSources.hasSourcesHint = true;
  EXPECT_EQ(computeInitialLocation(noSources, owner), "/profiles");
}

}  // namespace
}  // namespace ombrix
