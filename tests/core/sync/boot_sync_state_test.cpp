/*
 * Checks the time budgets of a boot sync and the state types that describe its progress. The caps
 * turn a count into seconds, so the first test walks tables of counts and then feeds the units of
 * whole work items through both caps. The other tests cover copying a running state with changes
 * and the answers derived from the different states.
 */
#include "core/sync/boot_sync_state.h"

#include <gtest/gtest.h>

namespace ombrix {
namespace {

using namespace std::chrono_literals;

SourceSyncWorkItem item(SourceKind kind, CatalogueContentTypeSet types) {
  Source s;
  s.id = "s";
  s.sourceType = kind;
  return SourceSyncWorkItem{s, std::move(types), false};
}

TEST(BootSyncCaps, BudgetsAndTotalsFollowTheUnits) {
  // 180 s per unit, held between one and three units: 0 still gets 180 s, 2 gets 360 s, and 5 gets
  // the same 540 s as 3.
  const std::vector<std::pair<int, std::chrono::seconds>> perSource = {
      {0, 180s}, {1, 180s}, {2, 360s}, {3, 540s}, {5, 540s}};
  for (const auto& [count, expected] : perSource) {
    EXPECT_EQ(bootSyncPerSourceCap(count), expected) << count;
  }
  // The same 180 s per unit, but held between one and five units: -1 gives 180 s, 4 gives 720 s
  // and 7 stays at 900 s.
  const std::vector<std::pair<int, std::chrono::seconds>> totals = {
      {-1, 180s}, {0, 180s}, {4, 720s}, {5, 900s}, {7, 900s}};
  for (const auto& [units, expected] : totals) {
    EXPECT_EQ(bootSyncTotalCap(units), expected) << units;
  }
  // Two three-type Xtream sources and one playlist.
  const std::vector<SourceSyncWorkItem> gate = {
      item(SourceKind::xtream, allCatalogueContentTypes()),
      item(SourceKind::xtream, allCatalogueContentTypes()),
      item(SourceKind::m3u, allCatalogueContentTypes())};
  std::vector<std::chrono::seconds> budgets;
  int units = 0;
  for (const auto& i : gate) {
    budgets.push_back(bootSyncPerSourceCap(bootSyncUnits(i)));
    units += bootSyncUnits(i);
  }
  // The playlist carries all content types too, yet gets the budget of a single unit.
  EXPECT_EQ(budgets, (std::vector<std::chrono::seconds>{540s, 540s, 180s}));
  EXPECT_EQ(bootSyncTotalCap(units), 900s);
}

TEST(BootSyncRunning, CopyWithReplacesKeepsAndClears) {
  BootSyncRunning base;
  base.totalSources = 2;
  base.processed = 3;
  base.totalUnits = 10;
  base.knownTotal = 10;
  base.subLabel = "movie";

  BootSyncRunning::Changes clear;
  // The clear flag wins over the 5 set beside it, and it empties both totals along with the count.
  clear.clearProcessed = true;
  clear.processed = 5;
  const BootSyncRunning cleared = base.copyWith(clear);
  EXPECT_EQ(cleared.processed, std::nullopt);
  EXPECT_EQ(cleared.totalUnits, std::nullopt);
  EXPECT_EQ(cleared.knownTotal, std::nullopt);
  EXPECT_EQ(cleared.subLabel, "movie");

  BootSyncRunning::Changes phase;
  phase.phase = "storing";
  const BootSyncRunning storing = base.copyWith(phase);
  EXPECT_EQ(storing.phase, "storing");
  EXPECT_EQ(storing.processed, 3);
  EXPECT_EQ(storing.totalSources, 2);
}

TEST(BootSyncState, DerivedCellsReadTheKinds) {
  BootSyncRunning foreground;
  BootSyncRunning background;
  background.background = true;
  const BootSyncResult ok{"a", "A", BootSyncOutcome::success, std::nullopt, false, nullptr};
  const BootSyncResult late{"b", "B", BootSyncOutcome::timeout, "x", false, nullptr};
  struct Case {
    const char* name;
    BootSyncState state;
    bool ready, completed, notice;
  };
  // Only the foreground run blocks use of the catalogue. A recap counts as ready and completed
  // even with a timed-out source in it.
  const std::vector<Case> cases = {
      {"idle", BootSyncIdle{}, true, true, false},
      {"foreground, not yet visible", foreground, false, false, false},
      {"background", background, true, false, true},
      {"done", BootSyncDone{}, true, true, false},
      {"background done", BootSyncBackgroundDone{{ok}}, true, true, true},
      {"recap", BootSyncRecap{{ok, late}}, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(catalogueReadyForUse(c.state), c.ready);
    EXPECT_EQ(bootSyncCompleted(c.state), c.completed);
    EXPECT_EQ(automaticSyncNoticeVisible(c.state), c.notice);
  }
  const BootSyncRecap mixed{{ok, late}};
  const BootSyncRecap allOk{{ok}};
  EXPECT_EQ(mixed.failures(), std::vector<BootSyncResult>({late}));
  EXPECT_TRUE(allOk.failures().empty());
  EXPECT_EQ(toString(BootSyncOutcome::timeout), "BootSyncOutcome.timeout");
}

}  // namespace
}  // namespace ombrix
