/*
 * Pins the tables that lead from a buffer level to player properties: a level and a live flag
 * resolve to a plan, the plan yields cache properties, and these are merged over a device preset.
 * Full property sets are compared as ordered lists, so moving a property fails a test just as
 * changing its value does.
 */
#include <gtest/gtest.h>

#include "core/player/buffer_plan.h"
#include "core/player/player_config.h"

namespace ombrix {
namespace {

using Props = std::vector<std::pair<std::string, std::string>>;

// Copies in the map's own iteration order, which is what makes the comparisons sensitive to order.
Props asList(const MpvPropertyMap& map) { return Props(map.begin(), map.end()); }

TEST(BufferPlan, LevelsResolveToTheirPlans) {
  struct Case {
    std::optional<std::string> level;
    bool live;
    BufferPlan expected;
  };
  // The level "none" turns the cache off for live only; a film then gets the same adaptive plan as
  // with no level at all. Matching is case-sensitive, so "HIGH" is unknown and resolves like
  // "auto", while "high" gives a fixed plan. Live "high" also carries a start-up delay of 30, half
  // of its 60 seconds, and no separate pause wait; the fixed film levels have no delay and wait 3.
  const Case cases[] = {
      {"none", true, BufferPlan{}},
      {"none", false, BufferPlan{true, 30, 120, 0, 2, 512}},
      {std::nullopt, false, BufferPlan{true, 30, 120, 0, 2, 512}},
      {"auto", true, BufferPlan{true, 15, 60, 0, 3, 512}},
      {"HIGH", true, BufferPlan{true, 15, 60, 0, 3, 512}},
      {"high", true, BufferPlan{false, 60, 60, 30, std::nullopt, std::nullopt}},
      {"low", false, BufferPlan{false, 15, 15, 0, 3, std::nullopt}},
      {"ultra", false, BufferPlan{false, 240, 240, 0, 3, std::nullopt}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(resolveBufferPlan(c.level, c.live), c.expected) << c.level.value_or("(none)");
}

TEST(BufferPlan, StartupDelayIsHalfTheLevelRoundedDown) {
  // The low level holds 15 seconds, and half of that, 7.5, is cut to 7. The adaptive level has no
  // fixed size to halve and gives 0.
  EXPECT_EQ(liveBufferStartupDelaySecs("low"), 7);
  EXPECT_EQ(liveBufferStartupDelaySecs("medium"), 15);
  EXPECT_EQ(liveBufferStartupDelaySecs("ultra"), 120);
  EXPECT_EQ(liveBufferStartupDelaySecs("auto"), 0);
}

TEST(BufferPlan, AdaptiveFilmPlanGivesExactProperties) {
  // The byte limit is 8 MiB per cached second, so 30 seconds give 240 MiB, which stays under the
  // plan's cap of 512.
  EXPECT_EQ(asList(resolveBufferPlan("none", false).mediaKitProps()),
            (Props{{"cache", "yes"},
                   {"cache-secs", "30"},
                   {"cache-pause", "yes"},
                   {"cache-pause-initial", "no"},
                   {"cache-pause-wait", "2"},
                   {"demuxer-readahead-secs", "30"},
                   {"demuxer-max-bytes", "240MiB"},
                   {"demuxer-max-back-bytes", "15MiB"}}));
}

TEST(BufferPlan, SizesFollowTheSeconds) {
  struct Case {
    std::optional<std::string> level;
    bool live;
    std::string wait, initial, maxBytes, backBytes;
  };
  // Back bytes are half a MiB per second, with 7.5 rounded up to 8 for 15 seconds. Live "high"
  // takes its wait from the start-up delay, which also switches the initial pause on. The fixed
  // "ultra" plan has no cap, so 240 seconds reach the full 1920 MiB.
  const Case cases[] = {
      {"auto", true, "3", "no", "120MiB", "8MiB"},
      {"high", true, "30", "yes", "480MiB", "30MiB"},
      {"low", false, "3", "no", "120MiB", "8MiB"},
      {"ultra", false, "3", "no", "1920MiB", "120MiB"},
  };
  for (const auto& c : cases) {
    const auto props = resolveBufferPlan(c.level, c.live).mediaKitProps();
    EXPECT_EQ(props.at("cache-pause-wait"), c.wait) << *c.level;
    EXPECT_EQ(props.at("cache-pause-initial"), c.initial) << *c.level;
    EXPECT_EQ(props.at("demuxer-max-bytes"), c.maxBytes) << *c.level;
    EXPECT_EQ(props.at("demuxer-max-back-bytes"), c.backBytes) << *c.level;
  }
}

TEST(PlayerConfig, LiveCacheOffKeepsOnlyThePresetsMaxBytesAndLavfOptions) {
  const auto merged =
      PlayerConfig::presetProperties(PlayerConfig::livePreset(DeviceType::desktop),
                                     resolveBufferPlan("none", true).mediaKitProps());
  // Plan values replace the preset's without moving their keys. The initial pause, which the
  // on-demand preset below lacks, lands after the shared keys and before the lavf options.
  EXPECT_EQ(asList(merged), (Props{{"demuxer-max-bytes", "80MiB"},
                                   {"demuxer-max-back-bytes", "0"},
                                   {"demuxer-readahead-secs", "0"},
                                   {"cache", "no"},
                                   {"cache-secs", "0"},
                                   {"cache-pause", "no"},
                                   {"cache-pause-wait", "0"},
                                   {"cache-pause-initial", "no"},
                                   {"demuxer-lavf-o", "live_start_index=-1"},
                                   {"demuxer-lavf-analyzeduration", "0.5"},
                                   {"demuxer-lavf-probesize", "5000000"}}));
}

TEST(PlayerConfig, OnDemandPresetWithoutExtras) {
  const auto merged = PlayerConfig::presetProperties(
      PlayerConfig::preset(DeviceType::desktop, QualityLevel::high), {});
  // Properties the preset does not set are left out altogether, not sent as empty strings.
  EXPECT_EQ(asList(merged), (Props{{"demuxer-max-bytes", "250MiB"},
                                   {"demuxer-max-back-bytes", "100MiB"},
                                   {"demuxer-readahead-secs", "60"},
                                   {"cache", "yes"},
                                   {"cache-secs", "30"},
                                   {"cache-pause", "yes"},
                                   {"cache-pause-wait", "2"}}));
}

TEST(PlayerConfig, PresetTable) {
  // Whole presets are compared, so a change to one of these two must be made to the other as well.
  EXPECT_EQ(PlayerConfig::preset(DeviceType::mobile, QualityLevel::medium),
            PlayerConfig::preset(DeviceType::tablet, QualityLevel::low));
  const auto tvLow = PlayerConfig::preset(DeviceType::tv, QualityLevel::low);
  EXPECT_EQ(tvLow.demuxerMaxBytes, "64MiB");
  EXPECT_EQ(tvLow.cacheSecs, "12");
  const auto mobileLive = PlayerConfig::livePreset(DeviceType::mobile);
  EXPECT_EQ(mobileLive.cacheSecs, "6");
  EXPECT_FALSE(mobileLive.cachePause);
  // The wait keeps a value even though pausing is off.
  EXPECT_EQ(mobileLive.cachePauseWait, "1");
  EXPECT_EQ(PlayerConfig::initialQualityLevel(DeviceType::tv), QualityLevel::high);
}

}  // namespace
}  // namespace ombrix
