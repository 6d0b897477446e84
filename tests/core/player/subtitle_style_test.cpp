/*
 * Pins the exact property strings that SubtitleStyle::toMpvProps produces for mpv, the JSON that
 * encode writes and decode reads, and the short labels built from picture size and audio
 * parameters. The test of the default style compares the whole property list, so an added or
 * missing property shows up there, while the later ones look up single keys. Since decode falls
 * back to defaults instead of failing, the round trip is what shows that each field is really
 * carried.
 */
#include <gtest/gtest.h>

#include "core/player/subtitle_style.h"
#include "core/player/unified_tracks.h"

namespace ombrix {
namespace {

using Props = std::vector<std::pair<std::string, std::string>>;

TEST(SubtitleStyle, DefaultStyleGivesExactSubProperties) {
  // Outline colour and size go out under both the sub-outline and the sub-border names with equal
  // values. The default style has no sub-font entry, which leaves that property untouched.
  const auto props = SubtitleStyle{}.toMpvProps();
  EXPECT_EQ(Props(props.begin(), props.end()), (Props{{"sub-ass-override", "force"},
                                                      {"sub-scale", "1.0"},
                                                      {"sub-bold", "no"},
                                                      {"sub-color", "#FFFFFFFF"},
                                                      {"sub-outline-color", "#FF000000"},
                                                      {"sub-border-color", "#FF000000"},
                                                      {"sub-back-color", "#00000000"},
                                                      {"sub-border-style", "outline-and-shadow"},
                                                      {"sub-outline-size", "0"},
                                                      {"sub-border-size", "0"},
                                                      {"sub-shadow-offset", "1"}}));
}

TEST(SubtitleStyle, BackgroundDecidesTheBoxWhateverTheEdge) {
  for (const char* edge : {"outline", "none", "shadow"}) {
    SubtitleStyle style;
    style.textColor = "cyan";
    style.background = "light";
    style.edgeType = edge;
    style.scale = 1.25;
    style.bold = true;
    style.fontFamily = "serif";
    const auto props = style.toMpvProps();
    EXPECT_EQ(props.at("sub-scale"), "1.25");
    EXPECT_EQ(props.at("sub-bold"), "yes");
    // Cyan text takes a white outline, where the default style has a black one.
    EXPECT_EQ(props.at("sub-outline-color"), "#FFFFFFFF");
    // Alpha comes first in these colours: 80 hex is 128 of 255, so this is black at about half
    // opacity.
    EXPECT_EQ(props.at("sub-back-color"), "#80000000");
    EXPECT_EQ(props.at("sub-border-style"), "opaque-box");
    EXPECT_EQ(props.at("sub-outline-size"), "1.5");
    EXPECT_EQ(props.at("sub-shadow-offset"), "0");
    EXPECT_EQ(props.at("sub-font"), "serif");
  }
  SubtitleStyle odd;
  // An unknown background name still counts as a background: the box style is chosen, but its
  // colour is fully transparent.
  odd.background = "pink";
  EXPECT_EQ(odd.toMpvProps().at("sub-border-style"), "opaque-box");
  EXPECT_EQ(odd.toMpvProps().at("sub-back-color"), "#00000000");
  // With no background the edge decides again, and the outline is 3 wide instead of the 1.5 used
  // with a box.
  SubtitleStyle outline;
  outline.edgeType = "outline";
  outline.scale = 0.5;
  EXPECT_EQ(outline.toMpvProps().at("sub-outline-size"), "3");
  EXPECT_EQ(outline.toMpvProps().at("sub-scale"), "0.5");
}

// Missing text, broken JSON and a non-object all give the default style. A field of the wrong type
// is not converted: the number 1 does not become a true bold.
TEST(SubtitleStyle, DecodeNeverFails) {
  for (const std::optional<std::string>& text :
       std::vector<std::optional<std::string>>{std::nullopt, "", "[]", "not json", "{\"bold\":1}"})
    EXPECT_EQ(SubtitleStyle::decode(text), SubtitleStyle{}) << text.value_or("(none)");
  SubtitleStyle scaled;
  scaled.scale = 2.0;
  // A whole number is accepted for scale, as JSON does not tell 2 from 2.0.
  EXPECT_EQ(SubtitleStyle::decode("{\"scale\": 2}"), scaled);
  EXPECT_EQ(SubtitleStyle::decode("{\"scale\": \"big\"}").scale, 1.0);
}

TEST(SubtitleStyle, JsonRoundTripsEveryCombination) {
  for (const char* color : {"white", "yellow", "green", "cyan", "magenta", "black"})
    for (const char* back : {"none", "light", "strong", "solid"})
      for (const char* edge : {"outline", "none", "shadow"})
        for (const char* font : {"default", "sans-serif", "serif", "monospace"})
          for (bool bold : {false, true}) {
            // The values fill the fields by position and four of them are strings, so reordering
            // those fields would still compile. 1.75 is exact in binary, which makes comparing it
            // after the JSON trip reliable.
            const SubtitleStyle style{1.75, color, back, edge, font, bold};
            EXPECT_EQ(SubtitleStyle::decode(style.encode()), style);
          }
}

// Sets channels to the count as text, or leaves it unset when there is no count.
UnifiedAudioParams audio(std::optional<int> count, std::optional<int> rate) {
  UnifiedAudioParams params;
  params.channelCount = count;
  if (count) params.channels = std::to_string(*count);
  params.sampleRate = rate;
  return params;
}

// The last two arguments are height and width. A known height is used as it is (1088 gives
// "1088p"); without one the width picks the label, 1920 giving "1080p", and a width of 1000 gives
// none. A sample rate of 0 counts as unknown.
TEST(MediaInfo, LabelsFromSizeAndAudio) {
  using Labels = std::vector<std::string>;
  EXPECT_EQ(buildUnifiedPlayerMediaInfo(audio(6, 48000), std::nullopt, 1920),
            (Labels{"1080p", "5.1", "48kHz"}));
  EXPECT_EQ(buildUnifiedPlayerMediaInfo(audio(2, 44100), std::nullopt, 3840),
            (Labels{"2160p", "Stereo", "44.1kHz"}));
  EXPECT_EQ(buildUnifiedPlayerMediaInfo(audio(std::nullopt, std::nullopt), std::nullopt, 1280),
            (Labels{"720p"}));
  EXPECT_EQ(buildUnifiedPlayerMediaInfo(audio(std::nullopt, 0), std::nullopt, 1000), Labels{});
  EXPECT_EQ(buildUnifiedPlayerMediaInfo(audio(8, 0), 1088, 1920), (Labels{"1088p", "7.1"}));
  EXPECT_EQ(buildUnifiedPlayerMediaInfo(audio(1, 32000), 720, std::nullopt),
            (Labels{"720p", "Mono", "32kHz"}));
  // Text that is not a plain count takes precedence over channelCount: the label is the trimmed,
  // capitalised "Atmos", not the "7.1" that 8 channels would give.
  UnifiedAudioParams atmos = audio(8, 48000);
  atmos.channels = " atmos ";
  EXPECT_EQ(buildUnifiedPlayerMediaInfo(atmos, 2160, 3840), (Labels{"2160p", "Atmos", "48kHz"}));
}

}  // namespace
}  // namespace ombrix
