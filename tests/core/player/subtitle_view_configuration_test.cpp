/*
 * Checks the values that SubtitleViewConfiguration::fromStyle derives from a SubtitleStyle for
 * drawing subtitles in Qt: edge shadows, background box, font and colours. A last test covers how
 * an audio track's label is chosen.
 */
#include <gtest/gtest.h>

#include "core/player/subtitle_view_configuration.h"
#include "core/player/unified_tracks.h"

namespace ombrix {
namespace {

// Leaves font family and bold at their defaults, so tests that need them set them afterwards.
SubtitleStyle style(std::string text, std::string background, std::string edge,
                    double scale = 1.0) {
  SubtitleStyle s;
  s.textColor = std::move(text);
  s.background = std::move(background);
  s.edgeType = std::move(edge);
  s.scale = scale;
  return s;
}

// An outline is made of four offset shadows and a shadow edge of one. A background replaces both,
// which is why the "solid" row expects none although its edge is "outline".
TEST(SubtitleViewConfiguration, EdgesFollowTheBackgroundAndTextColour) {
  struct Case {
    SubtitleStyle style;
    size_t shadows;
    QColor shadowColor;
    bool box;
  } cases[] = {
      {style("yellow", "none", "outline"), 4, Qt::black, false},
      {style("cyan", "none", "outline"), 4, Qt::white, false},
      {style("white", "solid", "outline"), 0, Qt::black, true},
      {style("white", "none", "none"), 0, Qt::black, false},
      {style("white", "none", "shadow"), 1, QColor(0, 0, 0, 217), false},
  };
  for (const auto& c : cases) {
    const auto v = SubtitleViewConfiguration::fromStyle(c.style);
    EXPECT_EQ(static_cast<size_t>(v.shadowOffsets.size()), c.shadows) << c.style.encode();
    // Without shadows the colour has no effect, so the black in those rows is only a filler.
    if (c.shadows) {
      EXPECT_EQ(v.shadowColor, c.shadowColor) << c.style.encode();
    }
    EXPECT_EQ(v.hasBackground, c.box) << c.style.encode();
  }
  const auto solid = SubtitleViewConfiguration::fromStyle(style("white", "solid", "none"));
  EXPECT_EQ(solid.backgroundColor, QColor(0, 0, 0, 255));
  const auto light = SubtitleViewConfiguration::fromStyle(style("white", "light", "none"));
  EXPECT_EQ(light.backgroundColor.alpha(), 0x80);
}

TEST(SubtitleViewConfiguration, FontSizeIsClampedAndFamiliesPassOn) {
  // At 32 per unit of scale, 1.5 gives 48. A scale of 0.2 would give 6.4 and is raised to 8, and 4
  // would give 128 and is lowered to 96.
  EXPECT_EQ(SubtitleViewConfiguration::fromStyle(style("white", "none", "none", 0.2)).fontSize, 8);
  EXPECT_EQ(SubtitleViewConfiguration::fromStyle(style("white", "none", "none", 4)).fontSize, 96);
  EXPECT_EQ(SubtitleViewConfiguration::fromStyle(style("white", "none", "none", 1.5)).fontSize, 48);
  SubtitleStyle serif = style("white", "none", "none");
  serif.fontFamily = "serif";
  serif.bold = true;
  const auto v = SubtitleViewConfiguration::fromStyle(serif);
  EXPECT_EQ(v.fontFamily, "serif");
  EXPECT_EQ(v.fontWeight, 700);
  // An unknown family ends up as an empty name and is not passed on.
  serif.fontFamily = "fantasy";
  EXPECT_TRUE(SubtitleViewConfiguration::fromStyle(serif).fontFamily.isEmpty());
  // The text has alpha first, while QColor takes it last.
  EXPECT_EQ(SubtitleViewConfiguration::hexToColor("#80FF0000"), QColor(255, 0, 0, 128));
}

// The title is trimmed, and one of only spaces counts as missing. An empty language does too, so
// the last row falls through to the id "3".
TEST(AudioTrackLabel, TitleThenLanguageThenId) {
  struct Case {
    std::optional<std::string> title;
    std::optional<std::string> language;
    std::string label;
  } cases[] = {{std::string(" Commentary "), std::string("eng"), "Commentary"},
               {std::string("  "), std::string("fre"), "fre"},
               {std::nullopt, std::string(""), "3"}};
  for (const auto& c : cases) {
    EXPECT_EQ(buildUnifiedAudioTrackLabel({"3", c.title, c.language, false}), c.label);
  }
}

}  // namespace
}  // namespace ombrix
