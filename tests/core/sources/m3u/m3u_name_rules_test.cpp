/*
 * Checks how raw playlist names become clean titles and how season and episode numbers are read
 * from them. The tests feed literal names to cleanDisplayName, parseSeriesInfo and
 * parseM3uSeriesEpisode and compare the whole result, so a changed rule shows up as a different
 * title or number. A name that does not fit yields an empty SeriesInfo from the second and nullopt
 * from the third.
 */
#include <gtest/gtest.h>

#include "core/sources/m3u/m3u_parser.h"
#include "core/sources/m3u/m3u_series_episode.h"
#include "core/time/date_time.h"

namespace ombrix {
namespace {

TEST(M3uParserCleanDisplayName, StripsTagsAndPrefixes) {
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
  for (const auto& c : cases) EXPECT_EQ(M3uParser::cleanDisplayName(c.raw), c.cleaned) << c.raw;
}

TEST(M3uParserCleanDisplayName, YearsAfterNextYearStayBare) {
  // The limit moves with the system clock, so the year is computed: a run in 2030 expects
  // "(2031)", while 2099 stays bare.
  const int nextYear = DateTime::systemNow().year() + 1;
  const std::string plausible = "Movie " + std::to_string(nextYear) + " FHD";
  EXPECT_EQ(M3uParser::cleanDisplayName(plausible), "Movie (" + std::to_string(nextYear) + ")");
  EXPECT_EQ(M3uParser::cleanDisplayName("Movie 2099 FHD"), "Movie 2099");
}

TEST(M3uParserCleanDisplayName, UnicodeSpacesCountAsWhiteSpace) {
  EXPECT_EQ(M3uParser::cleanDisplayName("|FR|\u00A0Arte\u00A0HD\u3000"), "Arte");
  EXPECT_EQ(M3uParser::cleanDisplayName("Été \u2013 Série HD"), "Été \u2013 Série");
}

TEST(M3uParserParseSeriesInfo, ReadsSeasonAndEpisode) {
  EXPECT_EQ(M3uParser::parseSeriesInfo("Show Name S1E10"), (SeriesInfo{"Show Name", 1, 10}));
  EXPECT_EQ(M3uParser::parseSeriesInfo("show s01 e002 extra"), (SeriesInfo{"show", 1, 2}));
  EXPECT_EQ(M3uParser::parseSeriesInfo("Show"), (SeriesInfo{"", 0, 0}));
  // Three season digits are no match at all, while an episode number too large to hold keeps the
  // name and season and reads as 0.
  EXPECT_EQ(M3uParser::parseSeriesInfo("Show S123E1"), (SeriesInfo{"", 0, 0}));
  EXPECT_EQ(M3uParser::parseSeriesInfo("Show S01E99999999999999999999"),
            (SeriesInfo{"Show", 1, 0}));
}

TEST(ParseM3uSeriesEpisode, NeedsASeriesNameAndAnEpisode) {
  // The episode comes before the season here, unlike in SeriesInfo, so S2E5 is {5, 2}.
  EXPECT_EQ(parseM3uSeriesEpisode("|FR| Show S2E5 FHD"), (M3uSeriesEpisode{5, 2, "Show"}));
  EXPECT_EQ(parseM3uSeriesEpisode("Show S00E00"), std::nullopt);
  EXPECT_EQ(parseM3uSeriesEpisode("S01E02"), std::nullopt);
  EXPECT_EQ(parseM3uSeriesEpisode("Movie 2019"), std::nullopt);
  // Season 0 alone does not rule a name out: S00E03 is kept, S00E00 is not.
  EXPECT_EQ(parseM3uSeriesEpisode("Show S00E03"), (M3uSeriesEpisode{3, 0, "Show"}));
}

}  // namespace
}  // namespace ombrix
