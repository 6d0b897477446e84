/*
 * Exercises a queue that spaces out requests to one host by keeping a lease for that host in a
 * database row. Each call to run claims the row, awaits the request it was given and then writes
 * back how long the host must rest, so queues over separate database handles see each other. A
 * fake clock and an injected wait function replace real time, which lets the tests compare stored
 * deadlines to the millisecond. How the request ends decides the rest: 30 seconds after success or
 * an ordinary failure, six hours or more after status 429.
 */
#include "core/series_freshness/series_check_request_queue.h"

#include <gtest/gtest.h>

#include "base/async/shared_completion.h"
#include "core/sources/sync_failure.h"
#include "data/local/app_database.h"
#include "runtime/http/http_exception.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using std::chrono::hours;
using std::chrono::seconds;
using test::await;

// One database file opened twice (as the interface process and the
// background task do), a queue over each, on one fake clock.
class LeaseWorld {
 public:
  LeaseWorld() {
    // Both databases get the same options and so the same directories; that is what makes the two
    // queues compete for one row.
    AppDatabaseOptions options;
    options.documentsDirectory = dir.path() / "data";
    options.temporaryDirectory = dir.path() / "tmp";
    first = std::make_unique<AppDatabase>(options);
    second = std::make_unique<AppDatabase>(options);
    firstQueue = makeQueue(*first);
    secondQueue = makeQueue(*second);
  }
  ~LeaseWorld() {
    // The queues go before their databases close, so no queue is left over a closed handle. Both
    // closes are awaited here, while the members they use still exist.
    firstQueue.reset();
    secondQueue.reset();
    await(first->close());
    await(second->close());
  }

  std::unique_ptr<SeriesCheckRequestQueue> makeQueue(AppDatabase& db) {
    return std::make_unique<SeriesCheckRequestQueue>(
        std::make_shared<SqliteSeriesCheckRequestStore>(db), clock,
        [this]() -> QCoro::Task<bool> { co_return enabled; },
        [this](Millis d) { return waitFor(d); });
  }

  // A wait lets the other holder finish first, then moves time on.
  QCoro::Task<void> waitFor(Millis d) {
    // Recorded before anything suspends, so a test can see the requested duration while the waiter
    // is still held.
    waits.push_back(d);
    if (waitUntil) {
      auto waiting = waitUntil->wait();
      co_await std::move(waiting);
    }
    // The clock moves only once the wait is released. Work finished by the other holder in the
    // meantime is therefore stamped with the earlier time.
    clock.advance(d);
  }

  std::optional<std::string> row(const std::string& host) {
    auto rows = await(
        first->localAppMeta().select("\"key\" = ?", db::args("series_episode_check_host:" + host)));
    // No row and a row holding SQL NULL are different answers: the first gives nullopt, the second
    // the text "NULL".
    if (rows.empty()) return std::nullopt;
    return rows.front().value.value_or("NULL");
  }

  // Declared first and so destroyed last: the directory outlives the databases opened inside it.
  test::TempDir dir;
  // The start at 08:00 UTC matters to the test with an HTTP date, whose pause is counted from
  // here.
  FakeClock clock{DateTime::utc(2026, 4, 1, 8).toLocal()};
  bool enabled = true;
  std::vector<Millis> waits;
  // Null makes each wait return without suspending; otherwise waits block until the test completes
  // it.
  std::shared_ptr<SharedCompletion> waitUntil;
  std::unique_ptr<AppDatabase> first;
  std::unique_ptr<AppDatabase> second;
  std::unique_ptr<SeriesCheckRequestQueue> firstQueue;
  std::unique_ptr<SeriesCheckRequestQueue> secondQueue;
};

// A stored row starts with its deadline in this form, followed by ":0:" for a normal lease or
// rest, or ":1:" for a rate-limit pause.
std::string millisOf(const DateTime& t) { return std::to_string(t.millisecondsSinceEpoch()); }

TEST(SeriesCheckRequestQueue, HostNamesDropSchemePortPathAndCase) {
  // This and the next address reduce to the same name, so they share one lease although port and
  // path differ. The IPv6 literal loses its brackets, and text without a host gives an empty name.
  EXPECT_EQ(SeriesCheckRequestQueue::hostOf("HTTP://Example.com:8080/a"), "example.com");
  EXPECT_EQ(SeriesCheckRequestQueue::hostOf("http://example.com/b"), "example.com");
  EXPECT_EQ(SeriesCheckRequestQueue::hostOf("https://[::1]:9/x"), "::1");
  EXPECT_EQ(SeriesCheckRequestQueue::hostOf("no host"), "");
}

