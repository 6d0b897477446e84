/*
 * Runs a SeasonalThemeNotificationListener against a real router and checks where a notification
 * tap leaves the app. Taps enter through a fake delivery, the signed-in state through an
 * overridden auth cell, and the permission to navigate through a coroutine that the test can hold,
 * refuse or make throw. A tap leads to the appearance setting once the user is signed in, a
 * browsing route is shown and the authorisation succeeds. The fixture's make() has to run before
 * signIn(), which reads the container that make() builds. A separate test checks when the host
 * keeps the dispatch provider watched as the player comes and goes.
 */
#include "app/seasonal_theme_notification_listener.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app/app_state.h"
#include "app/seasonal_theme_notification_host.h"
#include "base/async/clock.h"
#include "base/errors/errors.h"
#include "core/player/native_player_presentation.h"
#include "providers/profile_cells.h"
#include "providers/seasonal_theme_notification_cells.h"
#include "runtime/logging/app_logger.h"
#include "runtime/platform/async_gate.h"
#include "runtime/router/router.h"
#include "support/seasonal_notification_fakes.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::SettableAuth;

// The full location a handled tap ends on. Tests compare it with the query included, so the bare
// settings path does not count as having arrived.
constexpr const char* kSelector = "/settings/appearance?setting=visual-theme";

// All paths share one page name because the tests look at the router's state and not at a page.
// The start at /login is a route where a tap has to wait.
RouterConfig routes() {
  RouterConfig config;
  for (const char* path : {"/login", "/profiles", "/home", "/settings/appearance", "/player"})
    config.routes.push_back({.path = path, .page = "Page.qml"});
  config.initialLocation = "/login";
  return config;
}

