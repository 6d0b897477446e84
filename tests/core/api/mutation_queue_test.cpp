/*
 * Runs the persisted queue of POST requests against a scripted backend: a test enqueues mutations,
 * drains them through the API client, then compares what is left in storage with what the backend
 * counted. The path picks the outcome, since everything under /ok/ is answered 204 and other paths
 * get their status from the test itself. The queue and the health tracker share one fake clock, so
 * Retry-After waits and debounce delays pass when a test advances it. The last test drives the
 * replay service, which turns drain requests and health recovery into delayed replays.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/platform/file_key_value_store.h"
#include "support/backend_fixture.h"

namespace ombrix {
namespace {

using test::await;

// The body puts progress_seconds before duration_seconds, which is not alphabetical. A plain
// nlohmann::json on the way to the wire would sort the keys, and the body comparison in the
// restart test would then fail.
PendingMutation mutation(std::string id, std::string path,
                         std::optional<std::string> dedupeKey = std::nullopt) {
  return {std::move(id),
          "POST",
          std::move(path),
          nlohmann::ordered_json{{"progress_seconds", 42}, {"duration_seconds", 100}},
          DateTime::utc(2026, 3, 1, 12),
          std::move(dedupeKey)};
}

std::vector<std::string> ids(const std::vector<PendingMutation>& list) {
  std::vector<std::string> out;
  for (const auto& m : list) out.push_back(m.id);
  return out;
}

class MutationQueueTest : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    MutationQueue::useClock(clock);
    ApiHealthTracker::resetForTesting(clock);
    backend->script("POST", "/ok/*", {.status = 204});
  }
  // The tracker is a shared instance that outlives the fixture, so it is reset without the
  // fixture's clock.
  void TearDown() override {
    BackendTest::TearDown();
    ApiHealthTracker::resetForTesting();
  }
  std::vector<std::string> queued() { return ids(await(MutationQueue::all())); }
  void enqueueAll(std::initializer_list<PendingMutation> list) {
    // Awaiting one enqueue before the next makes the stored order the order of the list.
    for (const auto& m : list) await(MutationQueue::enqueue(m));
  }

  FakeClock clock;
};

// The body leaves on replay as it was queued, its key order included.
TEST_F(MutationQueueTest, PersistsAcrossARestartAndKeepsOnlyTheNewestOfADedupeKey) {
  test::TempDir dir;
  configureStorage(FileKeyValueStore::open(dir / "prefs.json"));
  // "a" and "c" share a dedupe key, so "c" removes "a". It joins at the end instead of taking the
  // old place, which gives b, c.
  enqueueAll({mutation("a", "/ok/a", "progress:1"), mutation("b", "/ok/b"),
              mutation("c", "/ok/c", "progress:1")});
  EXPECT_EQ(queued(), (std::vector<std::string>{"b", "c"}));
  configureStorage(FileKeyValueStore::open(dir / "prefs.json"));  // a new process
  const auto list = await(MutationQueue::all());
  ASSERT_EQ(ids(list), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(list[1].dedupeKey, "progress:1");
  EXPECT_EQ(list[1].createdAt, DateTime::utc(2026, 3, 1, 12));
  const auto stored = nlohmann::json::parse(*prefs->get(MutationQueue::kKey));
  // stored[0] is "b", queued without a key: the field is left out, not written as null.
  EXPECT_FALSE(stored[0].contains("dedupeKey"));
  EXPECT_EQ(await(MutationQueue::drain(api())), 2);
  const auto calls = backend->calls();
  const auto replayed = std::find_if(calls.begin(), calls.end(),
                                     [](const auto& call) { return call.path == "/ok/c"; });
  ASSERT_NE(replayed, calls.end());
  EXPECT_EQ(replayed->body, R"({"progress_seconds":42,"duration_seconds":100})");
}

TEST_F(MutationQueueTest, KeepsTheNewestFiveHundred) {
  // The bound is inclusive, so 501 mutations go in, "0" to "500". One is over the limit and the
  // oldest, "0", is dropped.
  for (int i = 0; i <= 500; ++i)
    await(MutationQueue::enqueue(mutation(std::to_string(i), "/ok/x")));
  const auto list = queued();
  ASSERT_EQ(list.size(), 500u);
  EXPECT_EQ(list.front(), "1");
  EXPECT_EQ(list.back(), "500");
}

TEST_F(MutationQueueTest, AnUnreadableQueueIsDropped) {
  // Three ways to be unreadable: no JSON, JSON that is not an array, and an array whose element
  // lacks fields. Reading the queue is enough to remove the key.
  for (const std::string bad : {"not json", "{}", R"([{"id":"a"}])"}) {
    await(prefs->set(MutationQueue::kKey, bad));
    EXPECT_TRUE(queued().empty());
    EXPECT_FALSE(prefs->contains(MutationQueue::kKey));
  }
}

TEST_F(MutationQueueTest, ARefusedRequestIsDroppedAndTheRestReplayed) {
  enqueueAll({mutation("a", "/ok/a"), mutation("b", "/refused"), mutation("c", "/ok/c")});
  backend->script("POST", "/refused", {.status = 404});
  // The result counts accepted requests: "b" has left the queue too, but only "a" and "c" make up
  // the 2.
  EXPECT_EQ(await(MutationQueue::drain(api())), 2);
  EXPECT_TRUE(queued().empty());
  EXPECT_FALSE(prefs->contains(MutationQueue::kKey));
  EXPECT_EQ(backend->count("POST", "/ok/c"), 1u);
}

TEST_F(MutationQueueTest, ATransientFailureStopsTheReplay) {
  // These statuses keep the request. The replay ends at "b", so "c" is not sent ahead of it and
  // the order survives. Clearing at the end of a round lets the next one start from exactly three
  // mutations.
  for (int status : {503, 401, 408}) {
    backend->script("POST", "/down", {.status = status});
    enqueueAll({mutation("a", "/ok/a"), mutation("b", "/down"), mutation("c", "/ok/c")});
    EXPECT_EQ(await(MutationQueue::drain(api())), 1) << status;
    EXPECT_EQ(queued(), (std::vector<std::string>{"b", "c"})) << status;
    await(MutationQueue::clear());
  }
  EXPECT_EQ(backend->count("POST", "/ok/c"), 0u);
}

TEST_F(MutationQueueTest, ARateLimitKeepsTheRequestAndWaitsItsRetryAfter) {
  enqueueAll({mutation("a", "/ok/a"), mutation("b", "/limited"), mutation("c", "/ok/c")});
  // The script added last answers first, and its times = 1 uses it up. The first request therefore
  // gets 429 and the second falls back to this 204.
  backend->script("POST", "/limited", {.status = 204});
  backend->script("POST", "/limited",
                  {.status = 429, .headers = {{"Retry-After", "120"}}, .times = 1});
  EXPECT_EQ(await(MutationQueue::drain(api())), 1);
  EXPECT_EQ(queued(), (std::vector<std::string>{"b", "c"}));

  // At 119 of 120 seconds a drain returns 0 without touching the network; at exactly 120 it sends
  // again.
  clock.advance(std::chrono::seconds(119));
  EXPECT_EQ(await(MutationQueue::drain(api())), 0);
  EXPECT_EQ(backend->count("POST", "/limited"), 1u);

  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(await(MutationQueue::drain(api())), 2);
  EXPECT_TRUE(queued().empty());
  EXPECT_EQ(backend->count("POST", "/limited"), 2u);
}

TEST_F(MutationQueueTest, ARequestQueuedDuringAReplayWaitsForTheNext) {
  backend->script("POST", "/ok/slow", {.status = 204, .delay = std::chrono::milliseconds(300)});
  enqueueAll({mutation("a", "/ok/slow"), mutation("b", "/ok/b")});
  auto first = MutationQueue::drain(api());
  auto second = MutationQueue::drain(api());  // shares the running replay
  // The replay has already taken up "a" and "b", so "late" stays queued. Both callers receive the
  // same count of 2, because they wait for one replay.
  await(MutationQueue::enqueue(mutation("late", "/ok/late")));
  EXPECT_EQ(await(std::move(first)), 2);
  EXPECT_EQ(await(std::move(second)), 2);
  EXPECT_EQ(queued(), std::vector<std::string>{"late"});
  EXPECT_EQ(backend->count("POST", "/ok/slow"), 1u);
}

TEST_F(MutationQueueTest, ClearingStopsARunningReplay) {
  backend->script("POST", "/ok/slow", {.status = 204, .delay = std::chrono::milliseconds(300)});
  enqueueAll({mutation("a", "/ok/slow"), mutation("b", "/ok/b")});
  auto replay = MutationQueue::drain(api());
  // Clearing happens while the slow "a" is still out. The replay is awaited afterwards only so
  // that it has ended before the test checks that "b" was not sent.
  await(MutationQueue::clear());
  await(std::move(replay));
  EXPECT_FALSE(prefs->contains(MutationQueue::kKey));
  EXPECT_EQ(backend->count("POST", "/ok/b"), 0u);
}

TEST_F(MutationQueueTest, ReplayServiceDebouncesAndFollowsHealth) {
  MutationReplayService::requestDrain();  // before start: nothing
  EXPECT_FALSE(MutationReplayService::isStarted());
  ApiHealthTracker::instance().recordFailure();
  int replayed = 0;
  MutationReplayService::start(
      api(), [&] { ++replayed; }, clock);
  enqueueAll({mutation("a", "/ok/a")});
  // The requests come at 0, 100 and 200 ms, and each restarts a 500 ms wait. The loop ends at 300
  // ms, so 399 ms more reach 699 and nothing is sent; one more reaches 700 = 200 + 500.
  for (int i = 0; i < 3; ++i) {
    MutationReplayService::requestDrain();
    clock.advance(std::chrono::milliseconds(100));
  }
  clock.advance(std::chrono::milliseconds(399));
  EXPECT_EQ(backend->count("POST", "/ok/a"), 0u);
  clock.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(test::processEventsUntil([&] { return replayed == 1; }));
  EXPECT_EQ(backend->count("POST", "/ok/a"), 1u);

  // Health recovery replays 500 ms later.
  enqueueAll({mutation("b", "/ok/b")});
  // The failure comes first so that the success after it counts as a recovery.
  ApiHealthTracker::instance().recordFailure();
  ApiHealthTracker::instance().recordSuccess();
  clock.advance(std::chrono::milliseconds(499));
  EXPECT_EQ(backend->count("POST", "/ok/b"), 0u);
  clock.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(test::processEventsUntil([&] { return replayed == 2; }));
  EXPECT_EQ(backend->count("POST", "/ok/b"), 1u);
  EXPECT_TRUE(queued().empty());
}

}  // namespace
}  // namespace ombrix
