/*
 * Checks how SyncCoordinator shares runs between callers, limits how many go on at once and
 * follows a run that another process holds. Tests start calls without awaiting them and hold the
 * backend's replies, so the runs overlap at a known point. A fake clock drives the waiting
 * heartbeat and the mirroring of a foreign lease. The database-backed lease comes into play only
 * in the tests that set a runtime in the options.
 */
#include "core/sync/sync_coordinator.h"

#include "core/sync/sync_cancellation.h"
#include "data/local/repositories/local_catalogue_sync_runtime_repository.h"
#include "support/xtream_panels.h"
#include "sync_fixture.h"

namespace ombrix::test {
namespace {

using tools::XtreamPanel;
using tools::XtreamPanelOptions;

using test::tinyPanel;

class SyncCoordination : public SyncFixture {
 protected:
  // Each test builds its own coordinator, because clock, runtime and owner lookup are fixed
  // through the options at construction.
  std::unique_ptr<SyncCoordinator> coordinator(SyncCoordinatorOptions options = {}) {
    return std::make_unique<SyncCoordinator>(*orchestrator, std::move(options));
  }
  std::vector<SyncProgressEvent> seen;
  // Records the events of every source on the orchestrator, so tests filter seen by source id or
  // phase where it matters.
  state::StreamSubscription watch() {
    return orchestrator->progress().listen(
        {[this](const SyncProgressEvent& e) { seen.push_back(e); }, {}, {}});
  }
};

TEST_F(SyncCoordination, TwoCallsForOneKeyShareOneRun) {
  XtreamPanel panel(tinyPanel());
  backend.xtream(panel.baseUrl());
  auto c = coordinator();
  auto first = c->syncOne("src", "p1");
  // Made before the first call is awaited, so that run is still in progress and can be joined.
  // Awaiting the first call earlier would give two runs in a row.
  auto second = c->syncOne("src", "p1");
  SyncResult a = await(std::move(first));
  SyncResult b = await(std::move(second));
  EXPECT_EQ(a.items, 15);
  EXPECT_EQ(b.items, 15);
  EXPECT_EQ(backend.credentialRequests(), 1u);
}

TEST_F(SyncCoordination, CancellingOneOfTwoCallersEndsOnlyThatCaller) {
  XtreamPanel panel(tinyPanel());
  backend.xtream(panel.baseUrl());
  backend.hold = true;
  auto c = coordinator();
  CancelToken leaving, staying;
  SyncOneOptions a, b;
  a.cancelToken = leaving;
  b.cancelToken = staying;
  auto first = c->syncOne("src", "p1", a);
  auto second = c->syncOne("src", "p1", b);
  ASSERT_TRUE(processEventsUntil([&] { return backend.credentialRequests() == 1; }));

  leaving.cancel("user left");
  try {
    // The backend is still held here, so the exception shows that a leaving caller is let go at
    // once and does not wait for the shared run.
    await(std::move(first));
    ADD_FAILURE() << "the leaving caller should see its cancellation";
  } catch (const http::HttpException& e) {
    EXPECT_EQ(e.reason(), "user left");
  }
  backend.hold = false;
  EXPECT_EQ(await(std::move(second)).items, 15);

  // When the last caller leaves, the shared run is cancelled.
  backend.hold = true;
  CancelToken only;
  SyncOneOptions o;
  o.cancelToken = only;
  auto lone = c->syncOne("other", "p1", o);
  // The count goes on from the first run of this test, so the lone run's request is the second.
  ASSERT_TRUE(processEventsUntil([&] { return backend.credentialRequests() == 2; }));
  only.cancel("bye");
  EXPECT_THROW(await(std::move(lone)), http::HttpException);
  // The caller has already been let go, but the run is still waiting for its reply. Releasing it
  // lets the run reach its end and print that it was cancelled.
  backend.hold = false;
  ASSERT_TRUE(processEventsUntil([&] { return printed("syncSource other cancelled"); }));
  EXPECT_TRUE(printed("syncSource other cancelled"));
}

TEST_F(SyncCoordination, FourthRunWaitsForAPermitWithAHeartbeat) {
  XtreamPanel panel(tinyPanel());
  backend.xtream(panel.baseUrl());
  backend.hold = true;
  FakeClock clock;
  SyncCoordinatorOptions options;
  options.clock = &clock;
  auto c = coordinator(options);
  auto sub = watch();
  std::vector<QCoro::Task<SyncResult>> runs;
  // Four different ids give four keys, so no call joins another and the fourth has to wait for one
  // of the three permits.
  for (const char* id : {"s1", "s2", "s3", "s4"}) runs.push_back(c->syncOne(id, "p1"));
  ASSERT_TRUE(processEventsUntil([&] { return backend.credentialRequests() == 3; }));
  EXPECT_EQ(c->permitsInUse(), 3);

  // Drops the events from before the wait, so the heartbeats of "s4" are counted from zero.
  seen.clear();
  auto waiting = [&] {
    std::vector<SyncProgressEvent> out;
    for (const auto& e : seen)
      if (e.sourceId == "s4") out.push_back(e);
    return out;
  };
  // A credentials-phase event every 10 s while it waits.
  for (size_t beat = 1; beat <= 2; ++beat) {
    clock.advance(std::chrono::seconds(10));
    ASSERT_TRUE(processEventsUntil([&] { return waiting().size() == beat; }));
    ASSERT_EQ(waiting().size(), beat);
    EXPECT_EQ(waiting().back().phase, SyncPhase::credentials);
    // Elapsed counts from the start of the wait and not from the previous beat: 10 s at the first,
    // 20 s at the second.
    EXPECT_EQ(waiting().back().elapsed, std::chrono::seconds(10 * beat));
  }
  // The waiting run has told its phase as credentials but has not asked for any.
  EXPECT_EQ(backend.credentialRequests(), 3u);

  backend.hold = false;
  for (auto& run : runs) EXPECT_EQ(await(std::move(run)).items, 15);
  EXPECT_EQ(backend.credentialRequests(), 4u);
}

TEST_F(SyncCoordination, LeaseHeldByAnotherProcessIsMirroredNotDuplicated) {
  XtreamPanel panel(tinyPanel());
  backend.xtream(panel.baseUrl());
  FakeClock clock(DateTime::fromMillisecondsSinceEpoch(1'800'000'000'000));
  LocalCatalogueSyncRuntimeRepository ours(*db, clock);
  // Both repositories use the same database and clock, so the second one plays the other process
  // and its lease is judged by the same time.
  LocalCatalogueSyncRuntimeRepository theirs(*db, clock);
  SyncRuntimeClaim claim;
  claim.accountId = "acc";
  claim.profileId = "p1";
  claim.sourceId = "src";
  claim.ownerId = "background-task";
  claim.contentTypes = {"live", "movie", "series"};
  claim.mode = SyncExecutionMode::system;
  auto held = await(theirs.acquire(claim));
  ASSERT_TRUE(held);
  // Written with the lease by its holder. The coordinator has to turn it back into an event, hence
  // the checks for the download phase and the processed count of 1.
  nlohmann::ordered_json progress = {
      {"phase", "download"}, {"processed", 1}, {"total", 3}, {"elapsedMs", 1500}};
  ASSERT_TRUE(await(theirs.renew(*held, progress)));

  SyncCoordinatorOptions options;
  options.clock = &clock;
  options.runtime = &ours;
  // Must give the account of the foreign claim, "acc", or the two would not be about the same
  // sync.
  options.ownerIdResolver = []() -> QCoro::Task<std::optional<std::string>> {
    co_return std::string("acc");
  };
  auto c = coordinator(options);
  auto sub = watch();
  auto run = c->syncOne("src", "p1");
  ASSERT_TRUE(processEventsUntil([&] {
    return std::any_of(seen.begin(), seen.end(),
                       [](auto& e) { return e.phase == SyncPhase::download; });
  }));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().phase, SyncPhase::download);
  EXPECT_EQ(seen.back().processed, 1);

