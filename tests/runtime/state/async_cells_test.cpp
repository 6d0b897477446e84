/*
 * Drives future, stream and async-notifier cells through their states and checks what a
 * ProviderContainer hands to listeners at each step. The builds wait on hand-held sources, a
 * Completer or a StreamController, so a test decides when a result arrives and in which order.
 * Checks can follow directly on complete or fail, because a Completer resumes its waiters inside
 * that call. Where one cell awaits another cell's future, or values come from another thread, the
 * test pumps the event loop first. Sources are declared before the container so that they outlive
 * it.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <string>
#include <thread>
#include <vector>

#include "completer.h"
#include "runtime/state/state.h"
#include "support/test_support.h"

namespace ombrix::state {
namespace {

using test::Completer;

struct Input : Notifier<int> {
  int build(Ref&) override { return 1; }
  void set(int v) { setState(v); }
};

TEST(AsyncCells, LoadingThenDataThenErrorKeepsThePreviousValueWhileReloading) {
  std::vector<std::shared_ptr<Completer<std::string>>> requests;
  const auto input = NotifierProvider<Input>();
  const auto fetched = FutureProvider<std::string>([&](Ref& ref) -> QCoro::Task<std::string> {
    // Watched before the first co_await, so a change of input starts a new build with its own
    // request. n keeps the number of its build, hence "v1" first and "w2" at the end.
    const int n = ref.watch(input);
    auto request = std::make_shared<Completer<std::string>>();
    // One entry per build, in build order: index 0 is the first build, 1 the one after set(2), 2
    // the one after invalidate.
    requests.push_back(request);
    std::string body = co_await request->wait();
    co_return body + std::to_string(n);
  });
  ProviderContainer container;
  std::vector<AsyncValue<std::string>> states;
  // The final true delivers the current state at once, which makes the loading state the first
  // entry.
  auto sub = container.listen(
      fetched, [&](const AsyncValue<std::string>& v) { states.push_back(v); }, true);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_TRUE(states[0].isLoading());
  EXPECT_FALSE(states[0].hasValue());

  requests[0]->complete("v");
  ASSERT_EQ(states.size(), 2u);
  EXPECT_FALSE(states[1].isLoading());
  EXPECT_EQ(states[1].requireValue(), "v1");

  // The listener keeps the cell active, so the rebuild starts inside set and its loading state is
  // recorded on return.
  container.read(input.notifier()).set(2);
  ASSERT_EQ(states.size(), 3u);
  EXPECT_TRUE(states[2].isLoading());
  EXPECT_TRUE(states[2].isReloading());
  EXPECT_EQ(states[2].valueOrNull(), "v1");

  requests[1]->fail("server said no");
  ASSERT_EQ(states.size(), 4u);
  EXPECT_FALSE(states[3].isLoading());
  EXPECT_TRUE(states[3].hasError());
  EXPECT_EQ(states[3].errorMessage(), "server said no");
  EXPECT_EQ(states[3].valueOrNull(), "v1");

  // With no dependency changed this counts as refreshing, where the change of input above counted
  // as reloading. The old error stays visible until the new result replaces it.
  container.invalidate(fetched);
  EXPECT_TRUE(states.back().isRefreshing());
  EXPECT_TRUE(states.back().hasError());
  requests[2]->complete("w");
  EXPECT_EQ(states.back().requireValue(), "w2");
  EXPECT_FALSE(states.back().hasError());
}

TEST(AsyncCells, StaleResultOfAnOlderBuildIsDropped) {
  std::vector<std::shared_ptr<Completer<int>>> requests;
  const auto input = NotifierProvider<Input>();
  const auto slow = FutureProvider<int>([&](Ref& ref) -> QCoro::Task<int> {
    const int n = ref.watch(input);
    auto request = std::make_shared<Completer<int>>();
    requests.push_back(request);
    // Hundreds name the build and units the answer: 202 is input 2 with answer 2, while a late win
    // of the first build would show as 101.
    co_return n * 100 + co_await request->wait();
  });
  ProviderContainer container;
  auto sub = container.listen(slow, [](const AsyncValue<int>&) {});
  container.read(input.notifier()).set(2);  // first request still in flight
  ASSERT_EQ(requests.size(), 2u);
  // The newer request is answered first, so the older answer finds a cell that already holds its
  // value.
  requests[1]->complete(2);
  EXPECT_EQ(container.read(slow).requireValue(), 202);
  requests[0]->complete(1);  // late answer of the first build
  EXPECT_EQ(container.read(slow).requireValue(), 202);
}

TEST(AsyncCells, ErrorThrownBeforeTheFirstSuspensionBecomesAnErrorValue) {
  // The lambda has no co_await or co_return and is therefore a plain function: the exception
  // leaves the builder call itself and no task exists. That must still end as an error state, and
  // read must not throw.
  const auto broken =
      FutureProvider<int>([](Ref&) -> QCoro::Task<int> { throw FormatException("bad id"); });
  ProviderContainer container;
  auto value = container.read(broken);
  EXPECT_TRUE(value.hasError());
  EXPECT_EQ(value.errorMessage(), "bad id");
}

TEST(AsyncCells, FutureWaitsForTheResultAndWatchingItChainsAsyncCells) {
  Completer<int> source;
  const auto base = FutureProvider<int>([&](Ref&) { return source.wait(); });
  int dependentBuilds = 0;
  const auto dependent = FutureProvider<int>([&](Ref& ref) -> QCoro::Task<int> {
    ++dependentBuilds;
    // Watches the future rather than the state, so base moving from loading to data does not count
    // as a change.
    const int b = co_await ref.watch(base.future());
    co_return b + 1;
  });
  ProviderContainer container;
  auto sub = container.listen(dependent, [](const AsyncValue<int>&) {});
  // Taken while source is still open, so this future is pending and has to be finished by
  // complete.
  auto direct = container.read(base.future());
  source.complete(41);
  EXPECT_EQ(test::await(std::move(direct)), 41);
  ASSERT_TRUE(test::processEventsUntil([&] { return container.read(dependent).hasValue(); }));
  EXPECT_EQ(container.read(dependent).requireValue(), 42);
  // The completion of base's own build did not restart the dependent cell.
  EXPECT_EQ(dependentBuilds, 1);
}

TEST(AsyncCells, AFutureFirstWatchedAfterASuspensionLeavesItsWatcherRunning) {
  // The watcher reaches a cell nobody built yet only after its own first
  // suspension; building that cell there must not restart the watcher.
  Completer<int> first;
  Completer<int> source;
  const auto base = FutureProvider<int>([&](Ref&) { return source.wait(); });
  int dependentBuilds = 0;
  const auto dependent = FutureProvider<int>([&](Ref& ref) -> QCoro::Task<int> {
    ++dependentBuilds;
    const int a = co_await first.wait();
    // ref is used again after the coroutine was resumed, so it has to stay usable for as long as
    // its build runs.
    const int b = co_await ref.watch(base.future());
    co_return a + b;
  });
  ProviderContainer container;
  auto sub = container.listen(dependent, [](const AsyncValue<int>&) {});
  first.complete(1);
  ASSERT_TRUE(test::processEventsUntil([&] { return dependentBuilds > 0; }));
  source.complete(41);
  ASSERT_TRUE(test::processEventsUntil([&] { return container.read(dependent).hasValue(); }));
  EXPECT_EQ(container.read(dependent).requireValue(), 42);
  EXPECT_EQ(dependentBuilds, 1);
}

TEST(AsyncCells, FutureOfAFailingCellThrowsItsError) {
  Completer<int> source;
  const auto base = FutureProvider<int>([&](Ref&) { return source.wait(); });
  ProviderContainer container;
  auto pending = container.read(base.future());
  // fail stores a std::runtime_error, and the awaiting side must be able to catch it as that type.
  source.fail("offline");
  EXPECT_THROW(test::await(std::move(pending)), std::runtime_error);
}

TEST(AsyncCells, AsyncNotifierBuildsAndChangesItsState) {
  struct Profiles : AsyncNotifier<std::vector<std::string>> {
    // Set by the factory below before build runs, because build dereferences it.
    Completer<std::vector<std::string>>* gate = nullptr;
    QCoro::Task<std::vector<std::string>> build(Ref&) override { return gate->wait(); }
    void add(const std::string& name) {
      // Starts from the current list, so a value must be there first; the test opens the gate
      // before calling add.
      auto list = state().requireValue();
      list.push_back(name);
      setData(list);
    }
  };
  Completer<std::vector<std::string>> gate;
  const auto profiles = AsyncNotifierProvider<Profiles>([&] {
    auto n = std::make_shared<Profiles>();
    n->gate = &gate;
    return n;
  });
  ProviderContainer container;
  std::vector<size_t> sizes;
  auto sub = container.listen(profiles, [&](const AsyncValue<std::vector<std::string>>& v) {
    // Loading states carry no value and are skipped, which leaves 1 for the first result and 2
    // after add.
    if (v.hasValue()) sizes.push_back(v.requireValue().size());
  });
  EXPECT_TRUE(container.read(profiles).isLoading());
  gate.complete({"Ana"});
  container.read(profiles.notifier()).add("Bo");
  EXPECT_EQ(sizes, (std::vector<size_t>{1, 2}));
}

TEST(AsyncCells, StreamCellFollowsValuesAndCancelsOnDispose) {
  StreamController<int> controller;
  // autoDispose ties the stream subscription to the listener: closing the listener ends the cell,
  // and the subscriber count falls to 0.
  const auto live = StreamProvider<int>([&](Ref&) { return controller.stream(); }, autoDispose());
  ProviderContainer container;
  std::vector<int> values;
  auto sub = container.listen(live, [&](const AsyncValue<int>& v) {
    // The error state still carries the last value, 2, and would record it a second time without
    // the hasError check.
    if (v.hasValue() && !v.hasError()) values.push_back(v.requireValue());
  });
  EXPECT_TRUE(container.read(live).isLoading());
  controller.add(1);
  controller.add(2);
  controller.addError(std::make_exception_ptr(std::runtime_error("broken")));
  EXPECT_EQ(values, (std::vector<int>{1, 2}));
  auto state = container.read(live);
  EXPECT_TRUE(state.hasError());
  EXPECT_EQ(state.valueOrNull(), 2);
  EXPECT_EQ(controller.subscriberCount(), 1u);
  sub.close();
  EXPECT_EQ(controller.subscriberCount(), 0u);
}

TEST(AsyncCells, StreamValuesFromAnotherThreadArriveOnTheContainerThread) {
  StreamController<int> controller;
  const auto live = StreamProvider<int>([&](Ref&) { return controller.stream(); });
  ProviderContainer container;
  std::vector<int> values;
  auto sub = container.listen(live, [&](const AsyncValue<int>& v) {
    // Checked at each notification, since add runs on the producer thread and listeners must not
    // be called there.
    EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    if (v.hasValue()) values.push_back(v.requireValue());
  });
  std::thread producer([&] {
    for (int i = 0; i < 3; ++i) controller.add(i);
  });
  // Nothing pumps events before all three adds are done, so the values have to be queued and then
  // delivered in order by the wait below.
  producer.join();
  ASSERT_TRUE(test::processEventsUntil([&] { return values.size() == 3; }));
  EXPECT_EQ(values, (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace ombrix::state
