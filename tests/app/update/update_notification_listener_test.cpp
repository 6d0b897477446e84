/*
 * Feeds an update notification listener by hand with taps, readiness changes, a resume signal and
 * ends of frames, and checks whether a tap opens /settings/about, waits or is dropped. The fixture
 * owns a real router and backs the listener's services with its own fields, so a test steers the
 * listener by setting ready, guardAnswer or guardGate. End-of-frame callbacks are only queued and
 * run when endFrame() is called, which is why a test that moves the router itself ends the frame
 * before checking the listener's reaction. Fields set before makeListener() describe the state at
 * launch.
 */
#include "app/update/update_notification_listener.h"

#include <gtest/gtest.h>

#include "runtime/platform/app_lifecycle_tracker.h"
#include "runtime/platform/async_gate.h"
#include "runtime/router/router.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

// A fake notification side: taps are delivered by hand, frames end by hand.
class ListenerTest : public ::testing::Test {
 protected:
  ListenerTest() {
    RouterConfig config;
    for (const char* path : {"/login", "/profiles", "/home", "/settings/about", "/search"})
      config.routes.push_back(RouteDef{path, "", "", RouteTransition::standard, {}, false, {}});
    config.initialLocation = "/login";
    router = std::make_unique<Router>(config);
  }

  // The service callbacks capture this, so the listener must not outlive the fixture's other
  // members.
  void makeListener() {
    UpdateNotificationServices s;
    s.router = router.get();
    // The returned function is the unsubscription. It empties the sink, which lets a test see that
    // the listener has let go.
    s.subscribeTaps = [this](std::function<void()> onTap) {
      tapSink = std::move(onTap);
      return std::function<void()>([this] { tapSink = {}; });
    };
    // The exchange hands the launch tap out once; a second call gets false.
    s.takePendingTap = [this] { return std::exchange(launchTap, false); };
    s.navigationReady = [this] { return ready; };
    s.subscribeReadiness = [this](std::function<void(bool)> onChange) {
      readinessSink = std::move(onChange);
      return std::function<void()>([this] { readinessSink = {}; });
    };
    // The call is counted before the gate and the answer is read after it, so a test can hold the
    // navigation halfway. Without a gate the guard answers without suspending.
    s.leaveGuard = [this]() -> QCoro::Task<bool> {
      ++guardCalls;
      if (guardGate) co_await waitFor(guardGate);
      co_return guardAnswer;
    };
    s.lifecycle = &lifecycle;
    s.endOfFrame = [this](std::function<void()> check) { frame.push_back(std::move(check)); };
    listener = std::make_unique<UpdateNotificationListener>(std::move(s));
    endFrame();  // the first frame
  }
  // A check may queue another one, so the list is swapped out before it is walked and the new
  // entries run in the next round. Five rounds at most keep a check that queues itself again from
  // looping forever.
  void endFrame() {
    for (int i = 0; i < 5 && !frame.empty(); ++i) {
      auto checks = std::exchange(frame, {});
      for (auto& check : checks) check();
    }
  }
  void tap() {
    ASSERT_TRUE(tapSink);
    tapSink();
    endFrame();
  }
  // The field changes before the callback, so a listener that asks navigationReady() from within
  // it sees the new value.
  void setReady(bool value) {
    ready = value;
    if (readinessSink) readinessSink(value);
    endFrame();
  }
  std::string path() const { return router->state().path; }

  std::unique_ptr<Router> router;
  AppLifecycleTracker lifecycle{AppLifecycleState::resumed};
  std::function<void()> tapSink;
  std::function<void(bool)> readinessSink;
  std::vector<std::function<void()>> frame;
  bool launchTap = false;
  bool ready = true;
  bool guardAnswer = true;
  int guardCalls = 0;
  std::shared_ptr<AsyncGate> guardGate;
  // Declared last and so destroyed first: its unsubscriptions still find the sinks and the router
  // alive.
  std::unique_ptr<UpdateNotificationListener> listener;
};

