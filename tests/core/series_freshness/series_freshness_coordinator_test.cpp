/*
 * Runs whole passes of a coordinator whose backend, storage and origin checks are callbacks into
 * one plain object. A pass fetches the followed series, adds origins found on the device, picks
 * what is due, refreshes playlists, observes origins in parallel and sends each result to be
 * reconciled. Checks that bring no result stay behind as stored retries, and the pass answers with
 * notification candidates and the time of the next run. The tests steer a pass by setting the
 * object's members beforehand and, where timing matters, by holding observations at gates. The
 * object must outlive the coordinator, which keeps callbacks and a clock pointer into it.
 */
#include "core/series_freshness/series_freshness_coordinator.h"

#include <gtest/gtest.h>

#include "base/async/shared_completion.h"
#include "base/errors/errors.h"
#include "core/series_freshness/series_check_request_queue.h"
#include "runtime/logging/app_logger.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using test::await;

// Passing nullopt for nextCheckAt makes the series due at once; most tests here use that to force
// a check.
SeriesFreshness followed(int64_t tmdbId, std::optional<DateTime> nextCheckAt,
                         std::vector<SeriesOrigin> origins) {
  SeriesFreshness item;
  item.tmdbId = tmdbId;
  item.title = "Series " + std::to_string(tmdbId);
  item.nextCheckAt = nextCheckAt;
  item.origins = std::move(origins);
  return item;
}

SeriesOrigin origin(std::string kind, std::string id, std::string ref) {
  // The episode keys stay empty. Kind and id alone form the server key, such as "xtream:a", so two
  // origins that differ only in ref count as one server.
  return {std::move(kind), std::move(id), std::move(ref), {}};
}

// A coordinator over fake callbacks on a fake clock: the backend, the
// stored state, the origins and their observations are plain members.
class CoordinatorWorld {
 public:
  // Noon UTC; the times in the tests below are counted from it.
  FakeClock clock{DateTime::utc(2026, 3, 1, 12).toLocal()};
  DateTime now() const { return clock.now(); }

  bool enabled = true;
  std::vector<SeriesFreshness> series;
  int fetches = 0;
  std::vector<std::vector<SeriesFreshnessObservation>> reconciled;
  // Reconcile calls (from 0) that fail.
  std::set<size_t> failingReconciles;
  std::map<int64_t, std::vector<SeriesOrigin>> localOrigins;
  std::vector<SeriesFreshnessPendingRetry> stored;
  std::optional<DateTime> lastAttempt;
  std::vector<std::vector<SeriesOrigin>> refreshed;
  std::set<std::string> failedPlaylists;

  // Observation: keys by server key (none: "1:1"); a throwing hook; gates.
  std::map<std::string, std::set<std::string>> keysByServer;
  std::function<void(const SeriesOrigin&)> observeHook;
  bool gated = false;
  std::vector<std::shared_ptr<SharedCompletion>> gates;
  std::map<std::string, int> runningByServer;
  int running = 0;
  int maxRunning = 0;
  int maxRunningOneServer = 0;
  int observations = 0;

