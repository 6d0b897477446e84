#include <gtest/gtest.h>

#include "base/async/clock.h"
#include "core/player/auto_buffer_controller.h"
#include "core/player/quality_stall_monitor.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

// Drives a controller the way the player does: samples on a timeline where
// the position advances with the clock while playing and stands still while
// buffering.
class Script {
 public:
  Script(BufferPlan plan, bool live)
      : controller(plan, live, [this](Millis d) { stalls.push_back(d); }) {}

  // Plays smoothly for `d` in steps of `step`; true when any sample replaced the plan.
  bool play(Millis d, Millis step = 2s, std::optional<double> buffered = 20.0) {
    bool replaced = false;
    for (Millis t{0}; t < d; t += step) {
      now += step;
      position += step;
      replaced |= controller.sample(buffered, false, now, true, position);
    }
    return replaced;
  }
  // Buffers for `d`, sampling every `step`; answers the last sample.
  bool buffer(Millis d, Millis step = 500ms) {
    bool replaced = false;
    for (Millis t{0}; t < d; t += step) {
      now += step;
      replaced |= controller.sample(std::nullopt, true, now, true, position);
    }
    return replaced;
  }
  // Buffering ends: one sample as the flag flips.
  bool resume() { return controller.sample(std::nullopt, false, now, true, position); }

  AutoBufferController controller;
  std::vector<Millis> stalls;
  Millis now{0};
  Millis position{0};
};

const BufferPlan kFilm = resolveBufferPlan("auto", false);
const BufferPlan kLive = resolveBufferPlan("auto", true);

TEST(AutoBufferController, StartupBufferingIsNotAStall) {
  Script s(kFilm, false);
  EXPECT_FALSE(s.buffer(10s));
  EXPECT_FALSE(s.resume());
  EXPECT_TRUE(s.stalls.empty());
  EXPECT_EQ(s.controller.plan(), kFilm);
}

TEST(AutoBufferController, FilmGrowsOnTheSecondShortStallWithinAMinute) {
  Script s(kFilm, false);
  s.play(8s);  // past the start-up ignore window, position advancing
  EXPECT_FALSE(s.buffer(2s));
  EXPECT_FALSE(s.resume());
  ASSERT_EQ(s.stalls.size(), 1u);
  EXPECT_EQ(s.stalls[0], 1500ms);  // from the first buffering sample
  s.play(10s);
  s.buffer(2s);
  EXPECT_TRUE(s.resume());
  EXPECT_EQ(s.controller.plan().cacheSecs, 45);
  EXPECT_EQ(s.controller.plan().pauseWaitSecs, 3);
  EXPECT_EQ(s.stalls.size(), 2u);
}

TEST(AutoBufferController, FilmGrowsDuringALongStallOnlyOnce) {
  Script s(kFilm, false);
  s.play(8s);
  EXPECT_FALSE(s.buffer(3s));
  EXPECT_TRUE(s.buffer(500ms));  // 3 s into the stall
  EXPECT_EQ(s.controller.plan().cacheSecs, 45);
  EXPECT_FALSE(s.buffer(2s));
  EXPECT_FALSE(s.resume());  // the same stall does not grow it again
  EXPECT_EQ(s.controller.plan().cacheSecs, 45);
}

TEST(AutoBufferController, LiveGrowsOnEveryStallButNotTwiceWithinFiveSeconds) {
  Script s(kLive, true);
  s.play(8s);
  EXPECT_TRUE(s.buffer(1s));  // grows at 500 ms into the stall
  EXPECT_EQ(s.controller.plan().cacheSecs, 20);
  EXPECT_EQ(s.controller.plan().pauseWaitSecs, 6);
  s.resume();
  s.play(2s, 1s);
  s.buffer(1s);  // within 5 s of the last growth: refused
  EXPECT_EQ(s.controller.plan().cacheSecs, 20);
}

