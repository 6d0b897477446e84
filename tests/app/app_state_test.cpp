/*
 * Drives AppState through lifecycle, connectivity and notification events and checks which hooks
 * it calls and in what order. The fixture's hooks append names to one shared list, which the tests
 * compare with the expected sequence. A fake clock moves the timed behaviour, and a gate keeps the
 * token check pending until a test opens it. One test exercises the lifecycle tracker alone.
 */
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "core/player/native_player_presentation.h"
#include "runtime/platform/async_gate.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

struct AppStateFixture : ::testing::Test {
  FakeClock clock;
  AppLifecycleTracker tracker;
  NativePlayerPresentation native{std::make_unique<DetachedMethodChannel>("n")};
  std::vector<std::string> steps;
  std::string path = "/home";
  bool signedIn = true;
  std::optional<std::string> profile = "p1";
  std::shared_ptr<AsyncGate> tokenCheck = std::make_shared<AsyncGate>();

  // The lambdas capture the fixture and read path, signedIn and profile when called, so a test can
  // change them after AppState is built.
  AppHooks hooks() {
    auto step = [this](std::string name) {
      return [this, name = std::move(name)] { steps.push_back(name); };
    };
    AppHooks h;
    h.simklSetForeground = [this](bool r) { steps.push_back(r ? "simkl:fg" : "simkl:bg"); };
    h.seenrSetForeground = [this](bool r) { steps.push_back(r ? "seenr:fg" : "seenr:bg"); };
    h.invalidateSeasonalThemeNotification = step("seasonalNotice");
    h.persistentPlayerShownAndNotMinimized = [] { return false; };
    h.enterEdgeToEdge = step("edgeToEdge");
    h.proactivelyRefreshIfNeeded = [this]() -> QCoro::Task<bool> {
      steps.push_back("tokenCheck");
      // The coroutine's own copy keeps the gate alive while it is suspended.
      std::shared_ptr<AsyncGate> g = tokenCheck;
      auto waiting = waitFor(g);
      co_await waiting;
      co_return signedIn;
    };
    h.refreshAccountConfiguration = step("accountConfig");
    h.invalidateWatchHistory = step("watchHistory");
    h.refreshSeriesFreshness = step("seriesFreshness");
    h.currentProfileId = [this] { return profile; };
    h.simklSyncForeground = [this](const std::string& p) { steps.push_back("simklSync:" + p); };
    h.seenrSyncForeground = [this](const std::string& p) { steps.push_back("seenrSync:" + p); };
    h.refreshCatalogueSetup = step("catalogueSetup");
    h.syncProfilePreferences = [this]() -> QCoro::Task<bool> {
      steps.push_back("profilePrefs");
      // Fails after logging its step. The co_return below makes the lambda a coroutine, so the
      // exception travels in the task instead of leaving the call itself.
      throw std::runtime_error("offline");
      co_return false;
    };
    h.refreshLiveEpg = step("liveEpg");
    h.invalidateLiveCatalogues = step("liveCatalogues");
    h.invalidateThemes = step("themes");
    h.refreshAnnouncements = step("announcements");
    h.requestMutationDrain = step("drain");
    h.currentPath = [this] { return path; };
    return h;
  }
};

TEST_F(AppStateFixture, ResumeRefreshesInOrderAndAccountDataAfterTheTokenCheck) {
  AppState state(hooks(), tracker, native, clock);
  tracker.notifyLifecycle(AppLifecycleState::resumed);
  // The gate is still closed: the steps after tokenCheck show that the rest of the resume does not
  // wait for its answer.
  EXPECT_EQ(steps, (std::vector<std::string>{"simkl:fg", "seenr:fg", "seasonalNotice", "edgeToEdge",
                                             "tokenCheck", "liveEpg", "liveCatalogues", "themes",
                                             "announcements", "drain"}));
  steps.clear();
  tokenCheck->open();
  // No events are processed after open(), so the waiting coroutine has to continue within that
  // call. The exception from profilePrefs must not reach the test.
  EXPECT_EQ(steps, (std::vector<std::string>{"accountConfig", "watchHistory", "seriesFreshness",
                                             "simklSync:p1", "seenrSync:p1", "catalogueSetup",
                                             "profilePrefs"}));
}