  SeriesFreshnessCoordinatorOptions options() {
    SeriesFreshnessCoordinatorOptions o;
    // A pointer, not a copy, so advancing the clock between passes is seen by the coordinator.
    o.clock = &clock;
    // The callbacks read the members when they are called, so a test may change its setup after
    // the coordinator is built or between two passes.
    o.fetch = [this](const std::string&) { return fetch(); };
    o.reconcile = [this](const std::string&, std::vector<SeriesFreshnessObservation> batch) {
      return reconcile(std::move(batch));
    };
    // The pending retry and the save callback are ignored here. Checked episodes that are still
    // stored after a failed check were therefore carried over by the coordinator and not by this
    // fake.
    o.observeOrigin = [this](const SeriesFreshness&, SeriesOrigin origin,
                             const std::optional<SeriesFreshnessPendingRetry>&,
                             const SeriesFreshnessSaveProgress&) {
      return observe(std::move(origin));
    };
    o.isEnabled = [this]() -> QCoro::Task<bool> { co_return enabled; };
    o.resolveOrigins =
        [this](SeriesFreshness s) -> QCoro::Task<std::optional<std::vector<SeriesOrigin>>> {
      const auto it = localOrigins.find(s.tmdbId);
      // Nullopt says that the device has no answer, which is different from an empty list; the
      // pass then works with the origins of the fetched series.
      if (it == localOrigins.end()) co_return std::nullopt;
      co_return std::vector<SeriesOrigin>(it->second);
    };
    o.refreshM3uOrigins = [this](std::string, std::vector<SeriesOrigin> origins)
        -> QCoro::Task<std::optional<std::set<std::string>>> {
      refreshed.push_back(origins);
      // The answer names the playlists that failed, by server key; an empty set means that all of
      // them were refreshed.
      co_return std::set<std::string>(failedPlaylists);
    };
    o.readLastAttempt = [this](std::string) -> QCoro::Task<std::optional<DateTime>> {
      co_return std::optional<DateTime>(lastAttempt);
    };
    o.recordAttempt = [this](std::string, DateTime at) -> QCoro::Task<void> {
      // Kept across passes, since the 30-minute throttle is measured from this time.
      lastAttempt = at;
      co_return;
    };
    o.readPendingRetries =
        [this](std::string) -> QCoro::Task<std::vector<SeriesFreshnessPendingRetry>> {
      co_return std::vector<SeriesFreshnessPendingRetry>(stored);
    };
    o.writePendingRetries =
        [this](std::string, std::vector<SeriesFreshnessPendingRetry> retries) -> QCoro::Task<void> {
      // Each write replaces the whole list, so what is stored after a pass is exactly what is
      // still armed.
      stored = std::move(retries);
      co_return;
    };
    return o;
  }

  QCoro::Task<std::vector<SeriesFreshness>> fetch() {
    ++fetches;
    co_return std::vector<SeriesFreshness>(series);
  }

  QCoro::Task<std::vector<SeriesFreshness>> reconcile(
      std::vector<SeriesFreshnessObservation> batch) {
    // The index is taken before the batch is added, so the first call is 0. A refused batch is
    // recorded as well, and counts of reconciled include it.
    const size_t index = reconciled.size();
    reconciled.push_back(std::move(batch));
    if (failingReconciles.contains(index)) throw std::runtime_error("reconcile refused");
    std::vector<SeriesFreshness> reply = series;
    // Only the reply carries a new episode and a version, not the fetched list. A candidate in the
    // result thus shows that the reply was used, unless a test fills these fields itself.
    for (SeriesFreshness& item : reply) {
      item.newEpisodeCount = 1;
      item.availabilityVersion = 1;
    }
    co_return reply;
  }

  QCoro::Task<std::set<std::string>> observe(SeriesOrigin origin) {
    const std::string server = origin.serverKey();
    ++observations;
    ++running;
    // Counted before the gate, so every observation held there shows up in the overall and the
    // per-server maximum.
    maxRunning = std::max(maxRunning, running);
    maxRunningOneServer = std::max(maxRunningOneServer, ++runningByServer[server]);
    std::exception_ptr failure;
    if (gated) {
      // One gate per observation, added in the order the checks start, lets a test finish them one
      // at a time.
      auto gate = std::make_shared<SharedCompletion>();
      gates.push_back(gate);
      auto waiting = gate->wait();
      co_await std::move(waiting);
    }
    try {
      if (observeHook) observeHook(origin);
    } catch (...) {
      // Held back until the counters are lowered; rethrowing at once would leave this check
      // counted as running.
      failure = std::current_exception();
    }
    --running;
    --runningByServer[server];
    if (failure) std::rethrow_exception(failure);
    const auto it = keysByServer.find(server);
    co_return it == keysByServer.end() ? std::set<std::string>{"1:1"} : it->second;
  }