  await(theirs.finish(*held, std::nullopt, true));
  bool done = false;
  SyncResult result;
  // Wraps the wait in a coroutine so that the test can go on moving the clock. A plain await would
  // block here while the fake time stands still.
  auto finish = [&]() -> QCoro::Task<void> {
    result = co_await std::move(run);
    done = true;
  };
  auto waiter = finish();
  // Moves at most 20 fake seconds and gives the event loop up to 200 ms of real time after each,
  // so a run that never notices the finished lease ends in a failed assertion and not in a hang.
  for (int i = 0; i < 20 && !done; ++i) {
    clock.advance(std::chrono::seconds(1));
    if (processEventsUntil([&] { return done; }, std::chrono::milliseconds(200))) break;
  }
  ASSERT_TRUE(done);
  // This process only watched, so it has no items of its own to count and never asked for
  // credentials.
  EXPECT_EQ(result.items, 0);
  EXPECT_EQ(backend.credentialRequests(), 0u);
}

TEST_F(SyncCoordination, RunWithoutAnAccountFails) {
  FakeClock clock;
  LocalCatalogueSyncRuntimeRepository runtime(*db, clock);
  SyncCoordinatorOptions options;
  options.runtime = &runtime;
  options.ownerIdResolver = []() -> QCoro::Task<std::optional<std::string>> {
    // A runtime is set, so the run needs an account for its lease. Without one it fails with a
    // StateError and does not go on unleased.
    co_return std::nullopt;
  };
  auto c = coordinator(options);
  try {
    await(c->syncOne("src", "p1"));
    ADD_FAILURE();
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "No local account for catalogue sync");
  }
}

}  // namespace
}  // namespace ombrix::test