// The listener over a real router and the readiness cell, with taps from a
// fake delivery and an authorisation the test answers.
class ListenerTest : public ::testing::Test {
 protected:
  void make(bool mobile = true) {
    // The listener was built on the old container, so it goes first when make() runs again, as it
    // does for each case of the refusal test.
    listener.reset();
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(seasonalThemeNotificationsMobileProvider.overrideWithValue(mobile));
    // The cast gives the override the interface type, while the fixture keeps its own pointer to
    // the same fake and adds taps through it.
    overrides.push_back(seasonalThemeNotificationDeliveryProvider.overrideWithValue(
        std::shared_ptr<SeasonalThemeNotificationDelivery>(delivery)));
    overrides.push_back(authProvider.overrideWith([] { return std::make_shared<SettableAuth>(); }));
    overrides.push_back(currentProfileProvider.overrideWith(
        [](state::Ref&) -> QCoro::Task<Profile> { co_return Profile{"p1"}; }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    listener = std::make_unique<SeasonalThemeNotificationListener>(
        *container, router, [this] { return authorize(this); });
  }

  // The fixture comes in as a parameter because a coroutine keeps its parameters in its own frame
  // while suspended. The count rises before the gate, so a test can see that an authorisation has
  // begun while it is still held.
  static QCoro::Task<bool> authorize(ListenerTest* self) {
    ++self->authorizations;
    // The local copy keeps the gate alive for the whole wait, even if the fixture's pointer is
    // replaced.
    if (auto gate = self->authorizationGate) co_await waitFor(gate);
    if (self->authorizationThrows) throw StateError("dialog failed");
    co_return self->allowed;
  }

  // Reading the profile cell after the auth change starts its load, and settle() lets that load
  // and the listener's reaction run.
  void signIn() {
    static_cast<SettableAuth&>(container->read(authProvider.notifier()))
        .set(SettableAuth::signedIn("u1"));
    (void)container->read(currentProfileProvider);
    settle();
  }
  void tap() {
    delivery->taps.add({VisualThemeId::christmas, 2025});
    settle();
  }
  // A fixed number of passes, not a wait for a condition, because several tests must show that
  // nothing happened and so have no condition to wait for.
  static void settle() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  }
  std::string location() const { return router.state().location; }

  // Made with the fixture and not in make(), so a test can leave a pending tap here before a
  // listener exists.
  std::shared_ptr<test::FakeSeasonalDelivery> delivery =
      std::make_shared<test::FakeSeasonalDelivery>();
  Router router{routes()};
  std::unique_ptr<state::ProviderContainer> container;
  // Declared after the delivery, the router and the container, so it is destroyed before the
  // things it was built on.
  std::unique_ptr<SeasonalThemeNotificationListener> listener;
  // While null, authorize() answers without waiting.
  std::shared_ptr<AsyncGate> authorizationGate;
  bool allowed = true;
  bool authorizationThrows = false;
  int authorizations = 0;
};

// "/homes" is refused although it begins with "/home", so the whole first segment has to match;
// "/series-calendar/2026" passes whatever follows that segment.
TEST(SeasonalThemeNotificationListenerRoutes, BrowsingRoutesByFirstSegment) {
  struct Case {
    const char* path;
    bool browsing;
  };
  for (const Case& c :
       {Case{"/home", true}, Case{"/settings/appearance", true}, Case{"/player", true},
        Case{"/series-calendar/2026", true}, Case{"/subscriptions", true}, Case{"/", false},
        Case{"", false}, Case{"/login", false}, Case{"/profiles", false},
        Case{"/onboarding", false}, Case{"/homes", false}})
    EXPECT_EQ(SeasonalThemeNotificationListener::isBrowsingRoute(c.path), c.browsing) << c.path;
}

// The pending tap must still be in the delivery at the end, which shows that it was neither acted
// on nor consumed.
TEST_F(ListenerTest, OnTheDesktopTapsAreNeverHeard) {
  make(false);
  signIn();
  router.go("/home");
  EXPECT_FALSE(listener->subscribedToTaps());
  EXPECT_EQ(delivery->taps.subscriberCount(), 0u);
  delivery->pendingTap = SeasonalThemeNotification{VisualThemeId::christmas, 2025};
  tap();
  EXPECT_EQ(location(), "/home");
  EXPECT_TRUE(delivery->pendingTap.has_value());
}

// The tap outlasts two obstacles in turn, being signed out and then the profile choice, which is
// no browsing route. It is spent by one authorisation on reaching /home.
TEST_F(ListenerTest, ATapWaitsForABrowsingRouteThenOpensTheSetting) {
  make();
  EXPECT_EQ(delivery->taps.subscriberCount(), 1u);
  tap();  // on the sign-in page, signed out
  EXPECT_TRUE(listener->tapPending());
  signIn();
  router.go("/profiles");
  settle();
  EXPECT_TRUE(listener->tapPending());
  EXPECT_EQ(location(), "/profiles");
  router.go("/home");
  settle();
  EXPECT_EQ(location(), kSelector);
  EXPECT_FALSE(listener->tapPending());
  EXPECT_EQ(authorizations, 1);
}

// With nowhere to go, the tap is dropped without asking for authorisation, hence the count of 0.
TEST_F(ListenerTest, WhereTheSelectorIsAlreadyShownTheTapIsCleared) {
  make();
  signIn();
  router.go(kSelector);
  tap();
  EXPECT_FALSE(listener->tapPending());
  EXPECT_EQ(authorizations, 0);

  // Without the query it is not the selector yet: go to the full address.
  router.go("/settings/appearance");
  tap();
  EXPECT_EQ(location(), kSelector);
}

// No tap is sent through the stream here. The listener has to take the stored one from the
// delivery, leaving it empty.
TEST_F(ListenerTest, ATapKeptBeforeListeningCountsAfterTheFirstFrame) {
  delivery->pendingTap = SeasonalThemeNotification{VisualThemeId::newYear, 2025};
  router.go("/home");
  make();
  signIn();
  EXPECT_FALSE(delivery->pendingTap.has_value());
  EXPECT_EQ(location(), kSelector);
}

TEST_F(ListenerTest, RefusedOrFailedAuthorisationDoesNotNavigate) {
  struct Case {
    const char* name;
    bool allowed;
    bool throws;
  };
  // The failed case sets allowed to true, so that the exception alone can be what stops the
  // navigation.
  for (const Case& c : {Case{"refused", false, false}, Case{"failed", true, true}}) {
    SCOPED_TRACE(c.name);
    allowed = c.allowed;
    authorizationThrows = c.throws;
    // The logger is shared by the whole process, so the entries are compared with the count before
    // this case.
    const size_t logged = AppLogger::instance().entries().size();
    router.go("/login");
    make();
    signIn();
    router.go("/home");
    tap();
    EXPECT_EQ(location(), "/home");
    EXPECT_FALSE(listener->tapPending());  // not kept
    const auto entries = AppLogger::instance().entries();
    // A refusal is an ordinary answer and logs nothing; an exception logs an entry.
    EXPECT_EQ(entries.size() > logged, c.throws);
    if (c.throws && !entries.empty()) {
      EXPECT_EQ(entries.back().tag, "notifications");
      EXPECT_EQ(entries.back().message, "Could not authorize seasonal theme navigation");
    }
  }
}

TEST_F(ListenerTest, LosingReadinessDuringTheAuthorisationVoidsIt) {
  make();
  signIn();
  router.go("/home");
  // Set before the tap, so that authorize() stops at the gate and the dialog counts as open during
  // the steps below.
  authorizationGate = std::make_shared<AsyncGate>();
  tap();
  ASSERT_EQ(authorizations, 1);
  // A second tap while the PIN dialog is open is ignored.
  tap();
  // Sign-out and back in while the dialog is open.
  static_cast<SettableAuth&>(container->read(authProvider.notifier()))
      .set(AuthState{AuthStatus::unauthenticated});
  // Lets the signed-out state take effect before signIn() replaces it.
  settle();
  signIn();
  authorizationGate->open();
  settle();
  // The authorisation answers yes, and the user is signed in on a browsing route again, yet the
  // answer belongs to the earlier session and must not navigate.
  EXPECT_EQ(location(), "/home");
  EXPECT_EQ(authorizations, 1);
  EXPECT_FALSE(listener->tapPending());
}

// The root application keeps the dispatch watched only while no player is in
// front (the player's route or an active player).
TEST(SeasonalThemeNotificationHost, WatchesTheDispatchWhileNoPlayerIsInFront) {
  FakeClock clock;
  AppLifecycleTracker tracker;
  NativePlayerPresentation native{std::make_unique<DetachedMethodChannel>("n")};
  Router router{routes()};
  router.go("/home");
  AppHooks hooks;
  // Captures the router by reference, so the router is declared before the app state that calls
  // this hook.
  hooks.currentPath = [&router] { return router.state().path; };
  AppState appState(std::move(hooks), tracker, native, clock);
  state::ProviderContainer container(
      {authProvider.overrideWith([] { return std::make_shared<SettableAuth>(); })});
  SeasonalThemeNotificationHost host(container, router, appState);
  EXPECT_TRUE(host.watchingDispatch());
  EXPECT_TRUE(container.exists(seasonalThemeNotificationProvider));

  // The path stays at /home here, so the active player alone ends the watch. Further down the
  // route alone does so, with the player inactive.
  tracker.setPlayerActive(true);
  EXPECT_FALSE(host.watchingDispatch());
  tracker.setPlayerActive(false);
  EXPECT_TRUE(host.watchingDispatch());

  router.go("/player");
  // The path hook is only read on request, so the test announces the route change itself after
  // moving the router.
  appState.routeChanged();
  EXPECT_FALSE(host.watchingDispatch());
  router.go("/home");
  appState.routeChanged();
  EXPECT_TRUE(host.watchingDispatch());
  // On the desktop the dispatch completes at once, doing nothing.
  EXPECT_FALSE(test::await(container.read(seasonalThemeNotificationProvider.future())));
}

}  // namespace
}  // namespace ombrix