TEST(AutoBufferController, GrowthStopsAtTheMaximum) {
  Script s(kLive, true);
  s.play(8s);
  for (int i = 0; i < 20; ++i) {
    s.buffer(1s);
    s.resume();
    s.play(6s);
  }
  EXPECT_EQ(s.controller.plan().cacheSecs, 60);
  EXPECT_FALSE(s.buffer(1s));
}

TEST(AutoBufferController, FallingBufferGrowsOnTheThirdDecline) {
  Script s(kFilm, false);
  s.play(8s);
  EXPECT_FALSE(s.play(2s, 2s, 5.0));
  EXPECT_FALSE(s.play(2s, 2s, 4.0));
  EXPECT_FALSE(s.play(2s, 2s, 3.2));
  EXPECT_TRUE(s.play(2s, 2s, 2.5));
  EXPECT_EQ(s.controller.plan().cacheSecs, 45);
}

TEST(AutoBufferController, SmoothPlayShrinksButNeverBelowTheStart) {
  Script s(kFilm, false);
  s.play(8s);
  s.buffer(3500ms);
  s.resume();
  ASSERT_EQ(s.controller.plan().cacheSecs, 45);
  ASSERT_EQ(s.controller.plan().pauseWaitSecs, 3);
  EXPECT_TRUE(s.play(120s));
  EXPECT_EQ(s.controller.plan().cacheSecs, 30);
  EXPECT_EQ(s.controller.plan().pauseWaitSecs, 2);
  EXPECT_FALSE(s.play(120s));  // at the floor: nothing left to shrink
  EXPECT_EQ(s.controller.plan().cacheSecs, 30);
}

TEST(AutoBufferController, MemoryPressureHalvesPlanAndCap) {
  AutoBufferController c(BufferPlan{true, 60, 120, 0, 4, 512}, false, nullptr);
  EXPECT_TRUE(c.memoryPressure(0ms));
  EXPECT_EQ(c.plan(), (BufferPlan{true, 30, 60, 0, 4, 256}));
  EXPECT_TRUE(c.memoryPressure(1s));
  EXPECT_EQ(c.plan(), (BufferPlan{true, 15, 30, 0, 4, 128}));
  AutoBufferController fixed(resolveBufferPlan("low", false), false, nullptr);
  EXPECT_FALSE(fixed.memoryPressure(0ms));
  EXPECT_FALSE(fixed.sample(1.0, true, 1s, true, 1s));
}

TEST(AutoBufferController, ASeekIsADiscontinuity) {
  Script s(kFilm, false);
  s.play(8s);
  s.now += 2s;
  s.position += 32s;  // jumped forward
  EXPECT_FALSE(s.controller.sample(1.0, false, s.now, true, s.position));
  // The next 5 s of samples are ignored, even a long buffering.
  EXPECT_FALSE(s.buffer(4500ms));
  EXPECT_TRUE(s.stalls.empty());
}

TEST(BufferingRecovery, Timeouts) {
  EXPECT_EQ(bufferingRecoveryPlan(false, 30).timeout, 20s);
  EXPECT_EQ(bufferingRecoveryPlan(true, 30).timeout, 90s);
}

TEST(QualityStallMonitor, ThreeStallsOrEightSecondsWithCoolDown) {
  FakeClock clock;
  QualityStallMonitor monitor(clock);
  EXPECT_FALSE(monitor.recordStall(400));
  clock.advance(5s);
  EXPECT_FALSE(monitor.recordStall(4000));
  clock.advance(5s);
  EXPECT_TRUE(monitor.recordStall(4500));
  clock.advance(10s);
  EXPECT_FALSE(monitor.recordStall(9000));  // cool-down
  clock.advance(1s);
  EXPECT_FALSE(monitor.recordStall(600));
  clock.advance(20s);  // 31 s after the trigger; the three stalls are within a minute
  EXPECT_TRUE(monitor.recordStall(600));
  monitor.reset();
  EXPECT_FALSE(monitor.recordStall(600));
  clock.advance(61s);
  EXPECT_FALSE(monitor.recordStall(600));  // the older one expired
}

}  // namespace
}  // namespace ombrix
