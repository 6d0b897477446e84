// The six-stage ladder built from a running gate.
#include <gtest/gtest.h>

#include "core/sync/sync_stage_model.h"

namespace ombrix {
namespace {

using S = SyncStepStatus;

// One source in total keeps the source position out of the model; a test that needs it raises
// totalSources itself.
BootSyncRunning running(std::string phase, std::optional<int64_t> processed = std::nullopt,
                        std::optional<int64_t> total = std::nullopt) {
  BootSyncRunning r;
  r.phase = std::move(phase);
  r.processed = processed;
  r.totalUnits = total;
  r.currentSourceName = "Home";
  r.totalSources = 1;
  return r;
}

TEST(SyncStageModel, LadderByPhase) {
  struct Case {
    const char* what;
    BootSyncRunning state;
    // Listed in the order of SyncStageStep, which the loop below also checks against the array
    // index.
    std::array<S, 6> statuses;
    std::optional<double> activeFraction;
    double global;
  };
  // The global fraction is the finished stages plus the active one's share, over six: parsing 40
  // of 200 gives (2 + 0.2) / 6. Without a usable share the active stage adds nothing. 250 of 200
  // is capped at 1.0, and a total of 0 gives no share rather than a division by zero.
  const Case cases[] = {
      {"connecting",
       running("connecting"),
       {S::active, S::pending, S::pending, S::pending, S::pending, S::pending},
       std::nullopt,
       0.0},
      {"parsing 40 of 200",
       running("parsing", 40, 200),
       {S::done, S::done, S::active, S::pending, S::pending, S::pending},
       0.2,
       2.2 / 6},
      {"storing_live",
       running("storing_live"),
       {S::done, S::done, S::done, S::active, S::pending, S::pending},
       std::nullopt,
       3.0 / 6},
      {"pushing",
       running("pushing_user_catalog"),
       {S::done, S::done, S::done, S::done, S::active, S::pending},
       std::nullopt,
       4.0 / 6},
      {"cleanup without counts",
       running("cleanup"),
       {S::done, S::done, S::done, S::done, S::done, S::active},
       std::nullopt,
       5.0 / 6},
      {"cleanup over the top",
       running("cleanup", 250, 200),
       {S::done, S::done, S::done, S::done, S::done, S::active},
       1.0,
       1.0},
      {"error reads as connecting",
       running("error", 3, 4),
       {S::active, S::pending, S::pending, S::pending, S::pending, S::pending},
       0.75,
       0.75 / 6},
      {"done reads as connecting",
       running("done"),
       {S::active, S::pending, S::pending, S::pending, S::pending, S::pending},
       std::nullopt,
       0},
      {"unknown code reads as connecting",
       running("matching", 1, 0),
       {S::active, S::pending, S::pending, S::pending, S::pending, S::pending},
       std::nullopt,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SyncStageModel model = SyncStageModel::fromBootSync(c.state);
    for (size_t k = 0; k < 6; ++k) {
      EXPECT_EQ(model.steps[k].status, c.statuses[k]) << k;
      EXPECT_EQ(model.steps[k].step, static_cast<SyncStageStep>(k));
    }
    // Asserted, not expected, because the next line dereferences the pointer.
    ASSERT_NE(model.activeStep(), nullptr);
    EXPECT_EQ(model.activeStep()->fraction(), c.activeFraction);
    // Sums of sixths are not exact in floating point, hence the tolerance.
    EXPECT_NEAR(model.globalFraction(), c.global, 1e-12);
  }
}

TEST(SyncStageModel, CountsSitOnTheActiveStageAndTheOneBefore) {
  // Parsing is stage 2, so stage 1, just finished, shows the same 40 of 200, while stage 0 is done
  // as well but stays without counts.
  const SyncStageModel model = SyncStageModel::fromBootSync(running("parsing", 40, 200));
  EXPECT_FALSE(model.steps[0].processed);
  EXPECT_FALSE(model.steps[0].total);
  EXPECT_EQ(model.steps[1].processed, 40);
  EXPECT_EQ(model.steps[1].total, 200);
  EXPECT_EQ(model.steps[2].processed, 40);
  EXPECT_FALSE(model.steps[3].processed);
}

TEST(SyncStageModel, DownloadDetailsOnlyOnTheDownloadingStage) {
  BootSyncRunning r = running("downloading", 3000, 12000);
  r.subLabel = "films";
  r.byteMessage = "12 MB";
  SyncStageModel model = SyncStageModel::fromBootSync(r);
  EXPECT_EQ(model.steps[1].subLabel, "films");
  EXPECT_EQ(model.steps[1].byteMessage, "12 MB");
  for (size_t k : {0u, 2u, 3u, 4u, 5u}) EXPECT_FALSE(model.steps[k].subLabel) << k;
  // The labels are still set in r and just the phase changes, so the model has to drop them by
  // phase rather than by their absence.
  r.phase = "parsing";
  model = SyncStageModel::fromBootSync(r);
  for (const auto& step : model.steps) {
    EXPECT_FALSE(step.subLabel);
    EXPECT_FALSE(step.byteMessage);
  }
}

TEST(SyncStageModel, SourcePositionOnlyFromTwoSources) {
  BootSyncRunning r = running("connecting");
  r.currentIndex = 1;
  r.totalSources = 1;
  r.canCancel = false;
  // currentIndex is set here, but with one source the model leaves both numbers out. The name and
  // the cancel flag do not depend on the number of sources.
  SyncStageModel model = SyncStageModel::fromBootSync(r);
  EXPECT_FALSE(model.currentIndex);
  EXPECT_FALSE(model.totalSources);
  EXPECT_FALSE(model.canCancel);
  EXPECT_EQ(model.currentSourceName, "Home");
  r.currentIndex = 3;
  r.totalSources = 5;
  r.canCancel = true;
  model = SyncStageModel::fromBootSync(r);
  EXPECT_EQ(model.currentIndex, 3);
  EXPECT_EQ(model.totalSources, 5);
  EXPECT_TRUE(model.canCancel);
}

}  // namespace
}  // namespace ombrix
