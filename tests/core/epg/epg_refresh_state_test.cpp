/*
 * Drives the refresh notifier and the catchup mode detection through injected callbacks, with no
 * database or network behind them. The callbacks record what they were asked to do, and source ids
 * such as "bad" and "throws" choose how an operation ends. A gate holds an operation open so that
 * a test can look at the loading state, join the run or cancel it. The tests then compare the
 * recorded calls with the state and console lines that the notifier leaves.
 */
#include <gtest/gtest.h>

#include "base/async/clock.h"
#include "core/epg/epg_refresh_notifier.h"
#include "runtime/platform/async_gate.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;

struct Calls {
  std::vector<std::string> ids;
  std::vector<EpgRefreshBatch*> batches;
};

class RefreshState : public ::testing::Test {
 protected:
  // The callbacks capture the fixture, not copies of its fields, so a test can change sources,
  // sourcesFail or gate after the notifier has been built and the next run sees it.
  EpgRefreshNotifier::Dependencies deps() {
    EpgRefreshNotifier::Dependencies d;
    d.currentProfileId = []() -> QCoro::Task<std::string> { co_return "p1"; };
    d.sources = [this]() -> QCoro::Task<std::vector<EpgSourceInfo>> {
      if (sourcesFail) throw std::runtime_error("offline");
      co_return sources;
    };
    d.operation = [this](std::string id, std::string,
                         EpgRefreshBatch* batch) -> QCoro::Task<LocalEpgRefreshOutcome> {
      // The call is recorded before the wait, so an operation held at the gate already counts as
      // started.
      calls.ids.push_back(id);
      calls.batches.push_back(batch);
      if (gate) {
        auto g = gate;
        co_await waitFor(g);
      }
      if (id == "bad") co_return LocalEpgRefreshOutcome::failed;
      // Unlike "bad", which reports a failed outcome, this one leaves by an exception. The
      // notifier has to turn both into the error phase.
      if (id == "throws") throw std::runtime_error("boom");
      co_return LocalEpgRefreshOutcome::refreshed;
    };
    d.invalidate = [this](std::string id) -> QCoro::Task<void> {
      invalidated.push_back(id);
      co_return;
    };
    d.dropPreviews = [this](const std::string& id) { dropped.push_back(id); };
    d.console = [this](const std::string& line) { lines.push_back(line); };
    return d;
  }

  std::vector<EpgSourceInfo> sources;
  bool sourcesFail = false;
  std::shared_ptr<AsyncGate> gate;
  Calls calls;
  std::vector<std::string> invalidated;
  std::vector<std::string> dropped;
  std::vector<std::string> lines;
};

TEST_F(RefreshState, RefreshesActiveSourcesOnceEachWithOneBatch) {
  // Five entries give three operations: "off" is inactive and the second "a" is a duplicate. The
  // two failing ids check that one failure does not stop the rest.
  sources = {{"a", true}, {"off", false}, {"bad", true}, {"a", true}, {"throws", true}};
  EpgRefreshNotifier n(deps());
  gate = std::make_shared<AsyncGate>();
  auto first = n.refreshActiveSources();
  // The first run is still held at the gate, so this call joins it: the ids below appear once, not
  // twice.
  auto second = n.refreshActiveSources();
  EXPECT_EQ(n.state().phase, EpgRefreshPhase::loading);
  EXPECT_TRUE(n.state().isLoading("a"));
  EXPECT_FALSE(n.state().isLoading("off"));
  gate->open();
  await(std::move(first));
  await(std::move(second));
  EXPECT_EQ(calls.ids, (std::vector<std::string>{"a", "bad", "throws"}));
  ASSERT_NE(calls.batches[0], nullptr);
  // Only the pointers are compared. The first and last operation got the same batch, which lets
  // them share downloads.
  EXPECT_EQ(calls.batches[0], calls.batches[2]);
  EXPECT_EQ(n.state().phase, EpgRefreshPhase::error);
  EXPECT_EQ(n.state().sourcePhase("a"), EpgRefreshPhase::ready);
  EXPECT_EQ(n.state().sourcePhase("bad"), EpgRefreshPhase::error);
  EXPECT_EQ(n.state().sourcePhase("throws"), EpgRefreshPhase::error);
  EXPECT_EQ(lines.back(), "live EPG refresh failed for throws: boom");

  // With a single source there is nothing to share, so the operation gets a null batch.
  sources = {{"a", true}};
  gate.reset();
  calls = {};
  await(n.refreshActiveSources());
  EXPECT_EQ(calls.batches, (std::vector<EpgRefreshBatch*>{nullptr}));
  EXPECT_EQ(n.state().phase, EpgRefreshPhase::ready);
}

