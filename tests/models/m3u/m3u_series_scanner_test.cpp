/*
 * Holds two ways of reading season and episode from a name to the same answer: parseSeriesInfo,
 * and the pattern-based _seriesInfoByPattern that serves as the reference. No expected values are
 * written down, so a change to the accepted names has to be made in both. The names come from a
 * list of edge cases, a seeded random generator and real playlists, and they all pass through one
 * helper.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "base/text/utf8_lenient.h"
#include "models/m3u/m3u_parser.h"
#include "models/rules/display_name_rules.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

void expectSeriesAsPattern(const std::string& name) {
  // A mismatch is recorded without ending the calling test, so callers with long loops check
  // HasFailure themselves.
  EXPECT_EQ(M3uParser::parseSeriesInfo(name), M3uParser::_seriesInfoByPattern(name)) << name;
}

TEST(M3uSeriesScanner, AgreesWithThePatternOnTrickyNames) {
  // Covers whitespace kinds, digit counts, repeated marks, overflow and malformed UTF-8. C5 BF is
  // the long s (U+017F), which equals s under Unicode case folding; E2 80 83 and C2 A0 are
  // non-ASCII spaces. Some literals are split because a hex escape takes in any hex digits that
  // follow, such as the E of E02.
  for (const char* name : {"Show S01E02",
                           "Show s1e2",
                           "Show S01 E02 FHD",
                           "Show\tS1\tE2",
                           "Show   S01   E002",
                           "S01E02",
                           " S01E02",
                           "  Show S01E02  ",
                           "Show S123E4",
                           "Show S1234E5 S02E03",
                           "Show S1E",
                           "Show SE1",
                           "Show S01 x E02",
                           "ShowS01E02",
                           "A S1E2 B S3E4",
                           "Show S01e9999",
                           "Show S01E99999999999999999999",
                           "Show S01E02S03E04",
                           "Ssss S1E1",
                           "s S1E1",
                           "Série S02E03",
                           "Шоу S01E02",
                           "Show\xC2\xA0S01E02",
                           "Show S01\xE2\x80\x83"
                           "E02",
                           "\xC5\xBFhow \xC5\xBF"
                           "01E02",
                           "Show \xC5\xBF"
                           "01E02",
                           "A\rS01E02",
                           "Show S1\nE2",
                           "Show S01E02\xE2\x80\xA8",
                           "Show",
                           "",
                           "S",
                           "Show S01",
                           "Show S01E",
                           "Show\xE9 S01E02",
                           "Show\xC3 S01E02",
                           "x\xF0\x9F\x98\x80 S2E3"}) {
    expectSeriesAsPattern(name);
  }
}

TEST(M3uSeriesScanner, AgreesWithThePatternOnRandomNames) {
  // Pieces rather than random letters make near matches frequent: S, 01, E and 9 join to S01E9.
  const std::vector<std::string> pieces = {"S", "s",  "E",    "e", "01",       "1", "123", "0",
                                           " ", "\t", "Show", "é", "\xC2\xA0", "x", "-",   "9"};
  // The fixed seed and the plain remainder give the same names on each run; the output of
  // std::mt19937 is set by the standard.
  std::mt19937 random(20240101);
  for (int n = 0; n < 20000; ++n) {
    std::string name;
    const int count = 1 + static_cast<int>(random() % 8);
    for (int k = 0; k < count; ++k) name += pieces[random() % pieces.size()];
    expectSeriesAsPattern(name);
    // Stops at the first differing name instead of reporting thousands.
    if (HasFailure()) return;
  }
}

TEST(M3uSeriesScanner, AgreesWithThePatternOnRealPlaylists) {
  OMBRIX_REQUIRE_CORPUS();
  for (const auto& file : std::filesystem::directory_iterator(test::corpusPath("m3u"))) {
    std::ifstream in(file.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The loop keeps the playlist alive, but the decoded string passed to parse may already be
    // gone, so entries must rely on the playlist's own text.
    for (const auto& entry : M3uParser::parse(decodeUtf8Lenient(bytes))) {
      expectSeriesAsPattern(std::string(entry.name));
      // The raw name still carries the labels that were cleaned out of the other one.
      expectSeriesAsPattern(std::string(entry.rawName));
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace ombrix
