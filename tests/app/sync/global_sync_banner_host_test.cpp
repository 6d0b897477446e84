// The sync banner host: where it is active, polling and the heartbeat on
// the injected clock, one completion refresh per sync end, the freshness
// check of each source list and sources arriving during a pending pairing.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app/sync/global_sync_banner_host.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

TEST(GlobalSyncBannerHost, RoutesAndArrivals) {
  struct Route {
    const char* path;
    bool shows;
  };
  // The first path carries a query string and still has to count as the profiles page, so the
  // route check must not compare the whole string.
  for (const Route r :
       {Route{"/profiles?manual=1", false}, Route{"/player", false}, Route{"/login", false},
        Route{"/onboarding/sources", false}, Route{"/tv-login", false},
        Route{"/link-device", false}, Route{"/disclaimer", false}, Route{"/home", true},
        Route{"/settings/sources", true}}) {
    EXPECT_EQ(syncBannerShowsForRoute(r.path), r.shows) << r.path;
  }
  using Ids = std::set<std::string>;
  EXPECT_TRUE(shouldHandleRemoteSourceArrival({"a"}, true, std::nullopt));
  EXPECT_FALSE(shouldHandleRemoteSourceArrival({"a"}, false, std::nullopt));
  EXPECT_FALSE(shouldHandleRemoteSourceArrival({}, true, Ids{"a"}));
  EXPECT_FALSE(shouldHandleRemoteSourceArrival({"a"}, true, Ids{"a", "b"}));  // removed only
  // One id went and one came: "c" is not in {a, b}, which is enough for an arrival. Comparing list
  // sizes would miss it, as both lists hold two.
  EXPECT_TRUE(shouldHandleRemoteSourceArrival({"a", "c"}, true, Ids{"a", "b"}));
}

// Plays the app around the host: the services bump counters or append to a list, and the tests
// assert on those. The lambdas capture this, so a fixture must stay where it was constructed. The
// clock is declared before the host and is therefore destroyed after it, which matters because the
// services hold a pointer to it.
struct HostFixture {
  FakeClock clock;
  bool pairing = false;
  int polls = 0, heartbeats = 0, reevaluations = 0, refreshes = 0, cleared = 0, hints = 0;
  std::vector<std::string> checks;
  std::unique_ptr<GlobalSyncBannerHost> host;

  HostFixture() {
    GlobalSyncBannerServices s;
    s.clock = &clock;
    s.pollSources = [this] { ++polls; };
    s.refreshAccountConfiguration = [this] { ++heartbeats; };
    s.reevaluate = [this] { ++reevaluations; };
    s.pendingPairing = [this] { return pairing; };
    // Resets the flag as well as counting. Otherwise the next build would still see a pending
    // pairing, and a new id in its list would count as a second arrival.
    s.clearPendingPairing = [this] {
      ++cleared;
      pairing = false;
    };
    s.setHasSourcesHint = [this] { ++hints; };
    s.checkForExternalSync = [this](const std::string& profile, const std::vector<Source>& list) {
      checks.push_back(profile + ":" + std::to_string(list.size()));
    };
    s.completionRefresh = [this] { ++refreshes; };
    host = std::make_unique<GlobalSyncBannerHost>(std::move(s));
  }
  // Runs the work queued for after the frame.
  void frame() { QCoreApplication::processEvents(); }
  // age moves the last sync update back from the fake clock's present: 11min makes it 11 minutes
  // old at the moment of the call, and later advances age it further.
  Source source(std::string id, bool syncing, Millis age = 0ms) {
    Source s;
    s.id = std::move(id);
    s.isActive = true;
    s.contentSyncInProgress = syncing;
    s.syncUpdatedAt = clock.now().subtract(age);
    return s;
  }
  GlobalSyncBannerInputs at(std::string path, std::vector<Source> sources) {
    GlobalSyncBannerInputs in;
    in.routePath = std::move(path);
    in.sources = std::move(sources);
    in.profileId = "p1";
    return in;
  }
};

TEST(GlobalSyncBannerHost, InactivePagesStopEverything) {
  HostFixture f;
  f.host->build(f.at("/home", {f.source("s1", true)}));
  EXPECT_TRUE(f.host->active());
  EXPECT_TRUE(f.host->polling());
  EXPECT_TRUE(f.host->heartbeatRunning());
  for (const char* path : {"/profiles", "/login", "/onboarding", "/player"}) {
    // The source is still syncing, so it is the route that stops the polling here and not the end
    // of the sync.
    f.host->build(f.at(path, {f.source("s1", true)}));
    EXPECT_FALSE(f.host->active()) << path;
    EXPECT_FALSE(f.host->polling()) << path;
    EXPECT_FALSE(f.host->heartbeatRunning()) << path;
    EXPECT_FALSE(f.host->toast()->enabled()) << path;
  }
  GlobalSyncBannerInputs inFront = f.at("/home", {f.source("s1", true)});
  inFront.playerInFront = true;
  f.host->build(inFront);
  EXPECT_FALSE(f.host->active());
  f.frame();
  // Longer than the 600 s heartbeat and many 2 s polls, so a timer left running would show in the
  // counters. Zero also means that starting the timers did not call the services at once.
  f.clock.advance(700s);
  EXPECT_EQ(f.polls, 0);
  EXPECT_EQ(f.heartbeats, 0);
}

