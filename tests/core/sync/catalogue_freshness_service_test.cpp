/*
 * Checks how the service notices that a catalogue was synced elsewhere. It compares the active
 * sources and the sum of their versions with a baseline from earlier calls, so the order of the
 * calls within a test matters. The fixture counts the callbacks the service makes.
 */
#include "core/sync/catalogue_freshness_service.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;

Source active(std::string id, std::optional<int64_t> version) {
  Source s;
  s.id = std::move(id);
  s.isActive = true;
  s.catalogVersion = version;
  return s;
}

class CatalogueFreshness : public ::testing::Test {
 protected:
  CatalogueFreshnessTarget target() {
    CatalogueFreshnessTarget t;
    t.mounted = [] { return true; };
    t.reevaluate = [this] { ++reevaluations; };
    // The coroutine reaches the fixture through the closure, so the target has to outlive the
    // task.
    t.clearCache = [this]() -> QCoro::Task<void> {
      ++clears;
      co_return;
    };
    t.invalidateCatalogue = [this] { ++refreshes; };
    t.print = [this](const std::string& line) { lines.push_back(line); };
    return t;
  }
  void check(const std::string& profile, std::vector<Source> sources) {
    await(service.checkForExternalSync(target(), profile, std::move(sources)));
  }

  CatalogueFreshnessService service;
  int reevaluations = 0;
  int clears = 0;
  int refreshes = 0;
  std::vector<std::string> lines;
};

TEST_F(CatalogueFreshness, FirstCallsForAProfileOnlyRecord) {
  check("p1", {active("a", 4)});
  check("p2", {active("a", 9), active("b", 1)});
  // Coming back to p1 counts as a first call again: against its old baseline, the rise from 4 to
  // 10 and the new "c" would have refreshed.
  check("p1", {active("a", 9), active("c", 1)});
  EXPECT_EQ(refreshes, 0);
  EXPECT_TRUE(lines.empty());
}

TEST_F(CatalogueFreshness, HigherVersionSumRefreshesOnce) {
  check("p1", {active("a", 4), active("b", 5)});
  check("p1", {active("a", 5), active("b", 5)});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "[catalogue_freshness] external sync detected (was v9 \xE2\x86\x92 now v10) "
            "\xE2\x86\x92 refreshing catalogue");
  EXPECT_EQ(clears, 1);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(reevaluations, 0);
  // The baseline has moved to 10, so the same sum is not reported twice.
  check("p1", {active("a", 5), active("b", 5)});
  EXPECT_EQ(refreshes, 1);
}

TEST_F(CatalogueFreshness, NewSourcesAndVanishedVersions) {
  check("p1", {active("a", 4), active("b", 5)});
  // A new active source: a reevaluation and one refresh.
  check("p1", {active("a", 4), active("b", 5), active("c", std::nullopt)});
  EXPECT_EQ(reevaluations, 1);
  EXPECT_EQ(refreshes, 1);
  // "b" goes inactive (the sum drops to 4), then "a" rises by less than 5.
  Source b = active("b", 5);
  b.isActive = false;
  check("p1", {active("a", 4), b, active("c", std::nullopt)});
  check("p1", {active("a", 7), b, active("c", std::nullopt)});
  // The drop to 4 did not lower the baseline of 9, so a sum of 7 is no rise.
  EXPECT_EQ(refreshes, 1);
  // A new source that also raises the sum: two refreshes in a row.
  check("p1", {active("a", 7), b, active("c", std::nullopt), active("d", 9)});
  // The sum of 16 passes 9 for one refresh, and the new "d" brings the other.
  EXPECT_EQ(refreshes, 3);
  EXPECT_EQ(reevaluations, 2);
}

TEST_F(CatalogueFreshness, ResetBaselineRebasesWithoutRefreshing) {
  check("p1", {active("a", 4)});
  // After the reset the next call only records, so 4 to 8 goes unreported.
  service.resetBaseline();
  check("p1", {active("a", 8)});
  EXPECT_EQ(refreshes, 0);
}

}  // namespace
}  // namespace ombrix