  // Opens the gates one by one until the pass has none waiting.
  void releaseAll(const std::function<bool()>& done) {
    while (!done()) {
      // Also stops when the pass ends without opening another gate. A failed assertion here leaves
      // only this helper, and the calling test goes on.
      ASSERT_TRUE(test::processEventsUntil([&] { return done() || !gates.empty(); }));
      if (gates.empty()) continue;
      // Taken out of the list before it is completed, because the resumed check may let another
      // one start and append its own gate to the same vector.
      auto gate = gates.front();
      gates.erase(gates.begin());
      gate->complete();
      // Gives the resumed check a turn to finish and the next one a chance to reach its gate
      // before the loop looks again.
      QCoreApplication::processEvents();
    }
  }

  const SeriesFreshnessPendingRetry* storedFor(int64_t tmdbId, const std::string& server) const {
    for (const auto& retry : stored)
      if (retry.tmdbId == tmdbId && retry.origin.serverKey() == server) return &retry;
    return nullptr;
  }
};

std::optional<nlohmann::ordered_json> lastLogData(const std::string& message) {
  const auto entries = AppLogger::instance().entries();
  // Searched from the newest entry back, because the logger is shared by the whole process and may
  // still hold entries of earlier passes.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (it->tag == "series-freshness" && it->message == message) return it->data;
  return std::nullopt;
}

TEST(SeriesFreshnessCoordinator, SwitchedOffAsksNothingAndWaitsSixHours) {
  CoordinatorWorld world;
  world.enabled = false;
  // The series is due, so the switch alone explains why nothing is fetched.
  world.series = {followed(1, std::nullopt, {origin("xtream", "s", "10")})};
  SeriesFreshnessCoordinator coordinator(world.options());
  const SeriesFreshnessRefreshResult result = await(coordinator.refreshDue("p"));
  EXPECT_EQ(world.fetches, 0);
  EXPECT_TRUE(result.candidates.empty());
  EXPECT_EQ(result.nextRunAt, world.now().add(hours(6)));
}

TEST(SeriesFreshnessCoordinator, SecondCallDuringAPassAnswersAtOnce) {
  CoordinatorWorld world;
  world.gated = true;
  world.series = {followed(1, std::nullopt, {origin("xtream", "s", "10")})};
  SeriesFreshnessCoordinator coordinator(world.options());
  auto first = coordinator.refreshDue("p");
  // The pass is now held inside its only observation, so the second call is certain to find it
  // running.
  ASSERT_TRUE(test::processEventsUntil([&] { return !world.gates.empty(); }));
  EXPECT_TRUE(coordinator.isRunning());
  const SeriesFreshnessRefreshResult second = await(coordinator.refreshDue("p"));
  EXPECT_TRUE(second.candidates.empty());
  // The second caller is sent away until 12:30 with an empty answer; the fetch count below shows
  // that it did not reach the backend.
  EXPECT_EQ(second.nextRunAt, world.now().add(minutes(30)));
  EXPECT_EQ(world.fetches, 1);
  world.releaseAll([&] { return !coordinator.isRunning(); });
  const SeriesFreshnessRefreshResult done = await(std::move(first));
  EXPECT_EQ(done.candidates.size(), 1u);  // from the reconcile reply
  EXPECT_FALSE(coordinator.isRunning());
}

TEST(SeriesFreshnessCoordinator, ChecksRunTwoAtATimeAndOnePerServer) {
  struct Case {
    const char* name;
    std::vector<SeriesOrigin> origins;
    int maxRunning;
  };
  // Three servers could run three checks, but the overall limit stops at 2. In the other case both
  // origins have the server key "xtream:a", so the second waits although a slot is free.
  const std::vector<Case> cases = {
      {"three servers",
       {origin("xtream", "a", "1"), origin("xtream", "b", "1"), origin("m3u", "c", "1")},
       2},
      {"one server", {origin("xtream", "a", "1"), origin("xtream", "a", "2")}, 1},
  };
  for (const Case& c : cases) {
    CoordinatorWorld world;
    world.gated = true;
    world.series = {followed(1, std::nullopt, c.origins)};
    SeriesFreshnessCoordinator coordinator(world.options());
    auto pass = coordinator.refreshDue("p");
    // The gates keep checks open long enough to overlap; without them each could finish before the
    // next starts, and the limits would not be tested.
    world.releaseAll([&] { return !coordinator.isRunning(); });
    await(std::move(pass));
    EXPECT_EQ(world.observations, static_cast<int>(c.origins.size())) << c.name;
    EXPECT_EQ(world.maxRunning, c.maxRunning) << c.name;
    EXPECT_EQ(world.maxRunningOneServer, 1) << c.name;
    EXPECT_EQ(world.reconciled.size(), c.origins.size()) << c.name;  // one request each
    EXPECT_TRUE(world.stored.empty()) << c.name;                     // every check reconciled
  }
}

