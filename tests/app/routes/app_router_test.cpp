#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/routes/app_router.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

struct RouterFixture {
  RedirectInputs in;
  KnownProfiles profiles;
  std::optional<std::string> selected;
  int clears = 0;

  RouterFixture() {
    in.disclaimerAccepted = true;
    in.signedIn = true;
    in.userId = "u1";
    in.startup.hasTokens = true;
    in.startup.profileId = "p1";
    in.profilesEmpty = false;
    selected = "p1";
    profiles.ids = std::vector<std::string>{"p1", "p2"};
  }
  AppRouterHooks hooks() {
    AppRouterHooks h;
    h.redirectInputs = [this] { return in; };
    h.knownProfiles = [this] { return profiles; };
    h.selectedProfileId = [this] { return selected; };
    h.clearSelectedProfile = [this] {
      ++clears;
      selected.reset();
      in.startup.profileId.reset();
    };
    return h;
  }
};

TEST(AppRouter, StartsAtTheInitialLocationThroughTheRedirect) {
  RouterFixture f;
  AppRouter withProfile(f.hooks());
  EXPECT_EQ(withProfile.router().state().location, "/home");

  f.in = RedirectInputs{};  // first start
  AppRouter fresh(f.hooks());
  EXPECT_EQ(fresh.router().state().location, "/disclaimer");
  // The flag settles as accepted: the refresh applies the rules.
  f.in.disclaimerAccepted = true;
  fresh.onDisclaimerSettled();
  EXPECT_EQ(fresh.router().state().location, "/login?mode=signup");
}

TEST(AppRouter, DeletedSelectedProfileSendsToManualSelection) {
  RouterFixture f;
  AppRouter app(f.hooks());
  app.router().go("/search");
  f.profiles.ids = std::vector<std::string>{"p2"};  // p1 was deleted elsewhere
  test::await(app.reconcileKnownProfiles());
  EXPECT_EQ(f.clears, 1);
  EXPECT_EQ(app.router().state().location, "/profiles?manual=1");
}

TEST(AppRouter, ReconciliationLeavesRecoveryPagesAndKnownProfilesAlone) {
  RouterFixture f;
  AppRouter app(f.hooks());
  app.router().go("/settings/account");
  test::await(app.reconcileKnownProfiles());
  EXPECT_EQ(f.clears, 0);  // the selected profile still exists

  f.profiles.ids = std::vector<std::string>{"p2"};
  test::await(app.reconcileKnownProfiles());
  EXPECT_EQ(f.clears, 1);
  EXPECT_EQ(app.router().state().location, "/settings/account");

  // Loading lists, signed-out users and unknown lists change nothing.
  f.selected = "p9";
  f.profiles.loading = true;
  test::await(app.reconcileKnownProfiles());
  f.profiles.loading = false;
  f.profiles.ids.reset();
  test::await(app.reconcileKnownProfiles());
  f.profiles.ids = std::vector<std::string>{"p2"};
  f.in.signedIn = false;
  test::await(app.reconcileKnownProfiles());
  EXPECT_EQ(f.clears, 1);
}

TEST(AppRouter, ReconciliationAfterTheRouterWentDoesNothing) {
  RouterFixture f;
  f.profiles.ids = std::vector<std::string>{"p2"};
  auto app = std::make_unique<AppRouter>(f.hooks());
  auto pending = app->reconcileKnownProfiles();
  app.reset();
  test::await(std::move(pending));
  EXPECT_EQ(f.clears, 0);
}

TEST(AppRouter, EmptyProfileListRedirectsOnRefresh) {
  RouterFixture f;
  AppRouter app(f.hooks());
  f.in.profilesEmpty = true;
  app.onProfilesLoaded();
  EXPECT_EQ(app.router().state().location, "/profiles?manual=1");
}

}  // namespace
}  // namespace ombrix
