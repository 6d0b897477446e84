/*
 * Checks the free functions that read, rank, compare and choose video quality labels, mostly with
 * tables of inputs and expected results. Labels are first derived from a copy's texts, then ranked
 * from 1 for the best to 10 for unknown, and ordering and choosing build on such labels. The
 * stepping functions return an id with its label, while picking a copy to open returns an index
 * into the given list. The functions get what they need as arguments, so the tests share no state
 * and can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/player/quality_matcher.h"

namespace ombrix {
namespace {

// A lower rank is better, and 10 stands for an unknown label, the empty one included. The HDR and
// DV forms must be the whole label: "4K HDR10+ extra" drops from 2 to 5, the rank of plain "4K".
// Word order counts too, as "1080p HEVC" ranks 7 but "HEVC 1080p" ranks 10.
TEST(QualityMatcher, RanksLabelsExactlyAndCaseSensitively) {
  struct Case {
    const char* label;
    int rank;
  } cases[] = {
      {"4K DV", 1},       {"4K HDR10+", 2}, {"4K HDR10", 3},
      {"4K HDR", 4},      {"4K", 5},        {"4K HDR10+ extra", 5},
      {"4K · VF", 5},     {"HEVC", 6},      {"hevc", 10},
      {"HEVC 1080p", 10}, {"1080p", 7},     {"1080p HEVC", 7},
      {"1080p · VF", 7},  {"720p", 8},      {"SD", 9},
      {"sd", 10},         {"4k", 10},       {"", 10},
      {"UHD", 10},
  };
  for (const auto& c : cases) EXPECT_EQ(qualityRank(c.label), c.rank) << c.label;
}

// A given quality wins over the name, so "1080p" stands against "Film 4K", while an empty one
// counts as missing. The texts are then searched without regard to case and may complete each
// other: the categories "4k" and "hdr" give "4K HDR". Short marks need a word start or end around
// them, so "DVD" is not DV and neither "SHD" nor "HDTV" is HD, yet "Film-hd2" still gives "720p".
TEST(QualityMatcher, ReadsTheLabelFromTheCopysTexts) {
  struct Case {
    std::optional<std::string> quality;
    const char* name;
    const char* group;
    std::vector<std::string> categories;
    const char* label;
  } cases[] = {
      {"1080p", "Film 4K", "", {}, "1080p"},
      {"", "Film 2160p Dolby Vision", "", {}, "4K DV"},
      {std::nullopt, "Film 4K HDR10+ DV", "", {}, "4K DV"},
      {std::nullopt, "Film UHD DVD", "", {}, "4K"},
      {std::nullopt, "Film 4K HDR10+", "", {}, "4K HDR10+"},
      {std::nullopt, "Film", "UHD HDR10", {}, "4K HDR10"},
      {std::nullopt, "Film", "", {"4k", "hdr"}, "4K HDR"},
      {std::nullopt, "Film x265", "", {}, "HEVC"},
      {std::nullopt, "Film", "FHD Movies", {}, "1080p"},
      {std::nullopt, "Film 1080", "", {}, "1080p"},
      {std::nullopt, "Film HD", "", {}, "720p"},
      {std::nullopt, "Film-hd2", "", {}, "720p"},
      {std::nullopt, "Film 720p", "", {}, "720p"},
      {std::nullopt, "Film SHD", "", {}, ""},
      {std::nullopt, "HDTV", "", {}, ""},
      {std::nullopt, "News SD", "", {}, "SD"},
      {std::nullopt, "", "", {"", ""}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolveQuality(c.quality, c.name, c.group, c.categories), c.label)
        << c.name << "|" << c.group;
  }
}

// No preference, or an empty one, matches nothing. A family takes in its variants, such as "4K DV"
// for "4K", but the rules differ: an empty label passes for 1080p and not for 720p, and "SD x" is
// no match for SD although "720p HD" is one for 720p.
TEST(QualityMatcher, MatchesPreferredFamilies) {
  struct Case {
    std::optional<std::string> preferred;
    const char* label;
    bool matches;
  } cases[] = {
      {std::nullopt, "4K", false},   {"", "", false},
      {"4K", "4K DV", true},         {"4K", "4K", true},
      {"4K", "HEVC", false},         {"1080p", "", true},
      {"1080p", "1080p · VF", true}, {"720p", "", false},
      {"720p", "720p HD", true},     {"HEVC", "HEVC", true},
      {"SD", "SD x", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matchesQualityFamily(c.preferred, c.label), c.matches)
        << c.preferred.value_or("-") << "/" << c.label;
  }
}

// Sorts a copy of the labels. The sort is stable, so labels the comparison calls equal keep their
// input order, and a changed order in a result comes from the comparison itself.
std::vector<std::string> sortedFor(std::vector<std::string> labels,
                                   const std::optional<std::string>& preferred) {
  std::stable_sort(labels.begin(), labels.end(), [&](const std::string& a, const std::string& b) {
    return compareQualitiesForPreference(a, b, preferred) < 0;
  });
  return labels;
}

TEST(QualityMatcher, OrdersLabelsAroundThePreference) {
  using L = std::vector<std::string>;
  // The preferred family comes first, then the lower qualities downwards, then the higher ones
  // starting with the nearest: HEVC, rank 6, before 4K, rank 5. Unknown labels close the list.
  EXPECT_EQ(sortedFor({"SD", "4K", "1080p", "720p", "HEVC", "abc"}, "1080p"),
            (L{"1080p", "720p", "SD", "HEVC", "4K", "abc"}));
  EXPECT_EQ(sortedFor({"4K", "720p", "1080p", "SD", "zz"}, "1080p"),
            (L{"1080p", "720p", "SD", "4K", "zz"}));
  // Inside the preferred family the better rank leads, so "4K HDR" comes before the plain "4K"
  // that was asked for.
  EXPECT_EQ(sortedFor({"SD", "4K", "HEVC", "4K HDR", "1080p"}, "4K"),
            (L{"4K HDR", "4K", "HEVC", "1080p", "SD"}));
  // "1080pX" merely begins with the same letters; without a separator it is not in the family and
  // ends up behind 720p.
  EXPECT_EQ(sortedFor({"1080p HEVC", "1080pX", "1080p", "720p"}, "1080p"),
            (L{"1080p", "1080p HEVC", "720p", "1080pX"}));
  // Without a preference the order is simply best to worst. The empty label and "abc" are both
  // unknown, yet they swap places, so the comparison orders unknown labels among themselves.
  EXPECT_EQ(sortedFor({"SD", "abc", "4K DV", "720p", ""}, std::nullopt),
            (L{"4K DV", "720p", "SD", "", "abc"}));
  // An unknown preference still keeps unknown labels last.
  EXPECT_EQ(sortedFor({"abc", "SD", "4K"}, "abc"), (L{"SD", "4K", "abc"}));
  EXPECT_EQ(compareQualitiesForPreference("SD", "SD", "1080p"), 0);
}

TEST(QualityMatcher, StepsToTheNearestLowerOrHigherCopy) {
  const std::vector<QualityVariantPair> copies = {{"uhd", "4K"},    {"fhd", "1080p"},
                                                  {"hd-b", "720p"}, {"hd-a", "720p"},
                                                  {"sd", "SD"},     {"dv", "4K DV"}};
  // Two copies share the next lower quality, and "hd-a" is taken although "hd-b" is listed first,
  // so the result does not hang on list order.
  EXPECT_EQ(nextLowerVariant("fhd", copies), (QualityVariantPair{"hd-a", "720p"}));
  // A step must change the quality: from "hd-b" it skips the equal "hd-a" and lands on SD.
  EXPECT_EQ(nextLowerVariant("hd-b", copies), (QualityVariantPair{"sd", "SD"}));
  // There is no result from the lowest copy, from an id not in the list, or from a list holding
  // just the current copy.
  EXPECT_FALSE(nextLowerVariant("sd", copies));
  EXPECT_FALSE(nextLowerVariant("missing", copies));
  EXPECT_FALSE(nextLowerVariant("fhd", {{"fhd", "1080p"}}));

  EXPECT_EQ(nextHigherVariant("hd-a", copies, std::nullopt), (QualityVariantPair{"fhd", "1080p"}));
  EXPECT_EQ(nextHigherVariant("hd-a", copies, std::string("uhd")),
            (QualityVariantPair{"fhd", "1080p"}));
  // The third argument names the copy that limits the climb. It may itself be reached, but not
  // passed: from "uhd" there is no step although "dv" ranks higher.
  EXPECT_EQ(nextHigherVariant("fhd", copies, std::string("uhd")),
            (QualityVariantPair{"uhd", "4K"}));
  EXPECT_FALSE(nextHigherVariant("uhd", copies, std::string("uhd")));
  // A limit that is not in the list blocks the step, unlike nullopt, which means no limit.
  EXPECT_FALSE(nextHigherVariant("fhd", copies, std::string("gone")));
  EXPECT_EQ(nextHigherVariant("uhd", copies, std::nullopt), (QualityVariantPair{"dv", "4K DV"}));
  EXPECT_FALSE(nextHigherVariant("dv", copies, std::nullopt));
}

QualityCandidate copy(std::string id, std::string quality, int priority = 0,
                      std::optional<std::string> tag = std::nullopt, std::string rawName = "") {
  QualityCandidate c;
  c.id = std::move(id);
  c.quality = std::move(quality);
  // Reads c.id rather than the parameter, which has already been moved from.
  c.name = c.id;
  c.priority = priority;
  c.languageTag = std::move(tag);
  c.rawName = std::move(rawName);
  return c;
}

TEST(QualityMatcher, PicksTheCopyToOpen) {
  const std::vector<QualityCandidate> copies = {
      copy("a", "4K", 0),          copy("b", "4K DV", 0), copy("c", "1080p", 0, "VO"),
      copy("d", "1080p", 0, "VF"), copy("e", "4K DV", 1), copy("f", "SD", 0)};
  const std::optional<std::string> none;
  EXPECT_FALSE(pickPreferredVariant({}, none, none, none));
  // The last argument, a copy's id, beats both labels: "f" is at index 5 although it is SD.
  EXPECT_EQ(pickPreferredVariant(copies, std::string("1080p"), std::string("4K"), std::string("f")),
            5u);
  // The third argument joins a quality and a language tag with a middle dot. It comes before the
  // plain preference "4K" and finds the VO copy at index 2.
  EXPECT_EQ(pickPreferredVariant(copies, std::string("4K"), std::string("1080p \u00B7 VO"), none),
            2u);
  EXPECT_EQ(
      pickPreferredVariant(copies, std::string("4K"), std::string("1080p \u00B7 VOSTFR"), none),
      3u);
  // An unknown id is ignored. The best rank then decides between "b" and "e", both "4K DV", and
  // "b" wins with priority 0 against 1.
  EXPECT_EQ(pickPreferredVariant(copies, none, none, std::string("missing")), 1u);
  // Both 1080p copies fit, and the VF one at index 3 is preferred to the VO one listed before it.
  EXPECT_EQ(pickPreferredVariant(copies, std::string("1080p"), none, none), 3u);
  // No copy is 720p, so the choice falls back to the best copy, as if no preference were given.
  EXPECT_EQ(pickPreferredVariant(copies, std::string("720p"), none, none), 1u);
  // Best source priority first: the priority-1 "4K DV" copy never wins.
  EXPECT_EQ(pickPreferredVariant({copy("x", "SD", 1), copy("y", "4K DV", 2)}, none, none, none),
            0u);
  // A complete tie keeps the first copy.
  EXPECT_EQ(
      pickPreferredVariant({copy("p", "720p", 0, none, "Same"), copy("q", "720p", 0, none, "Same")},
                           none, none, none),
      0u);
}

// Ids that occur more than once come back a single time each, in order of first appearance: "c"
// leads although "b" is the first to repeat. Empty ids do not count, even when there are two.
TEST(QualityMatcher, FindsSourcesHoldingSeveralVersions) {
  EXPECT_EQ(sourcesWithMultipleVersions({"a", "b", "a", "", ""}), std::vector<std::string>{"a"});
  EXPECT_EQ(sourcesWithMultipleVersions({"c", "b", "b", "c", "c"}),
            (std::vector<std::string>{"c", "b"}));
  EXPECT_TRUE(sourcesWithMultipleVersions({}).empty());
}

}  // namespace
}  // namespace ombrix