TEST(SeriesFreshnessCoordinator, EmptyKeysAndDeferralsLeaveRetries) {
  CoordinatorWorld world;
  world.series = {followed(
      1, std::nullopt,
      {origin("xtream", "a", "1"), origin("stremio", "b", "tt1"), origin("m3u", "c", "1")})};
  // An empty answer is treated as a failed check and not as a series without episodes: it is
  // retried and sent to no reconcile.
  world.keysByServer["xtream:a"] = {};
  // Later than the usual 30-minute retry, to show that a deferral sets its own time: 20:00 instead
  // of 12:30.
  const DateTime pausedUntil = world.now().add(hours(8));
  SeriesFreshnessPendingRetry progress;
  progress.tmdbId = 1;
  progress.origin = origin("stremio", "b", "tt1");
  // Already past at 11:59, so the earlier retry is due and its progress takes part in this pass.
  progress.retryAt = world.now().subtract(minutes(1));
  progress.checkedEpisodes = {{"tt1:1:1", true}};
  world.stored = {progress};
  world.observeHook = [&](const SeriesOrigin& o) {
    if (o.kind == "stremio") throw SeriesCheckDeferred(pausedUntil);
  };
  SeriesFreshnessCoordinator coordinator(world.options());
  const SeriesFreshnessRefreshResult result = await(coordinator.refreshDue("p"));

  const SeriesFreshnessPendingRetry* empty = world.storedFor(1, "xtream:a");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->retryAt, world.now().add(minutes(30)));
  const SeriesFreshnessPendingRetry* deferred = world.storedFor(1, "stremio:b");
  ASSERT_TRUE(deferred);
  EXPECT_EQ(deferred->retryAt, pausedUntil);
  EXPECT_EQ(deferred->checkedEpisodes, progress.checkedEpisodes);  // progress kept
  EXPECT_FALSE(world.storedFor(1, "m3u:c"));                       // reconciled
  const auto finished = lastLogData("availability check finished");
  ASSERT_TRUE(finished);
  // The empty answer and the deferral both count as failed; the playlist origin was reconciled and
  // counts as neither failed nor pending.
  EXPECT_EQ((*finished)["failed_origins"], 2);
  EXPECT_EQ((*finished)["pending_retries"], 2);
  // The earlier of the two retries, 12:30 and 20:00, sets the next run.
  EXPECT_EQ(result.nextRunAt, world.now().add(minutes(30)));
}

