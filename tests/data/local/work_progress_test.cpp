#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "data/local/db/connection.h"
#include "data/local/db/work_progress.h"

namespace ombrix {
namespace {

using db::WorkProgress;

constexpr const char* kFillRows =
    "INSERT INTO t(x, y) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i "
    "< 200000) SELECT i, printf('%08d', (i * 7919) % 200000) FROM n";

// A long single statement reports as it runs, within its own step and never
// past it, and runs to its end.
TEST(WorkProgress, LongStatementsReportWithinTheirStep) {
  db::Connection c(":memory:");
  c.execute("CREATE TABLE t(x INTEGER, y TEXT)");
  std::vector<double> told;
  WorkProgress progress(
      2, 200000, [&](double f) { told.push_back(f); }, std::chrono::milliseconds(0));
  std::vector<double> duringFill;
  std::vector<double> duringIndex;
  {
    const WorkProgress::Watch watch(c, &progress);
    c.execute(kFillRows);
    duringFill = told;
    progress.stepDone();
    told.clear();
    c.execute("CREATE INDEX t_y ON t(y)");
    duringIndex = told;
    progress.stepDone();
  }
  EXPECT_EQ(c.select("SELECT COUNT(*) FROM t")[0][0].asInt(), 200000);
  EXPECT_EQ(c.select("SELECT COUNT(*) FROM t INDEXED BY t_y WHERE y > ''")[0][0].asInt(), 200000);
  for (const auto* during : {&duringFill, &duringIndex}) {
    ASSERT_GE(during->size(), 5u);
    EXPECT_TRUE(std::adjacent_find(during->begin(), during->end(), std::greater_equal<>()) ==
                during->end())
        << "reports grow";
  }
  EXPECT_GT(duringFill.front(), 0.0);
  EXPECT_LT(duringFill.back(), 0.5);
  EXPECT_GT(duringIndex.front(), 0.5);
  EXPECT_LT(duringIndex.back(), 1.0);
  EXPECT_EQ(told.back(), 1.0);

  // Without a watch, statements tell nothing.
  told.clear();
  c.execute("DELETE FROM t");
  EXPECT_TRUE(told.empty());
}

// Rows told by a step's loop set its share, from where the estimate of the
// step's first statements left it; the work done after them moves it within
// the next slice (sized as the last one) only. The share never goes back and
// the step ends only when done.
TEST(WorkProgress, RowsDoneSetTheStepsShare) {
  struct Case {
    int64_t workBefore;                             // instructions before the first rows
    std::vector<std::pair<int64_t, int64_t>> rows;  // (done, total) told in order
    double fraction;                                // of a plan of four steps, after one done
    double afterWork;                               // then after much more work
  };
  const double estimated = 1.0 - std::exp(-1.0);  // of 100 rows' work
  const double open = 0.25 + 0.99 / 4;            // the step's share short of its end
  const Case cases[] = {
      {0, {{0, 10}}, 0.25, 0.25},
      {0, {{5, 10}}, 0.25 + 0.5 / 4, open},
      {0, {{2, 10}}, 0.25 + 0.2 / 4, 0.25 + (2 + 2 * 0.99) / 10 / 4},  // within one slice
      {0, {{5, 10}, {3, 10}}, 0.25 + 0.5 / 4, open},
      {0, {{10, 10}}, open, open},
      {0, {{40, 10}}, open, open},
      {0, {{3, 0}}, 0.25, 0.25},
      {100 * WorkProgress::kInstructionsPerRow,
       {{0, 10}},
       0.25 + estimated / 4,
       0.25 + estimated / 4},
      {100 * WorkProgress::kInstructionsPerRow,
       {{5, 10}},
       0.25 + (estimated + (1 - estimated) * 0.5) / 4,
       open},
  };
  for (const Case& k : cases) {
    WorkProgress progress(4, 100, {});
    progress.stepDone();
    progress.addWork(k.workBefore);
    for (const auto& [done, total] : k.rows) progress.rowsDone(done, total);
    EXPECT_DOUBLE_EQ(progress.fraction(), k.fraction);
    progress.addWork(1'000'000'000);
    EXPECT_NEAR(progress.fraction(), k.afterWork, 1e-9);
    progress.stepDone();
    EXPECT_DOUBLE_EQ(progress.fraction(), 0.5);
  }
}

// Within a step, reports come at most once per interval; every step's end
// is told.
TEST(WorkProgress, ReportsWithinAStepAreThrottled) {
  std::vector<double> told;
  WorkProgress progress(
      3, 100, [&](double f) { told.push_back(f); }, std::chrono::hours(1));
  for (int i = 0; i < 50; ++i) progress.addWork(WorkProgress::kInstructionsPerRow);
  ASSERT_EQ(told.size(), 1u);  // the first one
  for (int i = 0; i < 3; ++i) progress.stepDone();
  ASSERT_EQ(told.size(), 4u);
  EXPECT_DOUBLE_EQ(told[1], 1.0 / 3);
  EXPECT_DOUBLE_EQ(told.back(), 1.0);
  // Past the plan's end nothing grows.
  progress.stepDone();
  progress.addWork(1'000'000);
  EXPECT_DOUBLE_EQ(progress.fraction(), 1.0);
}

// Asked at a steady pace, the estimate moves a step whose work tells nothing
// on by the time gone, against the steps' measured average (a guess for the
// first): never back, never to the step's end; what the work tells takes over
// once it is further, and only the step's end passes it.
TEST(WorkProgress, EstimatesMoveSilentStepsOnByTime) {
  using std::chrono::milliseconds;
  const auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  const auto at = [t0](double seconds) {
    return t0 + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(seconds));
  };
  const double open = 0.99;  // a step's share short of its end
  // elapsed / (elapsed + expected) of the way from `from` to the step's open end.
  const auto drift = [open](double from, double elapsed, double expected) {
    return open - (open - from) * expected / (expected + elapsed);
  };
  ASSERT_EQ(WorkProgress::kFirstStepEstimate, milliseconds(1000));
  WorkProgress progress(4, 100, {});
  EXPECT_DOUBLE_EQ(progress.estimateAt(at(0)), 0.0);
  // The first step, against the guess of one second.
  EXPECT_DOUBLE_EQ(progress.estimateAt(at(1)), drift(0, 1, 1) / 4);
  progress.stepDone();  // it took two seconds: the expected time from now on
  EXPECT_DOUBLE_EQ(progress.estimateAt(at(2)), 0.25);
  EXPECT_DOUBLE_EQ(progress.estimateAt(at(4)), 0.25 + drift(0, 2, 2) / 4);
  // Less told by the work than by the time: the estimate goes on from itself.
  progress.addWork(10 * WorkProgress::kInstructionsPerRow);
  EXPECT_DOUBLE_EQ(progress.estimateAt(at(4)), 0.25 + drift(0, 2, 2) / 4);
  EXPECT_DOUBLE_EQ(progress.estimateAt(at(6)), 0.25 + drift(0, 4, 2) / 4);
  // More told by the work: on from there.
  progress.addWork(300 * WorkProgress::kInstructionsPerRow);
  const double worked = progress.fraction() * 4 - 1;
  ASSERT_GT(worked, drift(0, 4, 2));
  EXPECT_DOUBLE_EQ(progress.estimateAt(at(7)), 0.25 + worked / 4);
  EXPECT_DOUBLE_EQ(progress.estimateAt(at(9)), 0.25 + drift(worked, 2, 2) / 4);
  // However long the silence, the step's end is not reached.
  std::vector<double> late;
  for (double s : {60.0, 600.0, 6000.0, 6000.0, 5.0}) late.push_back(progress.estimateAt(at(s)));
  EXPECT_TRUE(std::is_sorted(late.begin(), late.end()));
  EXPECT_LT(late.back(), 0.25 + open / 4 + 1e-12);
  EXPECT_GT(late.back(), 0.49);
  progress.stepDone();
  EXPECT_DOUBLE_EQ(progress.estimateAt(at(6001)), 0.5);
  // Past the plan's end nothing moves.
  progress.stepDone();
  progress.stepDone();
  EXPECT_DOUBLE_EQ(progress.estimateAt(at(6002)), 1.0);
  EXPECT_DOUBLE_EQ(progress.estimateAt(at(9000)), 1.0);
}

}  // namespace
}  // namespace ombrix