TEST(SeriesCheckRequestQueue, TwoProcessesNeverAskOneHostAtOnce) {
  LeaseWorld world;
  int inFlight = 0;
  int maxInFlight = 0;
  auto firstDone = std::make_shared<SharedCompletion>();
  auto gate = std::make_shared<SharedCompletion>();
  // Set before the second call, so that its wait cannot end, and the clock cannot move, until the
  // first request is done.
  world.waitUntil = firstDone;
  std::vector<std::string> order;
  std::function<QCoro::Task<int>()> slow = [&, gate]() -> QCoro::Task<int> {
    // Counted on entry and before the suspension below; an overlapping request would raise the
    // maximum to 2.
    maxInFlight = std::max(maxInFlight, ++inFlight);
    order.push_back("first");
    auto waiting = gate->wait();
    co_await std::move(waiting);
    --inFlight;
    co_return 1;
  };
  std::function<QCoro::Task<int>()> quick = [&]() -> QCoro::Task<int> {
    maxInFlight = std::max(maxInFlight, ++inFlight);
    order.push_back("second");
    --inFlight;
    co_return 2;
  };
  auto a = world.firstQueue->run<int>("HTTP://Example.com:8080/a", slow);
  // The first request must already be running, and so hold the lease, before the second queue
  // asks. Otherwise either could win.
  ASSERT_TRUE(test::processEventsUntil([&] { return order.size() == 1; }));
  auto b = world.secondQueue->run<int>("http://example.com/b", quick);
  ASSERT_TRUE(test::processEventsUntil([&] { return !world.waits.empty(); }));
  EXPECT_EQ(world.waits.front(), Millis(seconds(120)));  // the holder's reservation
  gate->complete();
  EXPECT_EQ(await(std::move(a)), 1);
  // The first holder finished at 08:00:00 and rests the host until 08:00:30. Releasing the wait
  // moves the clock by 120 s to 08:02:00, past that rest, so the second request can go.
  firstDone->complete();
  EXPECT_EQ(await(std::move(b)), 2);
  EXPECT_EQ(maxInFlight, 1);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  // The second holder's rest, shared under one key.
  const std::string value = world.row("example.com").value();
  EXPECT_TRUE(value.starts_with(millisOf(world.clock.now().add(seconds(30))) + ":0:")) << value;
}

TEST(SeriesCheckRequestQueue, RateLimitsPauseTheHostForAtLeastSixHours) {
  struct Case {
    const char* name;
    std::function<std::exception_ptr()> failure;
    std::chrono::seconds pause;
  };
  // Yields a factory, so each throw gets a newly built exception. This one carries the raw header
  // text in the failure itself, while the next keeps it among the response headers; both forms
  // must lead to the same pause.
  auto syncFailure = [](std::optional<std::string> header) {
    return [header = std::move(header)] {
      return std::make_exception_ptr(SyncFailure("provider",
                                                 "Provider returned an unexpected HTTP status.",
                                                 429, std::nullopt, std::nullopt, header));
    };
  };
  auto httpFailure = [](std::string header) {
    return [header] {
      http::HttpResponse response;
      response.status = 429;
      response.headers = http::HttpHeaders{{"retry-after", header}};
      return std::make_exception_ptr(
          http::HttpException(http::HttpErrorKind::badResponse, "Too many", response));
    };
  };
  // The pause is the larger of the header's delay and six hours: 120 s is raised to 6 h, 36000 s
  // stays 10 h, and a missing or unreadable header gives 6 h. The date is 20:00 against a clock at
  // 08:00, hence 12 h.
  const std::vector<Case> cases = {
      {"120 s", syncFailure("120"), hours(6)},
      {"36000 s", syncFailure("36000"), hours(10)},
      {"unreadable", syncFailure("soon"), hours(6)},
      {"none", syncFailure(std::nullopt), hours(6)},
      {"http 36000", httpFailure("36000"), hours(10)},
      {"http date", httpFailure("Wed, 01 Apr 2026 20:00:00 GMT"), hours(12)},
  };
  for (const Case& c : cases) {
    // A new database for each case, since the pause left by the previous one would block the same
    // host.
    LeaseWorld world;
    std::function<QCoro::Task<int>()> request = [&c]() -> QCoro::Task<int> {
      std::rethrow_exception(c.failure());
      // Not reached, but co_return makes the lambda a coroutine, so the exception travels in the
      // task instead of leaving the call directly.
      co_return 0;
    };
    EXPECT_ANY_THROW(await(world.firstQueue->run<int>("http://panel.test/player_api.php", request)))
        << c.name;
    const std::string value = world.row("panel.test").value();
    EXPECT_TRUE(value.starts_with(millisOf(world.clock.now().add(c.pause)) + ":1:"))
        << c.name << " " << value;

    // Paused: the next call fails at once, its request never sent.
    bool asked = false;
    std::function<QCoro::Task<int>()> next = [&asked]() -> QCoro::Task<int> {
      asked = true;
      co_return 1;
    };
    try {
      // Asked through the other queue, which can know of the pause only from the stored row.
      await(world.secondQueue->run<int>("http://panel.test/x", next));
      ADD_FAILURE() << c.name << ": not deferred";
    } catch (const SeriesCheckDeferred& deferred) {
      EXPECT_EQ(std::string(deferred.what()),
                "Episode checks paused until " + world.clock.now().add(c.pause).toIso8601String())
          << c.name;
    }
    EXPECT_FALSE(asked) << c.name;
  }
}