TEST(SeriesFreshnessCoordinator, FailedReconcileFailsThePassAfterEveryCheck) {
  CoordinatorWorld world;
  world.gated = true;
  world.failingReconciles = {0};
  world.series = {followed(1, std::nullopt, {origin("xtream", "a", "1"), origin("m3u", "b", "1")})};
  SeriesFreshnessCoordinator coordinator(world.options());
  bool finished = false;
  // A coroutine lambda called on the spot: its closure dies with this statement, while the
  // coroutine goes on. It therefore captures nothing and takes references to locals that live
  // until the end of the test.
  auto pass = [](SeriesFreshnessCoordinator& c, bool& done) -> QCoro::Task<void> {
    std::exception_ptr failure;
    try {
      auto refreshing = c.refreshDue("p");
      co_await std::move(refreshing);
    } catch (...) {
      // The flag has to be set after a failure too, so the exception is kept and rethrown once the
      // flag is true.
      failure = std::current_exception();
    }
    done = true;
    if (failure) std::rethrow_exception(failure);
  }(coordinator, finished);
  // The two origins are on different servers and fit the limit of two, so both wait at their gates
  // together.
  ASSERT_TRUE(test::processEventsUntil([&] { return world.gates.size() == 2; }));
  world.gates[0]->complete();
  ASSERT_TRUE(test::processEventsUntil([&] { return world.reconciled.size() == 1; }));
  // One more turn of the event loop, so a pass that wanted to end early would have had the chance
  // to set the flag.
  QCoreApplication::processEvents();
  EXPECT_FALSE(finished);  // the other check still observes
  world.gates[1]->complete();
  EXPECT_THROW(await(std::move(pass)), std::runtime_error);
  EXPECT_EQ(world.reconciled.size(), 1u);  // later batches do nothing
  EXPECT_EQ(world.stored.size(), 2u);      // both checks stay armed
  EXPECT_FALSE(coordinator.isRunning());

  // A new pass starts (past the 30-minute throttle of the failed one).
  world.gates.clear();
  world.gated = false;
  world.failingReconciles.clear();
  // The failed pass still counts as an attempt at 12:00, so a run before 12:30 would be held back;
  // 12:31 is past that.
  world.clock.advance(minutes(31));
  await(coordinator.refreshDue("p"));
  EXPECT_EQ(world.fetches, 2);
  EXPECT_TRUE(world.stored.empty());
}

TEST(SeriesFreshnessCoordinator, NextRunFollowsTheBackendTheThrottleAndUnresolvedSeries) {
  {
    // Nothing due, the earliest check two days ahead: no check, that time.
    CoordinatorWorld world;
    const DateTime later = world.now().add(hours(48));
    world.series = {followed(1, later, {origin("xtream", "a", "1")})};
    SeriesFreshnessCoordinator coordinator(world.options());
    // Two days is well over the six hours used when switched off, and the date is still returned
    // without a cap.
    EXPECT_EQ(await(coordinator.refreshDue("p")).nextRunAt, later);
    EXPECT_EQ(world.observations, 0);
  }
  {
    // One due series and one due in 2 hours: at most 2 hours away.
    CoordinatorWorld world;
    world.series = {followed(1, std::nullopt, {origin("xtream", "a", "1")}),
                    followed(2, world.now().add(hours(2)), {origin("xtream", "b", "1")})};
    SeriesFreshnessCoordinator coordinator(world.options());
    // The reply still lists the first series without a next check, yet the answer is 14:00: a
    // series just checked does not by itself pull the next run forward.
    EXPECT_EQ(await(coordinator.refreshDue("p")).nextRunAt, world.now().add(hours(2)));
    EXPECT_EQ(world.observations, 1);
  }
  {
    // A due series without origins: unresolved, back in 30 minutes.
    CoordinatorWorld world;
    world.series = {followed(1, std::nullopt, {})};
    SeriesFreshnessCoordinator coordinator(world.options());
    EXPECT_EQ(await(coordinator.refreshDue("p")).nextRunAt, world.now().add(minutes(30)));
    EXPECT_EQ(lastLogData("availability check started").value()["unresolved_series"], 1);
  }
  {
    // Work due but the last attempt 10 minutes ago: nothing runs, back in 20.
    CoordinatorWorld world;
    // The attempt was at 11:50, so the throttle ends at 12:20, which is 20 minutes from now.
    world.lastAttempt = world.now().subtract(minutes(10));
    world.series = {followed(1, std::nullopt, {origin("xtream", "a", "1")})};
    // Filled in by hand because no reconcile takes place here that would supply a candidate.
    world.series[0].newEpisodeCount = 2;
    world.series[0].availabilityVersion = 1;
    SeriesFreshnessCoordinator coordinator(world.options());
    const auto result = await(coordinator.refreshDue("p"));
    EXPECT_EQ(world.observations, 0);
    EXPECT_EQ(result.candidates.size(), 1u);  // the fetched list's candidates
    EXPECT_EQ(result.nextRunAt, world.now().add(minutes(20)));
  }
}