TEST_F(RefreshState, CancellingStopsBeforeTheNextSourceAndTurnsLoadingIdle) {
  sources = {{"a", true}, {"b", true}};
  EpgRefreshNotifier n(deps());
  gate = std::make_shared<AsyncGate>();
  auto run = n.refreshActiveSources();
  // Source a is already waiting at the gate and is allowed to finish. The cancellation takes
  // effect before b, which is never started.
  n.cancelPending();
  gate->open();
  await(std::move(run));
  EXPECT_EQ(calls.ids, (std::vector<std::string>{"a"}));
  // The idle state may arrive only after the run has ended, so the event loop is pumped until it
  // shows.
  ASSERT_TRUE(test::processEventsUntil([&] { return n.state().phase == EpgRefreshPhase::idle; }));
  EXPECT_EQ(n.state().phase, EpgRefreshPhase::idle);
  EXPECT_EQ(n.state().sourcePhase("b"), EpgRefreshPhase::idle);
  EXPECT_TRUE(n.state().runSourceIds.empty());
}

TEST_F(RefreshState, PrerequisiteFailureAndEmptyProfiles) {
  EpgRefreshNotifier n(deps());
  // No sources at all is a success, not an error: the run ends as ready.
  await(n.refreshActiveSources());
  EXPECT_EQ(n.state().phase, EpgRefreshPhase::ready);
  sourcesFail = true;
  await(n.refreshActiveSources());
  EXPECT_EQ(n.state().phase, EpgRefreshPhase::error);
  EXPECT_EQ(lines.back(), "live EPG refresh prerequisites failed: offline");
}

TEST_F(RefreshState, InvalidatingCountsTheEditAndDropsPreviews) {
  EpgRefreshNotifier n(deps());
  await(n.invalidateSource("a"));
  EXPECT_EQ(n.state().sourceEditRevision, 1);
  EXPECT_EQ(invalidated, (std::vector<std::string>{"a"}));
  EXPECT_EQ(dropped, (std::vector<std::string>{"a"}));
}

TEST(CatchupModeDetection, ProbesActiveXtreamSourcesWithoutModeWithinTheLimit) {
  FakeClock clock;
  std::vector<std::string> probed;
  std::vector<std::string> lines;
  int invalidations = 0;
  auto hanging = std::make_shared<AsyncGate>();
  CatchupModeDetectionNotifier::Dependencies d{
      []() -> QCoro::Task<std::string> { co_return "p1"; },
      []() -> QCoro::Task<std::vector<EpgSourceInfo>> {
        // Only "slow" and "x" qualify. The others are a different kind of source, inactive, or
        // already have a mode.
        co_return std::vector<EpgSourceInfo>{{"slow", true, SourceKind::xtream, std::nullopt},
                                             {"m3u", true, SourceKind::m3u, std::nullopt},
                                             {"off", false, SourceKind::xtream, std::nullopt},
                                             {"known", true, SourceKind::xtream, std::string("ts")},
                                             {"x", true, SourceKind::xtream, std::nullopt}};
      },
      [&](std::string, std::string id) -> QCoro::Task<bool> {
        probed.push_back(id);
        if (id == "slow") {
          auto g = hanging;
          co_await waitFor(g);
        }
        co_return true;
      },
      [&] { ++invalidations; },
      [&](const std::string& line) { lines.push_back(line); },
      clock};
  CatchupModeDetectionNotifier n(d);
  auto run = n.detectActiveSources();
  // The time limit runs on the fake clock. Moving it 16 s ends the wait for "slow", which would
  // otherwise hang at the gate and keep the run from finishing.
  clock.advance(std::chrono::seconds(16));
  await(std::move(run));
  EXPECT_EQ(probed, (std::vector<std::string>{"slow", "x"}));
  // Only "x" gave an answer, so there is one invalidation.
  EXPECT_EQ(invalidations, 1);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("[catchup] mode detection failed for slow: ", 0), 0u);
  // Releases the probe still waiting at the gate.
  hanging->open();
}

}  // namespace
}  // namespace ombrix
