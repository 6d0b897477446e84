/*
 * Checks the values derived from the source list, the polling that reloads the list during a sync,
 * and the progress kept for each source, all without a backend. Each test fills a ListFeed, and
 * containerOver builds a container whose list comes from it, so a change to the feed shows at the
 * next fetch. The container runs on a fake clock that the tests advance by hand, while
 * processEventsUntil gives the tasks started this way time to finish.
 */
#include "providers/source_status_cells.h"

#include <gtest/gtest.h>

#include "base/async/clock.h"
#include "providers/profile_cells.h"
#include "providers/source_actions_cells.h"
#include "providers/source_cells.h"
#include "runtime/state/container.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

Source source(const std::string& id, bool active, bool content = false, bool tmdb = false,
              bool tmdbDone = false) {
  Source s;
  s.id = id;
  s.name = "Source " + id;
  s.isActive = active;
  s.contentSyncInProgress = content;
  s.tmdbSyncInProgress = tmdb;
  s.tmdbInitialMatchDone = tmdbDone;
  return s;
}

// The list cell fed by the test; every build counts as one fetch.
struct ListFeed {
  // Read at every fetch, so a test can replace it while the container is running.
  std::vector<Source> list;
  // When false, the state cell reports loading, whatever the list holds.
  bool loaded = true;
  int fetches = 0;
};

// The overrides keep a reference to the feed, so it must outlive the container. The tests declare
// feed and clock first, which destroys them last.
std::unique_ptr<state::ProviderContainer> containerOver(ListFeed& feed, Clock& clock) {
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(
      sourcesProvider.overrideWith([&feed](state::Ref&) -> QCoro::Task<ProfileScopedList<Source>> {
        ++feed.fetches;
        co_return ProfileScopedList<Source>(std::nullopt, feed.list);
      }));
  overrides.push_back(sourcesStateProvider.overrideWith([&feed](state::Ref& ref) {
    // Returns before the watch, so in this case the state cell does not depend on the list.
    if (!feed.loaded) return state::AsyncValue<ProfileScopedList<Source>>::loading();
    return ref.watch(sourcesProvider);
  }));
  overrides.push_back(currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
    co_return Profile{"p1", "Ada"};
  }));
  return std::make_unique<state::ProviderContainer>(std::move(overrides), clock);
}

TEST(SourceStatusCells, DerivedValuesFollowTheList) {
  struct Case {
    const char* what;
    std::vector<Source> list;
    bool loaded;
    bool multiple, active, syncing;
  };
  // Several sources count as multiple when at least two are active, and nothing is derived while
  // loading. A content sync counts even on an inactive source. Matching counts as syncing until
  // the first match is done, which is all that separates the last two cases.
  const std::vector<Case> cases = {
      {"loading", {source("a", true), source("b", true)}, false, false, false, false},
      {"one inactive", {source("a", true), source("b", false)}, true, false, true, false},
      {"two active", {source("a", true), source("b", true)}, true, true, true, false},
      {"content sync", {source("a", false, true)}, true, false, false, true},
      {"first matching", {source("a", true, false, true, false)}, true, false, true, true},
      {"later matching", {source("a", true, false, true, true)}, true, false, true, false},
  };
  FakeClock clock;
  for (const Case& c : cases) {
    ListFeed feed{c.list, c.loaded};
    auto container = containerOver(feed, clock);
    auto names = container->listen(sourceNameMapProvider, [](const auto&...) {});
    // The loading case never gets a value through the state cell, so it skips the wait.
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return !c.loaded || container->read(sourcesProvider).hasValue(); }));
    EXPECT_EQ(container->read(hasMultipleSourcesProvider), c.multiple) << c.what;
    EXPECT_EQ(container->read(hasActiveIptvSourceProvider), c.active) << c.what;
    EXPECT_EQ(container->read(anySourceActivelySyncingProvider), c.syncing) << c.what;
    // Inactive sources have names too: the case with one inactive source expects two entries.
    EXPECT_EQ(container->read(sourceNameMapProvider).size(), c.loaded ? c.list.size() : 0u)
        << c.what;
  }
}

TEST(SourceStatusCells, PollsEveryHalfSecondsWhileTheServiceSyncs) {
  FakeClock clock;
  ListFeed feed{{source("a", true, true)}};
  auto container = containerOver(feed, clock);
  // The subscription is held so that the polling cell stays in use for the whole test.
  auto polling = container->listen(sourcesPollingProvider, [](const auto&...) {});
  ASSERT_TRUE(
      test::processEventsUntil([&] { return container->read(anySourceActivelySyncingProvider); }));
  const int first = feed.fetches;

  // One millisecond short of the interval brings no fetch; the next one completes 1500 ms and
  // brings exactly one.
  clock.advance(1499ms);
  EXPECT_EQ(feed.fetches, first);
  clock.advance(1ms);
  ASSERT_TRUE(test::processEventsUntil([&] { return feed.fetches == first + 1; }));

  // The first list without a sync stops the polling.
  feed.list = {source("a", true)};
  // The sync is still running as far as the cells know, so one more poll is due, and that poll
  // brings the finished list.
  clock.advance(1500ms);
  ASSERT_TRUE(
      test::processEventsUntil([&] { return !container->read(anySourceActivelySyncingProvider); }));
  const int settled = feed.fetches;
  // Four more intervals pass, then events are processed for a while so that a stray fetch would be
  // counted.
  clock.advance(6000ms);
  (void)test::processEventsUntil([] { return false; }, 50ms);
  EXPECT_EQ(feed.fetches, settled);
}

TEST(SourceStatusCells, ProgressOfOneSource) {
  FakeClock clock;
  ListFeed feed;
  auto container = containerOver(feed, clock);
  auto& progress = container->read(activeSyncProgressProvider.notifier());
  EXPECT_EQ(container->read(activeSyncForSourceProvider(std::string("a"))), std::nullopt);
  progress.pushProgress("a", SyncProgress::connecting);
  // The second push replaces the first: one entry remains, in the later phase.
  progress.pushProgress("a", SyncProgress::parsing);
  EXPECT_EQ(container->read(activeSyncProgressProvider).size(), 1u);
  EXPECT_EQ(container->read(activeSyncForSourceProvider(std::string("a")))->phase, "parsing");
  // Clearing a source without an entry notifies nobody.
  int changes = 0;
  auto watching = container->listen(activeSyncProgressProvider, [&](const auto&...) { ++changes; });
  progress.clear("b");
  EXPECT_EQ(changes, 0);
  // This entry exists, so removing it notifies once.
  progress.clear("a");
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace ombrix
