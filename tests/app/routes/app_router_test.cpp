/*
 * Drives an AppRouter through hooks backed by plain test state, and checks where it navigates and
 * which follow-up work it starts. RouterFixture holds the inputs that the hooks read, so a test
 * edits a field and then calls one of the router's notifications to see the effect. WorkLog fills
 * the remaining hooks and records their names in call order. Work that runs asynchronously is
 * checked by pumping the event loop until enough steps are logged. Fixture and log are declared
 * before the router because the hooks capture them by pointer.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/routes/app_router.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

// The defaults describe a signed-in user with p1 selected out of p1 and p2, which the redirect
// sends to /home. Do not copy or move a fixture after calling hooks(), since the lambdas keep
// pointing at the original.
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
  // Each getter returns the field as it is at the time of the call, so later edits reach a router
  // that already exists.
  AppRouterHooks hooks() {
    AppRouterHooks h;
    h.redirectInputs = [this] { return in; };
    h.knownProfiles = [this] { return profiles; };
    h.selectedProfileId = [this] { return selected; };
    // The selection is held twice, in selected and in the start-up inputs. Both are reset, or the
    // redirect would still be told that p1 is chosen.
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
  // The selected p1 is missing from the new list, so the reconciliation clears it once and leaves
  // /search.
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

  // With p1 gone the selection is cleared here too, but the location stays: clearing and
  // navigating are separate outcomes.
  f.profiles.ids = std::vector<std::string>{"p2"};
  test::await(app.reconcileKnownProfiles());
  EXPECT_EQ(f.clears, 1);
  EXPECT_EQ(app.router().state().location, "/settings/account");

  // Loading lists, signed-out users and unknown lists change nothing.
  f.selected = "p9";
  // The selected p9 is not in the list, so each call below has a reason to clear it and one
  // condition that blocks this. Each condition is undone before the next is set, which tests them
  // one at a time, and the count stays at 1.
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
  // The task starts while the router lives and is awaited after its destruction. The list lacks
  // p1, so a clear would be due if the router were still there.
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

// Records the follow-up work in order; each asynchronous step is immediate.
struct WorkLog {
  std::vector<std::string> steps;
  bool freshnessFails = false;
  // The name is logged before the throw, so a failing step still appears in the log. Being a
  // coroutine, the lambda delivers its exception to whoever awaits the task, not at the call
  // itself.
  std::function<QCoro::Task<void>()> step(const std::string& name, bool fail = false) {
    return [this, name, fail]() -> QCoro::Task<void> {
      steps.push_back(name);
      if (fail) throw std::runtime_error(name + " failed");
      co_return;
    };
  }
  // Must run before the hooks are moved into the router. Several steps are set to fail so that the
  // tests can show the later ones still running.
  void fill(AppRouterHooks& h) {
    h.closePlayer = [this] { steps.push_back("closePlayer"); };
    h.refreshAnnouncements = [this] { steps.push_back("announcements"); };
    h.resetBootSyncForSessionChange = step("resetBootSync", true);
    h.syncProfilePreferences = [this]() -> QCoro::Task<bool> {
      steps.push_back("preferences");
      co_return true;
    };
    h.runBootSync = step("bootSync", true);
    h.reevaluateBootSync = step("reevaluate");
    h.refreshSeriesFreshness = step("freshness", true);
    h.setActivePreferenceProfile = [this](const std::string& id) {
      steps.push_back("active " + id);
    };
    h.syncChannelUserState = step("userState", true);
    h.syncLiveChannelOrder = step("channelOrder");
  }
};

TEST(AppRouterWork, ProfileChanges) {
  RouterFixture f;
  WorkLog log;
  AppRouterHooks hooks = f.hooks();
  log.fill(hooks);
  AppRouter app(std::move(hooks));

  // The first profile since start-up: preferences, start-up sync (its failure
  // ignored), then freshness; nothing further.
  app.onCurrentProfileChanged(std::nullopt, "p1");
  // The wait needs only a count; the full comparison then checks the order and that no extra step
  // slipped in.
  ASSERT_TRUE(test::processEventsUntil([&] { return log.steps.size() >= 3; }));
  EXPECT_EQ(log.steps, (std::vector<std::string>{"preferences", "bootSync", "freshness"}));

  // A switch: the player closes, the sync is re-evaluated; the new profile
  // becomes active and its channel state syncs (the order after both).
  log.steps.clear();
  app.onCurrentProfileChanged("p1", "p2");
  // Here freshness and userState both throw, yet "active p2" and channelOrder still follow them.
  ASSERT_TRUE(test::processEventsUntil([&] { return log.steps.size() >= 7; }));
  EXPECT_EQ(log.steps,
            (std::vector<std::string>{"closePlayer", "reevaluate", "freshness", "active p2",
                                      "preferences", "userState", "channelOrder"}));

  // The same profile again: only the active profile and the syncs.
  log.steps.clear();
  app.onCurrentProfileChanged("p2", "p2");
  ASSERT_TRUE(test::processEventsUntil([&] { return log.steps.size() >= 4; }));
  EXPECT_EQ(log.steps,
            (std::vector<std::string>{"active p2", "preferences", "userState", "channelOrder"}));

  log.steps.clear();
  // Losing the profile logs nothing during the call; the event loop is not run before the check.
  app.onCurrentProfileChanged("p2", std::nullopt);
  EXPECT_TRUE(log.steps.empty());
}

TEST(AppRouterWork, SignInAndSelectionChanges) {
  RouterFixture f;
  WorkLog log;
  AppRouterHooks hooks = f.hooks();
  log.fill(hooks);
  AppRouter app(std::move(hooks));

  f.in.signedIn = false;
  // The sign-in input is changed first because the redirect reads it through the hook. Both steps
  // are logged within the call, so no wait is needed.
  app.onAuthChanged(false, true);
  EXPECT_EQ(log.steps, (std::vector<std::string>{"closePlayer", "announcements"}));
  EXPECT_EQ(app.router().state().location, "/login");

  log.steps.clear();
  app.onSelectedProfileChanged(std::nullopt, "p1");
  EXPECT_TRUE(log.steps.empty());
  // Only giving up a selection starts work; gaining one, as above, does not. The failing reset
  // does not reach the test.
  app.onSelectedProfileChanged("p1", std::nullopt);
  ASSERT_TRUE(test::processEventsUntil([&] { return log.steps.size() >= 2; }));
  EXPECT_EQ(log.steps, (std::vector<std::string>{"closePlayer", "resetBootSync"}));
}

}  // namespace
}  // namespace ombrix
