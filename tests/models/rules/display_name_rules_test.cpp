/*
 * Runs sample channel and film names through the cleaning, quality and year functions and compares
 * the results with fixed strings, mostly in tables. Cleaning drops leading tags and trailing
 * quality or language words, and puts a plausible year that this leaves at the end in parentheses.
 * Quality can also come from a group title, which is read after the name. Two of the tests read
 * the system clock, because the latest plausible year moves with it.
 */
#include <gtest/gtest.h>

#include "base/time/date_time.h"
#include "models/rules/display_name_rules.h"

namespace ombrix {
namespace {

TEST(CleanDisplayName, StripsTagsAndPrefixes) {
  const struct {
    const char* raw;
    const char* cleaned;
  } cases[] = {
      {"|FR| TF1 FHD", "TF1"},
      {"FR| Movie Title 2019 MULTI 1080p", "Movie Title (2019)"},
      {"Film [VOSTFR 720p] (D)", "Film"},
      {"UK - BBC One HD", "BBC One"},
      {"|FR| |4K| Canal+ UHD HDR10+", "Canal+"},
      {"  |EN| News  ", "|EN| News"},  // pipe tags count only at the very start
      {"Movie (2010) {HEVC x265}", "Movie (2010)"},
      {"Film (Director's cut)", "Film (Director's cut)"},  // no tag word inside
      {"Show hd", "Show"},                                 // tags in any case
      {"HDTV Show", "HDTV Show"},                          // whole words only
      {"uk - Lower Prefix", "uk - Lower Prefix"},          // the dash prefix is upper case
      {"Movie 1999 4K+", "Movie (1999)"},
      {"Plain title", "Plain title"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cleanDisplayName(c.raw), c.cleaned) << c.raw;
}

TEST(CleanDisplayName, YearsAfterNextYearStayBare) {
  // Next year is the last one accepted as a bare year: with a clock in 2025, "Movie 2026 FHD"
  // becomes "Movie (2026)", while 2099 loses its tag but gets no parentheses.
  const int nextYear = DateTime::systemNow().year() + 1;
  const std::string plausible = "Movie " + std::to_string(nextYear) + " FHD";
  EXPECT_EQ(cleanDisplayName(plausible), "Movie (" + std::to_string(nextYear) + ")");
  EXPECT_EQ(cleanDisplayName("Movie 2099 FHD"), "Movie 2099");
}

TEST(CleanDisplayName, UnicodeSpacesCountAsWhiteSpace) {
  // The no-break space U+00A0 and the ideographic space U+3000 must both split words and be
  // trimmed, or HD would not be seen as a trailing word here.
  EXPECT_EQ(cleanDisplayName("|FR|\u00A0Arte\u00A0HD\u3000"), "Arte");
  EXPECT_EQ(cleanDisplayName("Été \u2013 Série HD"), "Été \u2013 Série");
}

TEST(DisplayNameQuality, QualityFormatAndLiveTags) {
  EXPECT_EQ(extractQuality("Movie FHD"), "1080p");
  EXPECT_EQ(extractQuality("Movie 480p"), "");
  EXPECT_EQ(extractQuality("HDTV"), "");
  EXPECT_EQ(extractQualityWithFormat("Movie 4K HDR10+", ""), "4K HDR10+");
  EXPECT_EQ(extractQualityWithFormat("Movie", "FILMS SD WEBRIP"), "SD");
  // A dynamic range alone is no quality: without a resolution or codec word to attach to, HDR
  // gives an empty result.
  EXPECT_EQ(extractQualityWithFormat("Movie HDR", ""), "");
  EXPECT_EQ(extractQualityWithFormat("Movie", "4K MOVIES"), "4K");
  EXPECT_EQ(extractQualityWithFormat("Movie", "HEVC films"), "HEVC");
  EXPECT_EQ(extractQualityWithFormat("Movie UHD Dolby Vision", ""), "4K DV");
}

// The name outranks the group: "Movie SD" with "4K" stays SD, and "Movie HD" with "4K HDR" takes
// 720p from the name and only HDR from the group. Among formats DV beats HDR, and HDR10+ beats
// HDR10. Keep the row order, since the repeated "4K HDR" row must directly follow its twin to ask
// for the same group twice.
TEST(DisplayNameQuality, FormatsReadAcrossNameAndGroup) {
  // The name and the group title are read as one text joined by a space;
  // each row follows another group, or the same one again.
  const struct {
    const char* name;
    // A leading space here makes two spaces at the join, so "Dolby" with " Vision" no longer reads
    // as DV, while "Dolby" with "Vis" does.
    const char* group;
    const char* quality;
  } cases[] = {
      {"Movie FHD Dolby", "Vision", "1080p DV"},
      {"Movie FHD Dolby", "Visions", "1080p DV"},
      {"Movie FHD Dolby", "Vis", "1080p DV"},
      {"Movie FHD Dolby", " Vision", "1080p"},
      {"Movie FHD", "Dolby Vision", "1080p DV"},
      {"Movie FHD", "DV", "1080p DV"},
      {"Movie FHD", "DVD", "1080p"},
      {"Movie FHD DV", "", "1080p DV"},
      {"Movie FHD", "HDR10+ films", "1080p HDR10+"},
      {"Movie FHD hdr10", "HDR10+", "1080p HDR10+"},
      {"Movie FHD HDR", "HDR10", "1080p HDR10"},
      {"Movie FHD SDR", "", "1080p SDR"},
      {"Movie FHD", "sdr", "1080p SDR"},
      {"Movie FHD", "XHDR", "1080p HDR"},
      {"Movie FHD", "XSDR", "1080p"},
      {"Movie FHD HDR", "DV", "1080p DV"},
      {"Movie", "4K HDR", "4K HDR"},
      {"Movie", "4K HDR", "4K HDR"},
      {"Movie", "x265 HDR", "HEVC"},
      {"Movie", "SD film", "SD"},
      {"Movie", "SD", ""},
      {"Movie SD", "4K", "SD"},
      {"Movie HD", "4K HDR", "720p HDR"},
      {"Movie", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(extractQualityWithFormat(c.name, c.group), c.quality) << c.name << " / " << c.group;
  }
  // Live tags keep the playlist's own words, so UHD is not turned into 4K; only the case is
  // normalised, as "hdr" to "HDR".
  EXPECT_EQ(extractLiveQualityTag("|EN| Sky Sports 1 UHD HDR"), "UHD HDR");
  EXPECT_EQ(extractLiveQualityTag("Canal FHD+ hdr"), "FHD+ HDR");
  EXPECT_EQ(extractLiveQualityTag("Sky Sports News"), "");
}

TEST(DisplayNameYears, YearInParenthesesOrPlausibleBareYear) {
  EXPECT_EQ(extractYearFromName("Movie (1999)"), 1999);
  EXPECT_EQ(extractYearFromName("FR| Movie 2019 MULTI 1080p"), 2019);
  // A bare year at the very end, with no tag after it, is not taken as a year and may belong to
  // the title.
  EXPECT_EQ(extractYearFromName("Movie 2019"), std::nullopt);
  const int farYear = DateTime::systemNow().year() + 5;
  const std::string far = "Movie " + std::to_string(farYear) + " FHD";
  // From a clock year of 2095 on, the sum reaches 2100 and both checks are skipped.
  if (farYear < 2100) {
    EXPECT_EQ(extractYearFromName(far), std::nullopt);
    EXPECT_EQ(cleanDisplayName(far), "Movie " + std::to_string(farYear));
  }
}

// Agreement is checked through expected strings, not by running two implementations side by side.
// "HD" stays "HD" because removing the tag would leave an empty name.
TEST(CleanDisplayName, FastAndFullCleaningAgree) {
  // Names that take the direct path for trailing tags and names that need the
  // full rules give the documented results.
  const struct {
    const char* raw;
    const char* cleaned;
  } cases[] = {
      {"TF1 FHD", "TF1"},
      {"Movie 2019 MULTI 1080p", "Movie (2019)"},
      {"Canal+ HDR10+", "Canal+"},
      {"Film x.265 VOSTFR", "Film"},
      {"HD", "HD"},
      {"News  \t HD  ", "News"},
      {"Первый канал HD", "Первый канал"},
      {"Show S01E02 FHD", "Show S01E02"},
      {"|FR| TF1 FHD", "TF1"},
      {"FR| Movie Title 2019 MULTI 1080p", "Movie Title (2019)"},
  };
  for (const auto& c : cases) EXPECT_EQ(cleanDisplayName(c.raw), c.cleaned) << c.raw;
}

}  // namespace
}  // namespace ombrix