TEST(SeriesCheckRequestQueue, OtherFailuresRestThirtySecondsAndPassOn) {
  LeaseWorld world;
  std::function<QCoro::Task<int>()> request = []() -> QCoro::Task<int> {
    // Status 503 is no rate limit: the caller gets the original exception, and the host rests as
    // briefly as after a success, with the flag at 0.
    throw SyncFailure("provider", "Provider returned an unexpected HTTP status.", 503);
    co_return 0;
  };
  EXPECT_THROW(await(world.firstQueue->run<int>("http://panel.test/a", request)), SyncFailure);
  const std::string value = world.row("panel.test").value();
  EXPECT_TRUE(value.starts_with(millisOf(world.clock.now().add(seconds(30))) + ":0:")) << value;
}

TEST(SeriesCheckRequestQueue, SwitchedOffWritesNothingAndDeadLeasesAreTakenOver) {
  LeaseWorld world;
  world.enabled = false;
  std::function<QCoro::Task<int>()> request = []() -> QCoro::Task<int> { co_return 1; };
  try {
    await(world.firstQueue->run<int>("http://panel.test/a", request));
    ADD_FAILURE() << "ran while switched off";
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "Automatic episode checks disabled");
  }
  // The switch is consulted before the lease is claimed, so a refused call leaves no row behind.
  EXPECT_FALSE(world.row("panel.test"));

  // A row without a value, one that does not decode, and one left by a
  // crashed holder 10 s ago are all taken over at once.
  world.enabled = true;
  const std::string expired = millisOf(world.clock.now().subtract(seconds(10))) + ":0:gone";
  for (const std::optional<std::string>& stale :
       {std::optional<std::string>(), std::optional<std::string>("garbage"),
        std::optional<std::string>(expired)}) {
    // Replacing the row also wipes the 30-second rest left by the previous round, which would
    // otherwise cause a wait and fail the check below.
    await(world.first->execute("INSERT OR REPLACE INTO local_app_meta (key, value) VALUES (?, ?)",
                               {db::SqlValue("series_episode_check_host:panel.test"),
                                stale ? db::SqlValue(*stale) : db::SqlValue()}));
    EXPECT_EQ(await(world.secondQueue->run<int>("http://panel.test/a", request)), 1);
    EXPECT_TRUE(world.waits.empty());
  }
}

TEST(SeriesCheckRequestQueue, OneProcessRunsAHostsRequestsInCallOrder) {
  LeaseWorld world;
  std::vector<int> order;
  auto gate = std::make_shared<SharedCompletion>();
  world.waitUntil = nullptr;
  std::function<QCoro::Task<int>()> first = [&, gate]() -> QCoro::Task<int> {
    order.push_back(1);
    auto waiting = gate->wait();
    co_await std::move(waiting);
    co_return 1;
  };
  std::function<QCoro::Task<int>()> second = [&]() -> QCoro::Task<int> {
    order.push_back(2);
    co_return 2;
  };
  std::function<QCoro::Task<int>()> elsewhere = [&]() -> QCoro::Task<int> {
    order.push_back(3);
    co_return 3;
  };
  auto a = world.firstQueue->run<int>("http://one.test/a", first);
  // Queued behind the first call inside the process. Had it looked at the lease while that request
  // ran, it would have asked for the 120-second reservation instead of the 30-second rest checked
  // at the end.
  auto b = world.firstQueue->run<int>("http://one.test/b", second);
  ASSERT_TRUE(test::processEventsUntil([&] { return order.size() == 1; }));
  auto c = world.firstQueue->run<int>("http://two.test/c", elsewhere);
  EXPECT_EQ(await(std::move(c)), 3);  // another host does not wait
  gate->complete();
  EXPECT_EQ(await(std::move(a)), 1);
  EXPECT_EQ(await(std::move(b)), 2);
  // 3 comes before 2 because the other host's request completed while the gate still held the
  // first one open.
  EXPECT_EQ(order, (std::vector<int>{1, 3, 2}));
  // The second waited out the first one's 30-second rest.
  ASSERT_EQ(world.waits.size(), 1u);
  EXPECT_EQ(world.waits.front(), Millis(seconds(30)));
}

}  // namespace
}  // namespace ombrix
