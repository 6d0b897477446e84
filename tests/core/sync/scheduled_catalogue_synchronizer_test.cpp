/*
 * Tests how refresh calls for catalogue sources are turned into runs: callers of one source share
 * a run, at most 32 runs go at once, and waiting jobs start by priority. Each test puts a
 * controllable runner under the synchronizer, requests leases and drives the event loop until the
 * expected state is reached. A lease's end is collected by a detached coroutine, so the test body
 * never blocks on it. Control goes back and forth: the runner records that it started and suspends
 * on a gate, the test checks the queue, then opens the gate. A held run has to have started before
 * the test ends it, because its gate is made at the start.
 */
#include "core/sync/scheduled_catalogue_synchronizer.h"

#include <gtest/gtest.h>

#include "base/async/async.h"
#include "support/test_support.h"

namespace ombrix::test {
namespace {

using Priority = CatalogueSyncPriority;

// A runner whose runs end when the test says so, recording which sources it
// was called for, in order.
struct HeldRunner {
  std::vector<std::string> started;
  // Keyed by source id and made when a run starts. A gate stays in the map once opened, so another
  // run of the same id would not be held.
  std::map<std::string, std::shared_ptr<SharedCompletion>> gates;
  std::map<std::string, std::shared_ptr<CatalogueSyncCancellation>> cancellations;

