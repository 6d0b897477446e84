/*
 * Checks that a shared volume level can have its queued writes cancelled or flushed, and that
 * resetting the haptics state clamps the level and marks its edge.
 */
#include <gtest/gtest.h>

#include "core/player/player_system_controls.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

TEST(PlayerSystemControls, CancelCompletesWaitersAndDropsTheWrite) {
  SystemLevel& volume = PlayerSystemControls::volume();
  auto first = volume.write(0.4);
  auto second = volume.write(0.6);
  // The level is shared by the whole process, so its generation is compared with this earlier
  // value and not a fixed number.
  const int generation = volume.generation();
  PlayerSystemControls::cancelPendingWrites();
  EXPECT_EQ(test::await(std::move(first)), std::nullopt);
  EXPECT_EQ(test::await(std::move(second)), std::nullopt);
  EXPECT_EQ(volume.generation(), generation + 1);
  bool delivered = false;
  volume.flush([&](double) { delivered = true; });
  EXPECT_FALSE(delivered);
  EXPECT_EQ(volume.level(), std::nullopt);

  auto third = volume.write(0.8);
  volume.flush([&](double) { delivered = true; });
  EXPECT_TRUE(delivered);
  EXPECT_EQ(test::await(std::move(third)), 0.8);
}

TEST(PlayerLevelHaptics, ResetClampsAndMarksEdges) {
  PlayerLevelHaptics h;
  h.lastTick = 0.5;
  h.reset(1.3);
  EXPECT_EQ(h.currentLevel, 1.0);
  EXPECT_EQ(h.lastLevel, 1.0);
  EXPECT_EQ(h.signalledEdge, 1);
  EXPECT_EQ(h.lastTick, std::nullopt);
  // Clamped to 0, which marks the lower edge; 0.5 touches neither edge and leaves no mark.
  h.reset(-2.0);
  EXPECT_EQ(h.signalledEdge, 0);
  h.reset(0.5);
  EXPECT_EQ(h.signalledEdge, std::nullopt);
  h.reset(std::nullopt);
  EXPECT_EQ(h.currentLevel, std::nullopt);
}

}  // namespace
}  // namespace ombrix