TEST(SeriesFreshnessCoordinator, RetriesPickTheirOwnOriginAndStaleOnesGo) {
  CoordinatorWorld world;
  const DateTime tomorrow = world.now().add(hours(24));
  // The series itself is not due until tomorrow. Only the stored retry, due since 11:55, causes a
  // check, and just for its own origin; "xtream:a" is left alone.
  world.series = {followed(1, tomorrow, {origin("xtream", "a", "1"), origin("m3u", "b", "1")})};
  SeriesFreshnessPendingRetry due;
  due.tmdbId = 1;
  due.origin = origin("m3u", "b", "1");
  due.retryAt = world.now().subtract(minutes(5));
  // Copied while already due, so it disappears because no fetched series has its id and not
  // because its time has yet to come.
  SeriesFreshnessPendingRetry gone = due;
  gone.tmdbId = 99;  // a series no longer followed
  world.stored = {gone, due};
  // The device finds the playlist origin too; it merges with the backend's.
  world.localOrigins[1] = {origin("m3u", "b", "1")};
  SeriesFreshnessCoordinator coordinator(world.options());
  await(coordinator.refreshDue("p"));
  // The same origin from the backend and from the device gives one check, not two.
  EXPECT_EQ(world.observations, 1);
  ASSERT_EQ(world.reconciled.size(), 1u);
  EXPECT_EQ(world.reconciled[0][0].origin.serverKey(), "m3u:b");
  ASSERT_EQ(world.refreshed.size(), 1u);
  // The refresh is asked only for the playlist about to be checked.
  EXPECT_EQ(world.refreshed[0].size(), 1u);
  EXPECT_TRUE(world.stored.empty());
}

TEST(SeriesFreshnessCoordinator, FailedPlaylistRefreshKeepsItsChecksArmed) {
  CoordinatorWorld world;
  world.series = {followed(1, std::nullopt, {origin("m3u", "b", "1"), origin("xtream", "a", "1")})};
  // Named by server key, as the refresh callback reports it. The playlist's check is then skipped,
  // since it would read a list that was not updated, and only the other origin is observed.
  world.failedPlaylists = {"m3u:b"};
  SeriesFreshnessCoordinator coordinator(world.options());
  const auto result = await(coordinator.refreshDue("p"));
  EXPECT_EQ(world.observations, 1);
  const SeriesFreshnessPendingRetry* armed = world.storedFor(1, "m3u:b");
  ASSERT_TRUE(armed);
  EXPECT_EQ(armed->retryAt, world.now().add(minutes(30)));
  // The skipped check still counts as a failed origin and is armed for 12:30, which also becomes
  // the next run.
  EXPECT_EQ(lastLogData("availability check finished").value()["failed_origins"], 1);
  EXPECT_EQ(result.nextRunAt, world.now().add(minutes(30)));
}

TEST(SeriesFreshnessCoordinator, FailedOriginDiscoveryUsesTheBackendsOrigins) {
  CoordinatorWorld world;
  world.series = {followed(1, std::nullopt, {origin("xtream", "a", "1")})};
  SeriesFreshnessCoordinatorOptions options = world.options();
  // Replaced before the options are moved into the coordinator.
  options.resolveOrigins =
      [](SeriesFreshness) -> QCoro::Task<std::optional<std::vector<SeriesOrigin>>> {
    throw StateError("catalogue closed");
    co_return std::nullopt;
  };
  SeriesFreshnessCoordinator coordinator(std::move(options));
  await(coordinator.refreshDue("p"));
  EXPECT_EQ(world.observations, 1);
  // The error is logged by its type name and does not end the pass; the origin from the fetched
  // series was still observed above.
  EXPECT_EQ(lastLogData("origin discovery failed").value()["error_type"], "StateError");
}

}  // namespace
}  // namespace ombrix