TEST_F(ListenerTest, TapWaitsOnSignInUntilHomeThenOpensAbout) {
  makeListener();
  tap();
  EXPECT_EQ(path(), "/login");
  EXPECT_TRUE(listener->pending());
  router->go("/profiles");
  endFrame();
  EXPECT_EQ(path(), "/profiles");
  router->go("/home");
  endFrame();
  EXPECT_EQ(path(), "/settings/about");
  EXPECT_FALSE(listener->pending());
  // Neither /login nor /profiles reached the guard; it was asked once, at /home.
  EXPECT_EQ(guardCalls, 1);
}

TEST_F(ListenerTest, TapOnTheAboutPageIsConsumedWithoutNavigating) {
  router->go("/settings/about");
  makeListener();
  tap();
  EXPECT_FALSE(listener->pending());
  EXPECT_EQ(guardCalls, 0);
  EXPECT_EQ(router->stack().size(), 1u);
  router->go("/home");
  endFrame();
  EXPECT_EQ(path(), "/home") << "a consumed tap opens nothing later";
}

TEST_F(ListenerTest, LaunchTapAndWaitingConditions) {
  // The tap that launched the application waits until navigation is ready.
  router->go("/search");
  launchTap = true;
  ready = false;
  makeListener();
  EXPECT_TRUE(listener->pending());
  EXPECT_EQ(path(), "/search");
  setReady(true);
  EXPECT_EQ(path(), "/settings/about");

  // A tap while the guard refuses: the user stays, the tap is consumed.
  router->go("/home");
  guardAnswer = false;
  tap();
  EXPECT_EQ(path(), "/home");
  EXPECT_FALSE(listener->pending());

  // A resume lets a waiting tap through.
  guardAnswer = true;
  ready = false;  // not announced: only a later event finds it ready
  tap();
  EXPECT_TRUE(listener->pending());
  ready = true;
  // The tracker already stands at resumed, so the signal is emitted directly to stand for a new
  // resume.
  emit lifecycle.lifecycleChanged(AppLifecycleState::resumed);
  endFrame();
  EXPECT_EQ(path(), "/settings/about");
}

TEST_F(ListenerTest, OvertakenNavigationIsDropped) {
  router->go("/home");
  makeListener();
  guardGate = std::make_shared<AsyncGate>();

  // Sign-out while the guard is open: readiness is lost, nothing follows.
  tap();
  EXPECT_TRUE(listener->opening());
  const uint64_t before = listener->generation();
  setReady(false);
  EXPECT_EQ(listener->generation(), before + 1);
  // Readiness is back before the guard answers, so checking only the current readiness at that
  // point would wrongly let the old navigation through. The generation raised by the loss tells
  // the two apart.
  setReady(true);
  guardGate->open();
  endFrame();
  EXPECT_EQ(path(), "/home");
  EXPECT_FALSE(listener->opening());

  // The user moved on while the guard was open.
  guardGate = std::make_shared<AsyncGate>();
  tap();
  router->go("/search");
  guardGate->open();
  endFrame();
  EXPECT_EQ(path(), "/search");

  // A tap during a navigation is handled after it.
  guardGate = std::make_shared<AsyncGate>();
  tap();
  tap();
  EXPECT_TRUE(listener->pending());
  guardGate->open();
  endFrame();
  EXPECT_EQ(path(), "/settings/about");
  EXPECT_FALSE(listener->pending()) << "the second tap found the about page";
}

TEST_F(ListenerTest, GoneListenerUnsubscribes) {
  makeListener();
  EXPECT_TRUE(tapSink);
  listener.reset();
  EXPECT_FALSE(tapSink);
  EXPECT_FALSE(readinessSink);
  router->go("/home");  // no listener left on the router
  endFrame();
  EXPECT_EQ(path(), "/home");
}

}  // namespace
}  // namespace ombrix
