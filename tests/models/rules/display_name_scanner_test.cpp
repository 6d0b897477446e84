/*
 * Compares cleanDisplayName and extractYearFromName with their pattern-based counterparts, which
 * act as the reference, so no expected results are written down. Hand-picked names, seeded random
 * names and names parsed from playlist files all pass through the same helper. A passing case
 * shows that the two implementations agree, not which result is right.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "base/text/utf8_lenient.h"
#include "models/m3u/m3u_parser.h"
#include "models/rules/display_name_rules.h"
#include "models/rules/display_name_scanner.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

// Uses EXPECT, so a year mismatch is still reported after a cleaning mismatch; callers with many
// names have to ask HasFailure themselves to stop.
void expectSameAsPatterns(const std::string& name) {
  EXPECT_EQ(cleanDisplayName(name), display_names::cleanDisplayNameByPatterns(name)) << name;
  EXPECT_EQ(extractYearFromName(name), display_names::extractYearByPatterns(name)) << name;
}

// Neighbouring names differ in one detail, such as prefix length, crossed or unclosed brackets, or
// a plus after the tag. As both sides are computed, a year like 2031, whose plausibility depends
// on the clock, needs no upkeep.
TEST(DisplayNameScanner, AgreesWithThePatternsOnTrickyNames) {
  for (const char* name : {"|FR| TF1 FHD",
                           "FR| Movie Title 2019 MULTI 1080p",
                           "Film [VOSTFR 720p] (D)",
                           "UK - BBC One HD",
                           "|FR||UK| X",
                           "|open",
                           "ABCDEFG| x",
                           "AB+| y",
                           "A_B| z",
                           "ABCDEFGHIJK - x",
                           "AB-CD - x",
                           "A- - x",
                           "ab - x",
                           "A -x",
                           "Movie (2010) {HEVC x265}",
                           "Film (Director's cut)",
                           "Film (x.265)",
                           "Film (H264)",
                           "Film [a (HD] x)",
                           "Film (a [HD]",
                           "Film (HD",
                           "Film  (HD)  (E)",
                           "X (Y)",
                           "(A)",
                           " (B)",
                           "Movie 1999 4K+",
                           "Movie 2019",
                           "Movie 2019 HDR10+",
                           "Movie 2019 hdr10+ x.264",
                           "Movie 2031 FHD",
                           "Movie 2099 FHD",
                           "Movie 1899 FHD",
                           "Show S01E02 FHD",
                           "NL: Nova Sports HEVC",
                           "PT - Code Squad S02 E06",
                           "RU - Россия 1 (1986) FHD",
                           "FR - Héros du Québec (1988) 4K",
                           "HD",
                           "  HD  ",
                           "a\tHD",
                           "Title+ HD+",
                           "Title HD++",
                           "Title -HD",
                           "Title (HD) 2019 HD",
                           "[HD] Title",
                           "T [4K]x",
                           "Movie (2019) (2020) HD",
                           "Name\xC2\xA0HD",
                           "Nom (VF) 2001 SD",
                           "A|B",
                           "2019 HD"}) {
    expectSameAsPatterns(name);
  }
}

TEST(DisplayNameScanner, AgreesWithThePatternsOnRandomNames) {
  // Fragments rather than whole names, so that brackets, tags and separators meet in combinations
  // nobody would type, such as "(" followed by "HD" and "]".
  const std::vector<std::string> pieces = {
      "|FR|",   "|",     "FR|",   "UK -", " - ", "-",     "(",    ")",      "[",     "]",
      "{",      "}",     "HD",    "fhd",  "4K",  "2019",  "1999", "2040",   "x.265", "H264",
      "VOSTFR", "+",     " ",     "  ",   "\t",  "Movie", "Été",  "S01E02", "(D)",   "Title",
      "ab",     "MULTI", "hdr10", "SDR",  ":",   "_",     "."};
  // The fixed seed makes a failure repeatable. The standard fixes the number sequence of mt19937
  // but not that of its distributions, so plain modulo gives the same names with every standard
  // library.
  std::mt19937 random(20240101);
  for (int n = 0; n < 20000; ++n) {
    std::string name;
    const int count = 1 + static_cast<int>(random() % 7);
    for (int k = 0; k < count; ++k) {
      // The first piece draws no number for a space, because the test on k comes first; swapping
      // the two conditions would shift all later draws. "FR|" and "HD" can thus give "FR|HD" or
      // "FR| HD".
      if (k > 0 && random() % 2) name += ' ';
      name += pieces[random() % pieces.size()];
    }
    expectSameAsPatterns(name);
    // Stops at the first differing name instead of reporting up to 20000 of them.
    if (HasFailure()) return;
  }
}

TEST(DisplayNameScanner, AgreesWithThePatternsOnRealPlaylists) {
  // Has to come before the loop, since directory_iterator throws when its folder does not exist.
  OMBRIX_REQUIRE_CORPUS();
  for (const auto& file : std::filesystem::directory_iterator(test::corpusPath("m3u"))) {
    // Binary mode keeps the bytes as stored; text mode would translate line endings on Windows.
    std::ifstream in(file.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const auto& entry : M3uParser::parse(decodeUtf8Lenient(bytes))) {
      expectSameAsPatterns(std::string(entry.rawName));
      // Leaves the whole test, so the remaining files are not read either.
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace ombrix