TEST(GlobalSyncBannerHost, PollsOnlyWhileAFreshSyncRunsAndBeatsEvery600s) {
  HostFixture f;
  // A sync update 11 minutes old does not count.
  f.host->build(f.at("/home", {f.source("s1", true, 11min)}));
  EXPECT_FALSE(f.host->polling());
  f.host->build(f.at("/home", {f.source("s1", true, 30s)}));
  EXPECT_TRUE(f.host->polling());
  f.clock.advance(2s);
  f.clock.advance(2s);
  EXPECT_EQ(f.polls, 2);
  // An inactive source's sync does not count either.
  Source inactive = f.source("s1", true);
  inactive.isActive = false;
  f.host->build(f.at("/home", {inactive}));
  EXPECT_FALSE(f.host->polling());
  // The clock stands at 4 s, so this reaches 600 s from the first build. The heartbeat fires there
  // although the host was built twice more in between: a rebuild on an active page must not
  // restart it, or the beat would slip past this point.
  f.clock.advance(600s - 4s);
  EXPECT_EQ(f.heartbeats, 1);
  f.clock.advance(600s);
  EXPECT_EQ(f.heartbeats, 2);
  EXPECT_EQ(f.polls, 2);
}

TEST(GlobalSyncBannerHost, OneCompletionRefreshPerSyncEndAndNoneWithinFiveSeconds) {
  HostFixture f;
  f.host->build(f.at("/home", {f.source("s1", true)}));
  f.host->build(f.at("/home", {f.source("s1", false)}));
  EXPECT_EQ(f.refreshes, 0);  // after the frame
  f.frame();
  EXPECT_EQ(f.refreshes, 1);
  f.host->build(f.at("/home", {f.source("s1", false)}));
  f.frame();
  EXPECT_EQ(f.refreshes, 1);  // no new end
  f.clock.advance(3s);
  f.host->build(f.at("/home", {f.source("s1", true)}));
  f.host->build(f.at("/home", {f.source("s1", false)}));
  f.frame();
  EXPECT_EQ(f.refreshes, 1);  // within 5 s of the last
  // Now 6 s after the refresh but 3 s after the end that was skipped. The refresh runs, so the 5 s
  // count from the last refresh done and a skipped end does not extend them.
  f.clock.advance(3s);
  f.host->build(f.at("/home", {f.source("s1", true)}));
  f.host->build(f.at("/home", {f.source("s1", false)}));
  f.frame();
  EXPECT_EQ(f.refreshes, 2);
}

TEST(GlobalSyncBannerHost, SourceArrivingDuringPairing) {
  HostFixture f;
  f.pairing = true;
  GlobalSyncBannerInputs loading = f.at("/home", {});
  loading.sources.reset();  // the list has no value yet: nothing decided
  f.host->build(loading);
  EXPECT_EQ(f.cleared, 0);
  // The unloaded list before left no ids to compare with, so s1 is new. The flag is cleared and
  // the hint set inside build, while the re-evaluation waits for the frame.
  f.host->build(f.at("/home", {f.source("s1", false)}));
  EXPECT_EQ(f.cleared, 1);
  EXPECT_EQ(f.hints, 1);
  EXPECT_EQ(f.reevaluations, 0);
  f.frame();
  EXPECT_EQ(f.reevaluations, 1);
  // The flag is cleared: the next list is no arrival.
  f.host->build(f.at("/home", {f.source("s1", false), f.source("s2", false)}));
  f.frame();
  EXPECT_EQ(f.reevaluations, 1);
  // Without a pending pairing, never an arrival.
  f.host->build(f.at("/home", {f.source("s3", false)}));
  f.frame();
  EXPECT_EQ(f.cleared, 1);
}

TEST(GlobalSyncBannerHost, ChecksEachSourceListAndBlocksTheToastBehindBlockingViews) {
  HostFixture f;
  GlobalSyncBannerInputs in = f.at("/home", {f.source("s1", false), f.source("s2", false)});
  f.host->build(in);
  f.frame();
  // A list of two gives one check with the whole list, not one for each source.
  EXPECT_EQ(f.checks, std::vector<std::string>{"p1:2"});
  in.profileId.reset();
  f.host->build(in);
  f.frame();
  EXPECT_EQ(f.checks.size(), 1u);  // no profile: no check
  in.profileId = "p1";
  BootSyncRunning running;
  running.background = false;
  in.bootState = running;
  f.host->build(in);
  EXPECT_FALSE(f.host->toast()->enabled());
  in.bootState = BootSyncRecap{};
  f.host->build(in);
  EXPECT_FALSE(f.host->toast()->enabled());
  running.background = true;
  in.bootState = running;
  f.host->build(in);
  EXPECT_TRUE(f.host->toast()->enabled());
}

}  // namespace
}  // namespace ombrix