TEST_F(AppStateFixture, ResumeVariants) {
  AppState state(hooks(), tracker, native, clock);
  // Signed out, on the player, no profile: only the unconditional steps.
  signedIn = false;
  path = "/player";
  // Opened in advance, so the token check can finish during the resume and its signed-out answer
  // is already acted on when the list is examined.
  tokenCheck->open();
  tracker.notifyLifecycle(AppLifecycleState::resumed);
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "edgeToEdge"), 0);
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "accountConfig"), 0);
  EXPECT_EQ(steps.back(), "drain");

  steps.clear();
  signedIn = true;
  profile.reset();
  // The path is still /player and the gate still open. Without a profile the account refresh runs
  // once, but the sync for p1 is left out.
  tracker.notifyLifecycle(AppLifecycleState::resumed);
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "accountConfig"), 1);
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "simklSync:p1"), 0);

  steps.clear();
  tracker.notifyLifecycle(AppLifecycleState::paused);
  EXPECT_EQ(steps, (std::vector<std::string>{"simkl:bg", "seenr:bg"}));
}

TEST_F(AppStateFixture, OfflineBannerShowsAtOnceAndExpiresAfterSixSeconds) {
  AppState state(hooks(), tracker, native, clock);
  state.onConnectivityChanged(std::nullopt, true);
  EXPECT_FALSE(state.offlineBannerVisible());
  // The arguments are the previous and the current state: online to offline is a loss, unknown to
  // online above is none.
  state.onConnectivityChanged(true, false);
  EXPECT_TRUE(state.offlineBannerVisible());
  clock.advance(Millis(5999));
  EXPECT_TRUE(state.offlineBannerVisible());
  clock.advance(Millis(1));
  EXPECT_FALSE(state.offlineBannerVisible());

  steps.clear();
  state.onConnectivityChanged(false, true);  // back online: drain, reopen for the next loss
  EXPECT_EQ(steps, (std::vector<std::string>{"drain"}));
  // The second loss shows the banner anew; this time it is closed by hand, with no clock step.
  state.onConnectivityChanged(true, false);
  EXPECT_TRUE(state.offlineBannerVisible());
  state.closeOfflineBanner();
  EXPECT_FALSE(state.offlineBannerVisible());
}

TEST_F(AppStateFixture, NoOfflineBannerWhilePlayerIsInFront) {
  AppState state(hooks(), tracker, native, clock);
  path = "/player";
  state.onConnectivityChanged(true, false);
  EXPECT_FALSE(state.offlineBannerVisible());
  clock.advance(Millis(6000));
  path = "/home";
  EXPECT_FALSE(state.offlineBannerVisible());  // that loss has expired meanwhile
}

TEST(AppLifecycleTracker, CountsActivePlayers) {
  AppLifecycleTracker tracker;
  // A surplus deactivation leaves the count at zero instead of making it negative. Two activations
  // less one then leave 1, still active, and the last call brings 0.
  tracker.setPlayerActive(false);
  EXPECT_EQ(tracker.activePlayerCount(), 0);
  tracker.setPlayerActive(true);
  tracker.setPlayerActive(true);
  tracker.setPlayerActive(false);
  EXPECT_TRUE(tracker.playerActive());
  tracker.setPlayerActive(false);
  EXPECT_FALSE(tracker.playerActive());
  const auto version = tracker.appLifecycleVersion();
  tracker.notifyLifecycle(AppLifecycleState::hidden);
  EXPECT_EQ(tracker.appLifecycleVersion(), version + 1);
}

TEST_F(AppStateFixture, RunsTheFreshnessSchedulerAndOpensNotificationTargets) {
  // Declared outside the inner block, because the hooks refer to them and the final checks run
  // after the state is gone.
  int refreshes = 0;
  std::vector<std::string> opened;
  AppHooks h = hooks();
  h.seriesFreshnessForegroundRefresh = [&]() -> QCoro::Task<std::optional<DateTime>> {
    ++refreshes;
    co_return std::nullopt;
  };
  h.selectedProfileId = [this] { return profile; };
  h.openLocation = [&](const std::string& location) { opened.push_back(location); };
  {
    AppState state(std::move(h), tracker, native, clock);
    ASSERT_NE(state.seriesFreshnessScheduler(), nullptr);
    clock.advance(Millis::zero());  // the first run starts with the state
    ASSERT_TRUE(test::processEventsUntil([&] { return refreshes == 1; }));
    // p1 is the selected profile, so its tap leads straight to the series. "p 2" is not, so its
    // tap goes through the profile page, with the space in the id encoded as %20.
    state.onSeriesNotificationTap({"p1", 1399});
    state.onSeriesNotificationTap({"p 2", 60});
  }
  EXPECT_EQ(opened, (std::vector<std::string>{
                        "/detail/series/1399",
                        "/profiles?manual=1&notificationProfileId=p%202&notificationTmdbId=60"}));
  clock.advance(std::chrono::hours(7));  // stopped with the state
  EXPECT_EQ(refreshes, 1);
}

}  // namespace
}  // namespace ombrix
