#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>

#include "base/async/clock.h"
#include "providers/app_meta_swr.h"
#include "providers/auth_cells.h"
#include "providers/local_database_cells.h"
#include "support/app_database_override.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::processEventsUntil;

class AppMetaSwrSignedOut : public AuthNotifier {
 public:
  AuthState build(state::Ref&) override { return AuthState{AuthStatus::unauthenticated}; }
};

constexpr const char* kAppMetaSwrKey = "cache:test:v1";

// One cell over appMetaSwr on a real database file; the test scripts what
// the fetch answers and counts fetches and builds.
class AppMetaSwrTest : public ::testing::Test {
 protected:
  AppMetaSwrTest() {
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(test::appDatabaseIn(dir.path()));
    overrides.push_back(
        authProvider.overrideWith([] { return std::make_shared<AppMetaSwrSignedOut>(); }));
    overrides.push_back(backendClientProvider.overrideWithValue(std::shared_ptr<BackendClient>()));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    repository = container->read(localAppMetaRepositoryProvider);
  }
  ~AppMetaSwrTest() override {
    subscription = {};
    cell.reset();
    repository.reset();
    await(container->dispose());
  }

  // The cell: the decoded number of the text ("n=<int>"), none as -1.
  void makeCell(const AppMetaSwrOptions<int>& options = {}) {
    cell = std::make_unique<state::FutureProvider<int>>(
        [this, options](state::Ref& ref) -> QCoro::Task<int> {
          ++builds;
          auto decode = [](const std::string& text) {
            if (!text.starts_with("n=")) throw std::runtime_error("not a number text");
            return std::stoi(text.substr(2));
          };
          auto fetch = [this]() -> QCoro::Task<std::optional<std::string>> {
            ++fetches;
            if (fetchDelay.count() > 0) co_await QCoro::sleepFor(fetchDelay);
            std::optional<std::string> answer = remote;  // a copy: co_return moves
            co_return answer;
          };
          auto reading = appMetaSwr<int>(ref, kAppMetaSwrKey, decode, fetch, options);
          const std::optional<int> value = co_await reading;
          results.push_back(value);
          co_return value.value_or(-1);
        },
        state::autoDispose());
    subscription = container->listen(*cell, [](const auto&) {});
  }
  int value() { return await(container->read(cell->future())); }
  std::optional<std::string> stored() { return await(repository->get(kAppMetaSwrKey)); }
  // Waits for `wantFetches` fetches and `wantBuilds` builds, then checks
  // that nothing further follows.
  void settle(int wantFetches, int wantBuilds) {
    ASSERT_TRUE(processEventsUntil([&] { return fetches >= wantFetches && builds >= wantBuilds; }));
    EXPECT_FALSE(
        processEventsUntil([&] { return fetches > wantFetches || builds > wantBuilds; }, 150ms));
  }

  test::TempDir dir;
  std::unique_ptr<state::ProviderContainer> container;
  std::shared_ptr<LocalAppMetaRepository> repository;
  std::unique_ptr<state::FutureProvider<int>> cell;
  state::ProviderSubscription subscription;
  std::optional<std::string> remote;
  std::chrono::milliseconds fetchDelay{0};
  int fetches = 0;
  int builds = 0;
  std::vector<std::optional<int>> results;  // what appMetaSwr answered, per build
};

TEST_F(AppMetaSwrTest, AStoredCopyAnswersAndIsRefreshedOnce) {
  await(repository->put(kAppMetaSwrKey, "n=1"));
  remote = "n=1";
  makeCell();
  EXPECT_EQ(value(), 1);
  settle(1, 1);  // the same text: no recompute

  // A different text is stored and the cell recomputes once, from it.
  remote = "n=2";
  container->invalidate(*cell);
  EXPECT_EQ(value(), 1);
  // The refresh stores "n=2" and recomputes; the recompute's own refresh
  // finds the same text.
  settle(3, 3);
  EXPECT_EQ(value(), 2);
  EXPECT_EQ(stored(), "n=2");
}

TEST_F(AppMetaSwrTest, WithoutAUsableCopyTheFetchAnswers) {
  struct Case {
    const char* name;
    std::optional<std::string> copy;
    std::optional<std::string> remote;
    int value;
    std::optional<std::string> storedAfter;
  };
  const Case cases[] = {
      {"undecodable copy", "garbage", "n=5", 5, "n=5"},
      {"no copy", std::nullopt, "n=6", 6, "n=6"},
      {"nothing to store", std::nullopt, std::nullopt, -1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    await(repository->remove(kAppMetaSwrKey));
    if (c.copy) await(repository->put(kAppMetaSwrKey, *c.copy));
    remote = c.remote;
    fetches = builds = 0;
    makeCell();
    EXPECT_EQ(value(), c.value);
    settle(1, 1);
    EXPECT_EQ(stored(), c.storedAfter);
  }
}

TEST_F(AppMetaSwrTest, ALocalFallbackShowsFirstThenTheStoredFetch) {
  AppMetaSwrOptions<int> options;
  options.localFallback = []() -> QCoro::Task<std::optional<int>> { co_return 40; };
  remote = "n=41";
  makeCell(options);
  EXPECT_EQ(value(), 40);
  settle(2, 2);  // the refresh stored "n=41"; the recompute reads it and refreshes once more
  EXPECT_EQ(value(), 41);
  EXPECT_EQ(stored(), "n=41");
}

TEST_F(AppMetaSwrTest, IgnoringTheCacheOnRefreshReloadsFromTheNewCopy) {
  AppMetaSwrOptions<int> options;
  options.ignoreCacheOnRefresh = true;
  await(repository->put(kAppMetaSwrKey, "n=1"));
  remote = "n=1";
  makeCell(options);
  EXPECT_EQ(value(), 1);  // the first build reads the copy
  settle(1, 1);

  // A refresh by hand skips the copy and fetches in the foreground.
  remote = "n=2";
  container->invalidate(*cell);
  EXPECT_EQ(value(), 2);
  settle(2, 2);
  EXPECT_EQ(stored(), "n=2");

  // With a fallback, a refresh by hand shows the fallback; the background
  // text is stored and the reload shows it from the copy (its own refresh
  // then finds the same text).
  options.localFallback = []() -> QCoro::Task<std::optional<int>> { co_return 0; };
  fetches = builds = 0;
  makeCell(options);
  EXPECT_EQ(value(), 2);
  settle(1, 1);
  remote = "n=3";
  container->invalidate(*cell);
  EXPECT_EQ(value(), 0);
  settle(3, 3);
  EXPECT_EQ(value(), 3);
}

TEST_F(AppMetaSwrTest, ACellGoneDuringTheFetchGetsNoneAndStoresNothing) {
  remote = "n=9";
  fetchDelay = 100ms;
  makeCell();
  ASSERT_TRUE(processEventsUntil([&] { return fetches == 1; }));
  subscription = {};  // the last listener goes: the cell is disposed
  EXPECT_FALSE(container->exists(*cell));
  ASSERT_TRUE(processEventsUntil([&] { return results.size() == 1; }));
  EXPECT_EQ(results[0], std::nullopt);
  EXPECT_EQ(stored(), std::nullopt);
}

}  // namespace
}  // namespace ombrix