  // The returned callable points back at this object, so the tests declare it before the
  // synchronizer, which is then destroyed first.
  ScheduledCatalogueSynchronizer::Runner runner() {
    return [this](CatalogueSyncRequest request) { return run(std::move(request)); };
  }
  QCoro::Task<CatalogueSourceResult> run(CatalogueSyncRequest request) {
    const std::string id = request.sourceId;
    started.push_back(id);
    cancellations[id] = request.cancellation;
    auto gate = gates.try_emplace(id, std::make_shared<SharedCompletion>()).first->second;
    co_await gate->wait();  // rethrows a failure set by the test
    co_return CatalogueSourceResult{id, 7, Duration{0}, 5, 2};
  }
  // Throws std::out_of_range if no run of this source has started, so wait for the start first.
  void finish(const std::string& id) { gates.at(id)->complete(); }
  void fail(const std::string& id, std::exception_ptr error) { gates.at(id)->fail(error); }
  // Means "has ever started": it stays true after the run has ended.
  bool running(const std::string& id) const {
    return std::find(started.begin(), started.end(), id) != started.end();
  }
};

// The outcome of a lease, collected as it ends.
struct Outcome {
  // Set when the run succeeds, while error is set when it throws; both are empty until then.
  std::optional<CatalogueSourceResult> result;
  std::exception_ptr error;
  bool done = false;
};
// Starts waiting on a lease at once and hands back the place where its end will show.
std::shared_ptr<Outcome> follow(std::shared_ptr<CatalogueSyncRun> run) {
  auto outcome = std::make_shared<Outcome>();
  // The lease and the outcome are passed as parameters, not captured: parameters are copied into
  // the coroutine's frame, while captures would vanish with the temporary lambda at the end of
  // this statement.
  detach(
      [](std::shared_ptr<CatalogueSyncRun> r, std::shared_ptr<Outcome> o) -> QCoro::Task<void> {
        try {
          auto completed = r->completed();
          o->result = co_await std::move(completed);
        } catch (...) {
          o->error = std::current_exception();
        }
        // Set last, so that a test that sees done also finds the result or the error in place.
        o->done = true;
      }(run, outcome),
      "test");
  return outcome;
}

// Rethrowing is the way to learn an exception_ptr's type. A success, an unfinished lease and any
// other failure all give false.
bool isCancelled(const Outcome& o) {
  try {
    if (o.error) std::rethrow_exception(o.error);
  } catch (const CatalogueSyncCancelled&) {
    return true;
  } catch (...) {
  }
  return false;
}

std::string id(int i) { return "s" + std::to_string(i); }

TEST(ScheduledCatalogueSynchronizer, CallersOfOneSourceShareOneRun) {
  HeldRunner held;
  ScheduledCatalogueSynchronizer sync(held.runner(), "p1");
  auto background = follow(sync.refresh("a", 3, 4, Priority::background));
  auto user = follow(sync.refresh("a", 3, 4, Priority::userInitiated));
  EXPECT_TRUE(held.started.empty());  // nothing runs within the caller's turn
  ASSERT_TRUE(processEventsUntil([&] { return held.running("a"); }));
  held.finish("a");
  ASSERT_TRUE(processEventsUntil([&] { return background->done && user->done; }));
  EXPECT_EQ(held.started, std::vector<std::string>{"a"});
  ASSERT_TRUE(background->result && user->result);
  EXPECT_EQ(*background->result, *user->result);
  EXPECT_EQ(background->result->items, 7);
  EXPECT_FALSE(sync.hasRun("a"));
  EXPECT_EQ(sync.permitsInUse(), 0);
}

TEST(ScheduledCatalogueSynchronizer, UserInitiatedWaitersGoFirst) {
  HeldRunner held;
  ScheduledCatalogueSynchronizer sync(held.runner(), "p1");
  std::vector<std::shared_ptr<Outcome>> outcomes;
  // Takes all 32 permits, so that whatever is requested next has to queue.
  for (int i = 0; i < 32; ++i)
    outcomes.push_back(follow(sync.refresh(id(i), {}, {}, Priority::background)));
  ASSERT_TRUE(processEventsUntil([&] { return held.started.size() == 32; }));
  // Waiting: two background jobs, a user-initiated one, then two background
  // jobs that others join while they wait: one by a user, one by another
  // background caller. Every joiner moves its job behind the user-initiated
  // waiters.
  for (const char* name : {"bg1", "bg2"})
    outcomes.push_back(follow(sync.refresh(name, {}, {}, Priority::background)));
  outcomes.push_back(follow(sync.refresh("user", {}, {}, Priority::userInitiated)));
  for (const char* name : {"joinedByUser", "joinedBySystem"})
    outcomes.push_back(follow(sync.refresh(name, {}, {}, Priority::background)));
  ASSERT_TRUE(processEventsUntil([&] { return sync.waitingRuns() == 5; }));
  outcomes.push_back(follow(sync.refresh("joinedByUser", {}, {}, Priority::userInitiated)));
  outcomes.push_back(follow(sync.refresh("joinedBySystem", {}, {}, Priority::background)));
  EXPECT_EQ(held.started.size(), 32u);

  const std::vector<std::string> expected{"user", "joinedByUser", "joinedBySystem", "bg1", "bg2"};
  std::vector<std::string> order;
  // One permit is freed at a time, so just one waiter can start per step (33 starts after the
  // first, 37 after the fifth) and the last entry of started is the one chosen.
  for (int i = 0; i < 5; ++i) {
    held.finish(id(i));
    ASSERT_TRUE(processEventsUntil([&] { return held.started.size() == 33u + i; }));
    order.push_back(held.started.back());
  }
  EXPECT_EQ(order, expected);
  for (int i = 5; i < 32; ++i) held.finish(id(i));
  for (const std::string& name : expected) held.finish(name);
  ASSERT_TRUE(processEventsUntil([&] {
    return std::all_of(outcomes.begin(), outcomes.end(), [](auto& o) { return o->done; });
  }));
  EXPECT_EQ(sync.permitsInUse(), 0);
}

TEST(ScheduledCatalogueSynchronizer, CancellingALeaseLeavesTheOthers) {
  HeldRunner held;
  ScheduledCatalogueSynchronizer sync(held.runner(), "p1");
  auto first = sync.refresh("a", {}, {}, Priority::userInitiated);
  auto second = sync.refresh("a", {}, {}, Priority::userInitiated);
  auto firstOutcome = follow(first);
  auto secondOutcome = follow(second);
  ASSERT_TRUE(processEventsUntil([&] { return held.running("a"); }));
  // Were the second call counted as another lease leaving, the job would seem to have none left
  // and its cancellation would fire, though the second caller still waits.
  first->cancel();
  first->cancel();  // twice: nothing more
  ASSERT_TRUE(processEventsUntil([&] { return firstOutcome->done; }));
  EXPECT_TRUE(isCancelled(*firstOutcome));
  EXPECT_FALSE(held.cancellations["a"]->isCancelled());
  held.finish("a");
  ASSERT_TRUE(processEventsUntil([&] { return secondOutcome->done; }));
  ASSERT_TRUE(secondOutcome->result);
  second->cancel();  // after the end: nothing happens
  EXPECT_TRUE(secondOutcome->result);

  // The last lease of a running job fires the job's cancellation; the job
  // stays registered until the runner ends, and a new caller joins it.
  auto only = sync.refresh("b", {}, {}, Priority::background);
  auto onlyOutcome = follow(only);
  ASSERT_TRUE(processEventsUntil([&] { return held.running("b"); }));
  only->cancel();
  EXPECT_TRUE(held.cancellations["b"]->isCancelled());
  EXPECT_TRUE(sync.hasRun("b"));
  auto joiner = follow(sync.refresh("b", {}, {}, Priority::userInitiated));
  // The runner ends as a cancelled one would. The joiner gets that same end, and no second run is
  // started for it.
  held.fail("b", std::make_exception_ptr(CatalogueSyncCancelled("b")));
  ASSERT_TRUE(processEventsUntil([&] { return joiner->done && onlyOutcome->done; }));
  EXPECT_TRUE(isCancelled(*joiner));
  EXPECT_EQ(std::count(held.started.begin(), held.started.end(), "b"), 1);
}

TEST(ScheduledCatalogueSynchronizer, ALeaseCancelledBeforeItsPermitNeverRuns) {
  HeldRunner held;
  ScheduledCatalogueSynchronizer sync(held.runner(), "p1");
  std::vector<std::shared_ptr<Outcome>> busy;
  for (int i = 0; i < 32; ++i)
    busy.push_back(follow(sync.refresh(id(i), {}, {}, Priority::background)));
  ASSERT_TRUE(processEventsUntil([&] { return held.started.size() == 32; }));
  auto waiting = sync.refresh("late", {}, {}, Priority::background);
  auto outcome = follow(waiting);
  // No events are processed between the request and this call, and all permits are held, so the
  // job cannot have started.
  waiting->cancel();
  for (int i = 0; i < 32; ++i) held.finish(id(i));
  ASSERT_TRUE(processEventsUntil([&] { return outcome->done && sync.permitsInUse() == 0; }));
  EXPECT_TRUE(isCancelled(*outcome));
  EXPECT_FALSE(held.running("late"));
  EXPECT_FALSE(sync.hasRun("late"));
}

TEST(ScheduledCatalogueSynchronizer, FailuresReachEveryLeaseAndReleaseThePermit) {
  // Every run waits on one gate that fails once 32 runs hold their permits;
  // later runs fail at once.
  auto gate = std::make_shared<SharedCompletion>();
  int started = 0;
  // The runner needs the synchronizer it is being passed to, so it reaches it through this
  // pointer, set before the first refresh.
  ScheduledCatalogueSynchronizer* self = nullptr;
  int mostInUse = 0;
  ScheduledCatalogueSynchronizer sync(
      [&](CatalogueSyncRequest) -> QCoro::Task<CatalogueSourceResult> {
        ++started;
        mostInUse = std::max(mostInUse, self->permitsInUse());
        auto g = gate;
        co_await g->wait();
        co_return CatalogueSourceResult{};
      },
      "p1");
  self = &sync;
  std::vector<std::pair<std::shared_ptr<Outcome>, std::shared_ptr<Outcome>>> outcomes;
  for (int i = 0; i < 100; ++i) {
    outcomes.emplace_back(follow(sync.refresh(id(i), {}, {}, Priority::background)),
                          follow(sync.refresh(id(i), {}, {}, Priority::userInitiated)));
  }
  // 100 sources make 100 jobs for 200 leases: 32 hold permits and 68 wait.
  ASSERT_TRUE(processEventsUntil([&] { return started == 32 && sync.waitingRuns() == 68; }));
  EXPECT_EQ(started, 32);
  const auto error = std::make_exception_ptr(std::runtime_error("provider down"));
  // The 68 waiting jobs can start only if each failed run gives its permit back; otherwise the
  // wait below would not succeed.
  gate->fail(error);
  ASSERT_TRUE(processEventsUntil([&] {
    return std::all_of(outcomes.begin(), outcomes.end(),
                       [](auto& p) { return p.first->done && p.second->done; });
  }));
  EXPECT_EQ(started, 100);
  EXPECT_EQ(mostInUse, 32);
  EXPECT_EQ(sync.permitsInUse(), 0);
  for (const auto& [a, b] : outcomes) {
    // Equal exception_ptrs refer to the same exception object, so this checks more than type and
    // message.
    EXPECT_EQ(a->error, error);
    EXPECT_EQ(b->error, error);
  }
  EXPECT_FALSE(sync.hasRun(id(0)));
}

}  // namespace
}  // namespace ombrix::test
