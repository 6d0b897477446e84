/*
 * Checks which language tag is read from a name, how tags are ranked, and how a tag is joined to a
 * quality label.
 */
#include <gtest/gtest.h>

#include "models/rules/language_tag.h"

namespace ombrix {
namespace {

// MULTI wins over VOSTFR in the same name. FR between pipes is ignored, so "|FR| |4K| Film FR"
// owes its VF to the last word. Dots, underscores and even accented letters end a word, but plain
// letters and digits do not, hence no tag in "VFX" or "VO2".
TEST(LanguageTag, ExtractsNormalisedTags) {
  const struct {
    const char* name;
    std::optional<std::string> tag;
  } cases[] = {
      {"Movie.2020.VOSTFR.1080p", "VOSTFR"},
      {"Movie VOST-FR", "VOSTFR"},
      {"Movie MULTI VOSTFR", "MULTI"},
      {"movie truefrench", "VF"},
      {"VFX Show", std::nullopt},
      {"Show VO2", std::nullopt},
      {"|FR| Movie", std::nullopt},
      {"|VF| Movie", "VF"},
      {"Movie FR", "VF"},
      {"Movie (French)", "VF"},
      {"Frankenstein", std::nullopt},
      {"Movie_FR", "VF"},
      {"Film VFQ", "VF"},
      {"Film [VO]", "VO"},
      {"Film éVFé", "VF"},
      {"", std::nullopt},
      {"|FR| |4K| Film FR", "VF"},
  };
  for (const auto& c : cases) EXPECT_EQ(extractLanguageTag(c.name), c.tag) << c.name;
}

TEST(LanguageTag, RanksAndLabels) {
  EXPECT_EQ(languageRank("VF"), 0);
  EXPECT_EQ(languageRank("MULTI"), 1);
  EXPECT_EQ(languageRank("VOSTFR"), 2);
  EXPECT_EQ(languageRank("VO"), 3);
  EXPECT_EQ(languageRank(std::nullopt), 4);
  EXPECT_EQ(languageRank("XX"), 4);
  EXPECT_EQ(enrichedQualityLabel("1080p", "VOSTFR"), "1080p \u00B7 VOSTFR");
  // Without a quality the label stays empty, even when a tag is known.
  EXPECT_EQ(enrichedQualityLabel("", "VF"), "");
  EXPECT_EQ(enrichedQualityLabel("SD", std::nullopt), "SD");
}

}  // namespace
}  // namespace ombrix
