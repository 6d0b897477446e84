/*
 * Exercises the startup migration on a fake clock at three levels: the state cell, the gate that
 * turns its state into a view, and the service that deletes old caches. For the cell and the gate,
 * a one-second migration replaces the real service, so a test starts a run, inspects the state in
 * between, advances the clock and then waits for the end. The choice of view is also checked as a
 * plain function. The cleanup test works on real temporary folders and on the process-wide
 * TokenStorage, which it resets around each case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "app/shell/bootstrap_gate_model.h"
#include "base/async/clock.h"
#include "core/preferences/token_storage.h"
#include "core/sync/sync_error_texts.h"
#include "providers/bootstrap_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/debug_lines.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

// A migration that takes a second of the fake clock and may fail.
class SlowMigration final : public LegacyCleanupService {
 public:
  // The base class gets empty folder functions because the override below does not use them. The
  // counter and the flag are references, so the fixture that owns them must outlive the service.
  SlowMigration(Clock& clock, int& runs, bool& fail)
      : LegacyCleanupService({}, {}, clock), clock_(clock), runs_(runs), fail_(fail) {}
  QCoro::Task<bool> runIfNeeded() override {
    // Counting before the delay means that runs which later fail are included.
    ++runs_;
    co_await clock_.delay(1s);
    // The flag is read after the delay, so its value at the end of the run decides the outcome,
    // not its value at the start.
    if (fail_) throw std::runtime_error("disk I/O error");
    co_return true;
  }

 private:
  Clock& clock_;
  int& runs_;
  bool& fail_;
};

// The clock, the counter and the flag are declared before the container and so outlive it and the
// service inside it. The override captures `this`, so a fixture must stay at the address where it
// was built.
struct BootstrapFixture {
  FakeClock clock;
  int runs = 0;
  bool fail = false;
  std::unique_ptr<state::ProviderContainer> container;

  BootstrapFixture() {
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(legacyCleanupServiceProvider.overrideWith([this](state::Ref&) {
      return std::shared_ptr<LegacyCleanupService>(
          std::make_shared<SlowMigration>(clock, runs, fail));
    }));
    // The container shares the fixture's clock, so one advance() moves the migration and whatever
    // the container times.
    container = std::make_unique<state::ProviderContainer>(std::move(overrides), clock);
  }
  BootstrapStateNotifier& notifier() { return container->read(bootstrapStateProvider.notifier()); }
  BootstrapState state() { return container->read(bootstrapStateProvider); }
};

// A call made during a run joins that run. Two calls share one second of the clock and leave the
// counter at 1; a call after the end starts a new run and brings it to 2.
TEST(BootstrapState, ConcurrentRunsMigrateOnce) {
  BootstrapFixture f;
  auto first = f.notifier().run();
  auto second = f.notifier().run();
  EXPECT_TRUE(f.notifier().running());
  // The progress state is set by the time run() returns, before the clock has moved.
  EXPECT_EQ(f.state(), BootstrapState(BootstrapInProgress{"migrating"}));
  f.notifier().reset();  // ignored while running
  EXPECT_TRUE(std::holds_alternative<BootstrapInProgress>(f.state()));
  // The clock must move before the awaits, since the migration is suspended on a delay that fake
  // time alone can end.
  f.clock.advance(1s);
  test::await(std::move(first));
  test::await(std::move(second));
  EXPECT_EQ(f.runs, 1);
  EXPECT_EQ(f.state(), BootstrapState(BootstrapDone{}));
  EXPECT_FALSE(f.notifier().running());

  // Every later call runs the service again (it answers at once once recorded).
  auto again = f.notifier().run();
  f.clock.advance(1s);
  test::await(std::move(again));
  EXPECT_EQ(f.runs, 2);
}

// The test starts the run on the notifier while the gate only watches, so the views checked here
// come from the shared state and not from calls on the gate.
TEST(BootstrapState, FailureShowsSyncFailedWithRetryAndContinue) {
  using V = BootstrapGateModel::View;
  BootstrapFixture f;
  f.fail = true;
  BootstrapGateModel gate(*f.container);
  auto run = f.notifier().run();
  EXPECT_EQ(gate.view(), V::progress);
  EXPECT_EQ(gate.stage(), "migrating");
  f.clock.advance(1s);
  test::await(std::move(run));
  ASSERT_EQ(gate.view(), V::error);
  // The gate shows the same text as a failed sync would, taken from the exception and the
  // language, so the expected string is built with the same formatter.
  EXPECT_EQ(gate.message().toStdString(),
            formatSyncErrorMessage(std::runtime_error("disk I/O error"), "en"));
  EXPECT_FALSE(gate.message().isEmpty());

  // "Retry": the progress view again, then the error view again.
  gate.retry();
  EXPECT_EQ(gate.view(), V::progress);
  f.clock.advance(1s);
  // The retry is started through the gate, which leaves no task here to await, so the test watches
  // the notifier until the run has ended.
  ASSERT_TRUE(test::processEventsUntil([&] { return !f.notifier().running(); }, 2s));
  EXPECT_EQ(gate.view(), V::error);

  // "Continue anyway": the page; the next run migrates again.
  gate.continueAnyway();
  EXPECT_EQ(gate.view(), V::page);
  // Continuing returns the state to idle instead of marking the migration done, which is why a
  // later run calls the service again.
  EXPECT_EQ(f.state(), BootstrapState(BootstrapIdle{}));
  f.fail = false;
  auto next = f.notifier().run();
  f.clock.advance(1s);
  test::await(std::move(next));
  // The three runs are the first failure, the failed retry and the successful one after
  // continuing.
  EXPECT_EQ(f.runs, 3);
  EXPECT_EQ(gate.view(), V::page);
}

// A first setup that is customizing shows the page whatever the bootstrap state, even an error.
// Otherwise an error gives the error view, idle and done give the page, and a run gives one of the
// two progress views.
TEST(BootstrapGate, WhatItShows) {
  const FirstSetup customizing{.ownerId = "u", .profileId = "p", .customizing = true};
  const FirstSetup importAfter{.ownerId = "u", .profileId = "p", .importAfterCustomization = true};
  const FirstSetup plain{.ownerId = "u", .profileId = "p", .importPending = true};
  using V = BootstrapGateModel::View;
  const BootstrapState running = BootstrapInProgress{};
  EXPECT_EQ(bootstrapGateView(running, customizing, true), V::page);
  EXPECT_EQ(bootstrapGateView(running, importAfter, false), V::page);
  // This row and the next differ in the last argument alone, which picks the library progress over
  // the ordinary one while a plain first setup is running.
  EXPECT_EQ(bootstrapGateView(running, plain, true), V::libraryProgress);
  EXPECT_EQ(bootstrapGateView(running, plain, false), V::progress);
  EXPECT_EQ(bootstrapGateView(running, std::nullopt, false), V::progress);
  EXPECT_EQ(bootstrapGateView(BootstrapIdle{}, std::nullopt, false), V::page);
  EXPECT_EQ(bootstrapGateView(BootstrapDone{}, plain, true), V::page);
  EXPECT_EQ(bootstrapGateView(BootstrapErrored{"x"}, plain, true), V::error);
  EXPECT_EQ(bootstrapGateView(BootstrapErrored{"x"}, customizing, true), V::page);
}

TEST(V3Migration, WipesThePreviousCachesOncePerInstall) {
  // A folder is passed as a function that may throw. The cases use this one to show that one
  // missing folder does not stop the other cache from being wiped.
  const LegacyCleanupService::Directory unavailable = []() -> std::filesystem::path {
    throw std::runtime_error("no such folder");
  };
  struct Case {
    const char* name;
    bool documentsResolve;
    bool temporaryResolve;
    std::vector<std::string> lines;  // after "[v3-migration] ", "<d>"/"<t>" for the folders
  };
  const Case cases[] = {
      {"both", true, true, {"wiped <d>/tmdb_cache", "wiped <t>/poster_cache"}},
      {"no documents",
       false,
       true,
       {"documents dir unavailable: no such folder", "wiped <t>/poster_cache"}},
      {"no temporary",
       true,
       false,
       {"temp dir unavailable: no such folder", "wiped <d>/tmdb_cache"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const auto documents = dir.path() / "documents";
    const auto temporary = dir.path() / "tmp";
    // The nested folder shows that a cache is removed with its contents, while "keep" beside it
    // shows that the rest of the documents folder is untouched.
    std::filesystem::create_directories(documents / "tmdb_cache" / "x");
    std::filesystem::create_directories(temporary / "poster_cache");
    std::filesystem::create_directories(documents / "keep");
    // TokenStorage is static, so without the reset a case could still be using the store of the
    // case before, where the migration is already recorded.
    TokenStorage::resetForTesting();
    auto store = std::make_shared<InMemoryKeyValueStore>();
    TokenStorage::configure({store, std::make_shared<InMemorySecureStorage>(), nullptr});
    FakeClock clock(DateTime::utc(2026, 3, 1, 12));
    LegacyCleanupService::Directory documentsDir = [&documents] { return documents; };
    LegacyCleanupService::Directory temporaryDir = [&temporary] { return temporary; };
    LegacyCleanupService service(c.documentsResolve ? documentsDir : unavailable,
                                 c.temporaryResolve ? temporaryDir : unavailable, clock);

    test::DebugLines lines;
    EXPECT_TRUE(test::await(service.runIfNeeded()));
    // The check is inverted on purpose: a cache whose folder could not be resolved is still on
    // disk after the run.
    EXPECT_EQ(std::filesystem::exists(documents / "tmdb_cache"), !c.documentsResolve);
    EXPECT_EQ(std::filesystem::exists(temporary / "poster_cache"), !c.temporaryResolve);
    EXPECT_TRUE(std::filesystem::exists(documents / "keep"));
    // The time of the run is recorded even when one folder was unavailable, so the cache missed
    // then is not tried again by a later run. The text is the fake clock's time in UTC.
    EXPECT_EQ(store->get("v3.migrated_at.v10"), "2026-03-01T12:00:00.000Z");
    std::vector<std::string> expected;
    for (std::string line : c.lines) {
      for (const auto& [mark, path] : {std::pair{"<d>", documents}, {"<t>", temporary}}) {
        // Both marks are three characters long, hence the fixed length in the replacement.
        if (auto at = line.find(mark); at != std::string::npos) line.replace(at, 3, path.string());
      }
      expected.push_back("[v3-migration] " + line);
    }
    std::vector<std::string> printed = lines.starting("[v3-migration] ");
    // Both lists are sorted, so the test fixes which lines are printed but not their order.
    std::sort(printed.begin(), printed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(printed, expected);

    // A second run deletes nothing.
    std::filesystem::create_directories(documents / "tmdb_cache");
    EXPECT_FALSE(test::await(service.runIfNeeded()));
    EXPECT_TRUE(std::filesystem::exists(documents / "tmdb_cache"));
    TokenStorage::resetForTesting();
  }
}

}  // namespace
}  // namespace ombrix
