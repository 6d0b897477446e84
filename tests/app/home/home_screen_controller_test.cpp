/*
 * Drives the home screen controller with a fake clock and hand-set inputs, and checks which view
 * it builds, when it reloads and where it navigates. A test changes the fixture's inputs and calls
 * draw(), which has the controller read them and stores the resulting view. Timers fire only when
 * the test advances the clock; a fired retry calls back into the fixture, which notes the time and
 * draws again. Reloads never finish by themselves, so a test must follow them with fail() or
 * succeed() when it wants a result.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/home/home_screen_controller.h"
#include "base/async/clock.h"
#include "base/errors/errors.h"
#include "runtime/telemetry/telemetry.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

// An ordinary runtime error, which the controller retries. The StateError used further down takes
// another path and starts no retry.
std::exception_ptr networkFailure() {
  return std::make_exception_ptr(std::runtime_error("connection refused"));
}

// A page over a hand-driven source list: `in` is what the cells report.
struct HomeFixture {
  FakeClock clock;
  RecordingTelemetry telemetry;
  // Handed to the controller by value whenever it asks, so a change here has no effect until the
  // next build.
  HomeInputs in;
  std::vector<std::string> navigations;
  std::vector<int64_t> reloadsAtSeconds;
  std::optional<std::vector<std::string>> cached;
  int rebuilds = 0;
  HomeView view;
  std::unique_ptr<HomeScreenController> home;
  // Initialised from clock, so it must stay declared after it. Reload times are measured from
  // here.
  const DateTime start = clock.now();

  HomeFixture() {
    in.currentProfileId = "p1";
    in.selectedProfileId = "p1";
    in.startupProfileId = "p1";
    HomeScreenServices services;
    services.clock = &clock;
    services.telemetry = &telemetry;
    // The microsecond difference is divided down to whole seconds. Only the loading flag is
    // touched, so an error already in the inputs is still there when the view is drawn.
    services.reloadSources = [this] {
      reloadsAtSeconds.push_back(clock.now().difference(start).count() / 1'000'000);
      in.sources.loading = true;  // refreshing: the failure stays visible
      draw();
    };
    services.go = [this](const std::string& l) { navigations.push_back("go " + l); };
    services.push = [this](const std::string& l) { navigations.push_back("push " + l); };
    services.clearSelectedProfile = [this] { navigations.push_back("clear"); };
    // Completes without suspending, so a preloaded list can be checked as soon as start() returns.
    // The profile argument is ignored: the same list comes back for any profile.
    services.readSourcesCache =
        [this](std::string) -> QCoro::Task<std::optional<std::vector<std::string>>> {
      auto value = cached;
      co_return value;
    };
    // Runs the work at once instead of after a frame, so navigation caused by a draw is recorded
    // before draw() returns.
    services.afterFrame = [](std::function<void()> fn) { fn(); };
    // Counts only the redraws the controller asks for; the tests' own draw() calls leave rebuilds
    // alone.
    home = std::make_unique<HomeScreenController>(
        std::move(services), [this] { return in; },
        [this] {
          ++rebuilds;
          draw();
        });
  }
  // More than a read: building is when the controller notices a failure, a success or a profile
  // switch, and starts or stops its retry accordingly.
  void draw() { view = home->build(); }
  // Replaces the whole value, which also ends the loading state that a reload set.
  void fail() {
    in.sources = HomeSourcesValue{.loading = false, .error = networkFailure()};
    draw();
  }
  void succeed(std::vector<std::string> sources) {
    in.sources = HomeSourcesValue{.loading = false, .sources = std::move(sources)};
    draw();
  }
};

// The clock moves in one-second steps so that each reload can be failed in the second it happens,
// before the next delay starts to matter.
TEST(HomeScreen, BacksOffThenReportsExhaustionOnce) {
  HomeFixture f;
  f.fail();
  ASSERT_EQ(f.view.kind, HomeViewKind::error);
  EXPECT_EQ(f.view.countdownSeconds, 2);

  // The countdown moves once a second without restarting the schedule.
  f.clock.advance(1s);
  EXPECT_EQ(f.view.countdownSeconds, 1);
  // One rebuild for one tick; the fail() above drew directly and isn't counted.
  EXPECT_EQ(f.rebuilds, 1);

  for (int second = 0; second < 120; ++second) {
    const size_t before = f.reloadsAtSeconds.size();
    f.clock.advance(1s);
    if (f.reloadsAtSeconds.size() != before) f.fail();  // each reload fails again
  }
  // Running totals of the delays 2, 4, 8, 16 and 30: 2, 2+4=6, 6+8=14, 14+16=30, 30+30=60. The
  // clock runs on to 121 seconds, so a sixth automatic reload would have shown up.
  EXPECT_EQ(f.reloadsAtSeconds, (std::vector<int64_t>{2, 6, 14, 30, 60}));
  EXPECT_EQ(f.home->retryAttempt(), 5);
  EXPECT_TRUE(f.home->exhaustionReported());
  EXPECT_FALSE(f.home->retryPending());
  EXPECT_EQ(f.clock.pendingTimers(), 0u);

  const auto crumbs = f.telemetry.breadcrumbs();
  ASSERT_EQ(crumbs.size(), 1u);
  EXPECT_EQ(crumbs[0].category, "ux");
  EXPECT_EQ(crumbs[0].message, "home_stuck_max_retries");
  const auto captured = f.telemetry.exceptions();
  ASSERT_EQ(captured.size(), 1u);
  EXPECT_EQ(captured[0].errorText, "home: exhausted max retries");
  EXPECT_EQ(captured[0].hint, "sources_provider unreachable after 5 retries");
  // Exhausted: the error view without a countdown (its retry enabled).
  EXPECT_EQ(f.view.kind, HomeViewKind::error);
  EXPECT_FALSE(f.view.countdownSeconds);

  // The user's retry starts over and a further exhaustion is reported again.
  f.home->retry();
  EXPECT_EQ(f.home->retryAttempt(), 0);
  EXPECT_FALSE(f.home->exhaustionReported());
  // Five automatic reloads plus the one that retry() makes at once, with no delay.
  EXPECT_EQ(f.reloadsAtSeconds.size(), 6u);
  for (int second = 0; second < 120; ++second) {
    const size_t before = f.reloadsAtSeconds.size();
    f.clock.advance(1s);
    if (f.reloadsAtSeconds.size() != before) f.fail();
  }
  // Two in total means one report for each exhaustion, however long the clock runs afterwards.
  EXPECT_EQ(f.telemetry.breadcrumbs().size(), 2u);
  EXPECT_EQ(f.telemetry.exceptions().size(), 2u);
}

TEST(HomeScreen, ReloadingAfterAnAutomaticRetryShowsTheServerViewWithCountdownZero) {
  HomeFixture f;
  f.fail();
  f.in.sources = HomeSourcesValue{};  // a plain loading value (nothing kept)
  f.clock.advance(2s);                // the retry fires; the reload is drawn as loading
  // The error is gone from the inputs, so only the counted attempt tells this load from a first
  // one. After a profile switch the same loading value, with the attempt back at 0, shows
  // contentLoading.
  EXPECT_EQ(f.home->retryAttempt(), 1);
  EXPECT_EQ(f.view.kind, HomeViewKind::error);
  EXPECT_TRUE(f.view.serverError);
  EXPECT_EQ(f.view.countdownSeconds, 0);
}

TEST(HomeScreen, CachedListKeepsTheShellWhileRetriesRun) {
  HomeFixture f;
  f.cached = std::vector<std::string>{"s1"};
  f.home->start();
  EXPECT_EQ(f.home->lastKnownSources(), f.cached);
  // The same failure without a known list gives the error view. The retry runs in either case,
  // only out of sight here.
  f.fail();
  EXPECT_EQ(f.view.kind, HomeViewKind::shell);
  EXPECT_TRUE(f.home->retryPending());
  f.clock.advance(2s);
  EXPECT_EQ(f.reloadsAtSeconds.size(), 1u);
  EXPECT_EQ(f.view.kind, HomeViewKind::shell);
  f.succeed({"s1", "s2"});
  // The reload after two seconds had raised the attempt; a success sets it back, so a later
  // failure would begin again at the shortest delay.
  EXPECT_EQ(f.home->retryAttempt(), 0);
  EXPECT_FALSE(f.home->retryPending());
  EXPECT_EQ(f.view.kind, HomeViewKind::shell);
}

// The cache does return a list here, but the selected profile no longer matches the current one,
// so start() must not keep it.
TEST(HomeScreen, PreloadForAnotherProfileIsDropped) {
  HomeFixture f;
  f.cached = std::vector<std::string>{"s1"};
  f.in.selectionEpoch = 1;
  f.in.currentProfileUnsettled = true;
  f.in.selectedProfileId = "p2";  // the selection already moved on
  f.home->start();
  EXPECT_FALSE(f.home->lastKnownSources());
}

TEST(HomeScreen, ProfileSwitchForgetsTheListAndStopsTheRetry) {
  HomeFixture f;
  // The success comes first so that there is a remembered list to forget; it is also why the
  // failure shows the shell.
  f.succeed({"s1"});
  f.fail();
  EXPECT_EQ(f.view.kind, HomeViewKind::shell);
  EXPECT_TRUE(f.home->retryPending());
  f.in.currentProfileId = "p2";
  f.in.selectedProfileId = "p2";
  f.in.selectionEpoch = 1;
  f.in.sources = HomeSourcesValue{};
  f.draw();
  EXPECT_FALSE(f.home->lastKnownSources());
  EXPECT_FALSE(f.home->retryPending());
  EXPECT_EQ(f.home->retryAttempt(), 0);
  // Zero timers covers the countdown as well as the retry itself.
  EXPECT_EQ(f.clock.pendingTimers(), 0u);
  EXPECT_EQ(f.view.kind, HomeViewKind::contentLoading);
}

TEST(HomeScreen, MissingProfileLeavesForProfileSelection) {
  HomeFixture f;
  // The order of the navigations matters: the selection is cleared before the page is left.
  f.in.sources = HomeSourcesValue{
      .loading = false, .error = std::make_exception_ptr(StateError("No profile selected"))};
  f.draw();
  EXPECT_EQ(f.view.kind, HomeViewKind::profileLoading);
  EXPECT_EQ(f.navigations, (std::vector<std::string>{"clear", "go /profiles?manual=1"}));
  EXPECT_FALSE(f.home->retryPending());
}

// Walks the cases for an empty list in turn: an enabled add-on is enough for the shell, add-ons
// still loading give the skeleton, and only then is there no source to show.
TEST(HomeScreen, WhatAnEmptySourceListShows) {
  HomeFixture f;
  f.in.anyAddonEnabled = true;
  f.succeed({});
  EXPECT_EQ(f.view.kind, HomeViewKind::shell);

  f.in.anyAddonEnabled = false;
  f.in.addonsLoading = true;
  f.draw();
  EXPECT_EQ(f.view.kind, HomeViewKind::skeleton);

  f.in.addonsLoading = false;
  f.draw();
  EXPECT_EQ(f.view.kind, HomeViewKind::noSource);
  EXPECT_FALSE(f.view.pairing);
  EXPECT_FALSE(f.view.addLater);
  f.home->addSource(f.view.addLater);

  f.in.pendingPairing = true;
  f.in.addLaterProfileId = "p1";
  f.draw();
  EXPECT_TRUE(f.view.pairing);
  EXPECT_TRUE(f.view.addLater);
  f.home->addSource(f.view.addLater);
  f.home->openPairing();

  f.in.startupProfileId.reset();
  f.draw();
  EXPECT_EQ(f.view.kind, HomeViewKind::skeleton);
  // Checked once at the end, so it fixes the order across both addSource() calls, openPairing()
  // and the final draw, which has no startup profile.
  EXPECT_EQ(f.navigations, (std::vector<std::string>{"go /settings", "push /settings/add-source",
                                                     "go /pairing", "go /onboarding"}));
}

// The delay doubles from 2 seconds and is capped at 30: attempt 3 gives 16, and attempt 4 would
// give 32 but is held at 30. The count is in milliseconds, hence the division.
TEST(HomeScreen, RetryDelays) {
  std::vector<int64_t> seconds;
  for (int attempt = 0; attempt < 7; ++attempt) {
    seconds.push_back(HomeScreenController::retryDelay(attempt).count() / 1000);
  }
  EXPECT_EQ(seconds, (std::vector<int64_t>{2, 4, 8, 16, 30, 30, 30}));
}

}  // namespace
}  // namespace ombrix
