/*
 * Feeds playlist texts to the parser and checks the entries that come out, from single attributes
 * up to whole files. An entry starts at its #EXTINF line, may gather option lines, and is
 * completed by the URL line after it, so the order of lines decides what is kept. The later tests
 * hold the different ways in to the same result: parsing a text, reading a file, and reading a
 * large text in one stretch or several. Entries refer to text held by their playlist, which is why
 * moving a playlist is tested as well.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <system_error>
#include <tuple>

#include "base/text/utf8_lenient.h"
#include "models/m3u/m3u_parser.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

// The text mixes a leading byte order mark, CRLF and LF line ends, and both quote styles; none of
// them may leak into a value. The comma in "A, B" is quoted, so the display name starts at Channel
// One.
TEST(M3uParserParse, ReadsEntriesWithTheirAttributes) {
  const auto entries = M3uParser::parse(
      "\xEF\xBB\xBF#EXTM3U x-tvg-url=\"http://g/guide.xml\"\r\n"
      "#EXTINF:-1 tvg-id=\"tf1.fr\" tvg-name=\"A, B\" tvg-logo=\"http://l/1.png\" "
      "group-title=\"France\",Channel One\r\n"
      "http://s/1.ts\r\n"
      "#EXTINF:-1 tvg-name=\"Named\" group-title='VOD Films'\n"
      "http://s/2.mp4\n");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].rawName, "Channel One");
  EXPECT_EQ(entries[0].name, "Channel One");
  EXPECT_EQ(entries[0].tvgId, "tf1.fr");
  EXPECT_EQ(entries[0].tvgLogo, "http://l/1.png");
  EXPECT_EQ(entries[0].groupTitle, "France");
  EXPECT_EQ(entries[0].type, CatalogueContentType::live);
  EXPECT_EQ(entries[0].url, "http://s/1.ts");
  EXPECT_EQ(entries[1].rawName, "Named");  // no comma outside quotes: tvg-name
  // The entry states no type; the group VOD Films decides it.
  EXPECT_EQ(entries[1].type, CatalogueContentType::movie);
}

TEST(M3uParserParse, DropsIncompleteEntries) {
  const auto entries = M3uParser::parse(
      "http://orphan/0.ts\n"
      "#EXTINF:-1 tvg-name=\"Set\",   \n"
      "http://s/empty-name.ts\n"
      "#EXTINF:-1,First\n"
      "#EXTINF:-1,Second\n"
      "http://s/2.ts\n"
      "http://s/extra.ts\n"
      "#EXTINF:-1,Dangling\n");
  // Of the lines above one pair survives. A URL without a preceding #EXTINF is skipped, a blank
  // name after the comma drops the entry even though tvg-name is set, Second replaces First, and
  // Dangling has no URL. The extra URL finds its entry already completed.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].rawName, "Second");
  EXPECT_EQ(entries[0].url, "http://s/2.ts");
}

TEST(M3uParserParse, OptionLinesAndPipeHeaders) {
  const auto entries = M3uParser::parse(
      "#EXTM3U\n"
      "#EXTINF:-1,A\n"
      "#EXTVLCOPT:http-user-agent=My Agent 1.0\n"
      "#EXTVLCOPT:HTTP-USER-AGENT=x\n"
      "#EXTVLCOPT:network-caching=1000\n"
      "http://s/a.ts\n"
      "#EXTINF:-1,B\n"
      "#EXTVLCOPT:http-user-agent=My Agent 1.0\n"
      "#KODIPROP:inputstream.adaptive.stream_headers=Referer=http%3A%2F%2Fr%2F\n"
      "http://s/b.ts|User-Agent=Other\n");
  ASSERT_EQ(entries.size(), 2u);
  const auto& a = entries[0].playbackOptions->headers;
  // network-caching is a player option, not a request header, so it adds nothing to the count.
  EXPECT_EQ(a.size(), 1u);
  // The later upper-case option line does not replace the value already read.
  EXPECT_EQ(a.get("User-Agent"), "My Agent 1.0");
  const auto& b = entries[1].playbackOptions->headers;
  // A header after the pipe in the URL wins over the same header from an option line.
  EXPECT_EQ(b.get("User-Agent"), "Other");
  // The value of the property line is percent-decoded.
  EXPECT_EQ(b.get("Referer"), "http://r/");
  // The pipe part is read for headers but stays in the stored URL.
  EXPECT_EQ(entries[1].url, "http://s/b.ts|User-Agent=Other");
}

TEST(M3uParserParse, CatchupAttributesOfTheHeaderApplyToEveryEntry) {
  const auto entries = M3uParser::parse(
      "#EXTM3U catchup=\"shift\" catchup-days=\"3\" x-tvg-url=\"http://g\"\n"
      "#EXTINF:-1,A\nhttp://s/a.m3u8\n"
      "#EXTINF:-1 catchup-days=\"5\",B\nhttp://s/b.m3u8\n"
      "#EXTINF:-1 catchup=\"none\",C\nhttp://s/c.m3u8\n");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_TRUE(entries[0].playbackOptions->catchup.has_value());
  EXPECT_EQ(entries[0].playbackOptions->days, 3);
  // An attribute on the entry overrides the header's value of 3, while the mode shift is still
  // taken from the header.
  EXPECT_EQ(entries[1].playbackOptions->days, 5);
  // The entry's own none switches off the catch-up that the header turned on.
  EXPECT_TRUE(entries[2].playbackOptions->disabled);
}

// The display name starts after the first comma outside every quoted run,
// whether the quote opens an attribute value or stands alone.
TEST(M3uParserParse, DisplayNameFollowsTheFirstCommaOutsideQuotes) {
  const struct {
    const char* extinf;
    const char* rawName;
  } cases[] = {
      {"#EXTINF:-1 tvg-name=\"A, B\" group-title='C, D',Shown", "Shown"},
      {"#EXTINF:-1 \"stray, run\" tvg-id=x,Shown", "Shown"},
      {"#EXTINF:-1 a=b\"c, d\" e,Shown", "Shown"},
      {"#EXTINF:-1 tvg-name=Fallback 'open, never closed", "Fallback"},
      {"#EXTINF:-1 tvg-name=\"Fallback\" tvg-id=\"open, never closed", "Fallback"},
      {"#EXTINF:-1 tvg-id=1,Na\"me, with 'quotes", "Na\"me, with 'quotes"},
      {"#EXTINF:-1 x = \"spaced, value\" ,  Shown  ", "Shown"},
  };
  // In the rows with an unclosed quote, the comma after it counts as quoted, so no display name is
  // found and tvg-name is used. Quotes after the separating comma are plain text, as in Na"me.
  for (const auto& c : cases) {
    const auto entries = M3uParser::parse(std::string(c.extinf) + "\nhttp://s/1.ts\n");
    ASSERT_EQ(entries.size(), 1u) << c.extinf;
    EXPECT_EQ(entries[0].rawName, c.rawName) << c.extinf;
  }
}

TEST(M3uParserAttributes, QuotedBareAndCaseSensitiveNames) {
  // Attributes are read across the whole line, even past the display-name comma, which is how tail
  // and the second tvg-id are found. For a repeated name the last value wins, and names differing
  // in letter case are separate keys.
  const auto a = M3uParser::_attributes(
      "#EXTINF:-1 tvg-id=\"x,y\" TVG-ID=upper tvg-logo = 'l' bare=1,Name tail=2 tvg-id=\"last\"");
  EXPECT_EQ(a.at("tvg-id"), "last");
  EXPECT_EQ(a.at("TVG-ID"), "upper");
  EXPECT_EQ(a.at("tvg-logo"), "l");
  // An unquoted value ends at the comma, so Name is not part of it.
  EXPECT_EQ(a.at("bare"), "1");
  EXPECT_EQ(a.at("tail"), "2");
  // Without a closing quote the value is read as an unquoted one: it keeps the quote and ends at
  // the space.
  EXPECT_EQ(M3uParser::_attributes("a=\"open b=2").at("a"), "\"open");
}

TEST(M3uParserTypes, DetectType) {
  const struct {
    const char* group;
    const char* name;
    const char* type;
  } cases[] = {
      {"Séries VF", "X", "series"},        {"SÉRIES", "X", "series"},
      {"Sports", "Show S01E02", "series"}, {"Sports", "S01E02", "live"},
      {"VOD Films", "X", "movie"},         {"News", "X", "live"},
      {"Kids TV Shows", "X", "series"},    {"", "Show s1 e3", "series"},
  };
  // The group alone can decide, with accented capitals folded as in SÉRIES. Otherwise a season and
  // episode mark makes a series, but it needs a title before it: a bare S01E02 under Sports stays
  // live.
  for (const auto& c : cases) {
    EXPECT_EQ(toName(M3uParser::detectType(c.group, c.name)), c.type) << c.group << " / " << c.name;
  }
}

TEST(M3uParserParseSeriesInfo, ReadsSeasonAndEpisode) {
  EXPECT_EQ(M3uParser::parseSeriesInfo("Show Name S1E10"), (SeriesInfo{"Show Name", 1, 10}));
  // Letter case, leading zeros and a space between the two marks are accepted, and text after the
  // episode is ignored.
  EXPECT_EQ(M3uParser::parseSeriesInfo("show s01 e002 extra"), (SeriesInfo{"show", 1, 2}));
  EXPECT_EQ(M3uParser::parseSeriesInfo("Show"), (SeriesInfo{"", 0, 0}));
  // A season has at most two digits, so S123 is no match and the result is the empty one.
  EXPECT_EQ(M3uParser::parseSeriesInfo("Show S123E1"), (SeriesInfo{"", 0, 0}));
  // An episode number too large to hold becomes 0, but title and season are kept.
  EXPECT_EQ(M3uParser::parseSeriesInfo("Show S01E99999999999999999999"),
            (SeriesInfo{"Show", 1, 0}));
}

TEST(Utf8Lenient, ReplacesMalformedBytesInsteadOfFailing) {
  // The lone byte E9 becomes one U+FFFD (EF BF BD), and the space after it is not swallowed.
  EXPECT_EQ(decodeUtf8Lenient("caf\xE9 ok"), "caf\xEF\xBF\xBD ok");
  EXPECT_EQ(decodeUtf8Lenient("caf\xC3\xA9"), "caf\xC3\xA9");
  // A sequence cut short gives one replacement for both of its bytes, not one each.
  EXPECT_EQ(decodeUtf8Lenient("\xE2\x82"), "\xEF\xBF\xBD");
  const auto entries =
      M3uParser::parse(decodeUtf8Lenient("#EXTM3U\n#EXTINF:-1,Cha\xEEne\nhttp://s/1\n"));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].rawName, "Cha\xEF\xBF\xBDne");
}

TEST(M3uPlaylist, ReadFileGivesTheEntriesOfTheDecodedText) {
  const test::TempDir dir;
  const std::string bytes =
      "\xEF\xBB\xBF#EXTM3U\n#EXTINF:-1 tvg-id=\"a\" group-title=\"Films\",Cha\xEEne (2019) FHD\n"
      "http://s/1\n#EXTINF:-1,B\xEF\xBB\xBF\nhttp://s/2";
  { std::ofstream(dir / "list.m3u", std::ios::binary) << bytes; }
  // The temporary stream above has been destroyed by now, which flushed and closed the file.
  const M3uPlaylist file = M3uPlaylist::readFile((dir / "list.m3u").string());
  // The raw bytes go in undecoded here; the comparison below shows that parsing them replaces the
  // malformed byte just as reading the file does.
  const M3uPlaylist text = M3uParser::parse(bytes);
  ASSERT_EQ(file.size(), 2u);
  ASSERT_EQ(text.size(), 2u);
  EXPECT_EQ(file[0].rawName, "Cha\xEF\xBF\xBDne (2019) FHD");
  EXPECT_EQ(file[0].name, "Cha\xEF\xBF\xBDne (2019)");
  // The FHD label is moved out of the name and stored as 1080p, while the year stays in the name.
  EXPECT_EQ(file[0].quality, "1080p");
  EXPECT_EQ(file[0].type, CatalogueContentType::movie);
  // A byte order mark inside the text is removed as well, not just the one at the start.
  EXPECT_EQ(file[1].rawName, "B");
  // The last line has no line end and must still complete its entry.
  EXPECT_EQ(file[1].url, "http://s/2");
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(file[i].rawName, text[i].rawName);
    EXPECT_EQ(file[i].name, text[i].name);
    EXPECT_EQ(file[i].url, text[i].url);
    EXPECT_EQ(file[i].tvgId, text[i].tvgId);
  }

  std::ofstream(dir / "empty.m3u").close();
  // An empty file is a valid playlist without entries, whereas a missing file is an error.
  EXPECT_TRUE(M3uPlaylist::readFile((dir / "empty.m3u").string()).empty());
  EXPECT_THROW(M3uPlaylist::readFile((dir / "missing.m3u").string()), std::system_error);
}

// A large text is read in stretches side by side: header lines (catch-up for
// the entries after them), byte order marks inside keywords, option lines,
// dropped and rewritten entries anywhere give what one pass gives.
TEST(M3uPlaylist, StretchesReadSideBySideGiveTheEntriesOfOnePass) {
  const std::string bom = "\xEF\xBB\xBF";
  std::string text = "#EXTM3U catchup=\"shift\" catchup-days=\"2\"\n";
  // Grows the text to 18 MiB. The divisors are different primes, so special lines fall at shifting
  // distances and in many combinations.
  for (int i = 0; text.size() < (size_t{18} << 20); ++i) {
    const std::string n = std::to_string(i);
    // Catch-up days vary between header lines: i = 97 writes 1 + 97 % 5 = 3. A stretch that starts
    // after such a line still needs its value.
    if (i % 97 == 0) {
      text += "#EXT" + bom + "M3U catchup=\"shift\" catchup-days=\"" + std::to_string(1 + i % 5) +
              "\"\n";
    } else if (i % 997 == 0) {
      text += "  " + bom + "#EXTM3U\n";
    } else if (i % 89 == 0) {
      text += "x #EXTM3U catchup-days=\"9\"\n";
    }
    if (i % 13 == 0) {
      text += "#EXT" + bom + "INF:-1 tvg-id=\"b" + n + "\",Marked " + n + " HD\n";
    } else if (i % 29 == 0) {
      text += bom + bom + "#EXTINF" + bom + ":-1,Marks " + n + "\n";
    } else if (i % 31 == 0) {
      text += "x #EXTM3U #EXTINF:-1,Not an entry\n";
    } else if (i % 17 == 0) {
      // The single comma is quoted, so the name must come from tvg-name, and the entry's own day
      // count competes with the header's.
      text += "#EXTINF:-1 tvg-name=\"Named, " + n + "\" catchup-days=\"1\"\n";
    } else {
      text += "#EXTINF:-1 tvg-id=\"t" + std::to_string(i % 900) + "\" group-title=\"VOD " +
              std::to_string(i % 11) + "\",Film " + n + " 2001 FHD\n";
    }
    // Written between #EXTINF and the URL, so a cut may separate the option from its entry.
    if (i % 7 == 0) text += "#EXTVLCOPT:http-user-agent=Agent " + n + "\n";
    // For i = 19 no URL is written, and the #EXTINF of i = 20 then takes the place of the
    // unfinished entry.
    if (i % 19 != 0) text += "http://s/" + n + ".ts" + (i % 23 == 0 ? "|Referer=r" : "") + "\n";
  }

  const M3uPlaylist one = M3uPlaylist::read(text, 1);
  const M3uPlaylist several = M3uPlaylist::read(text, 4);
  ASSERT_GT(one.size(), 100000u);
  // Must stop here on a mismatch, because the loop indexes both playlists by the size of one.
  ASSERT_EQ(several.size(), one.size());
  size_t withCatchup = 0;
  for (size_t i = 0; i < one.size(); ++i) {
    const M3uEntry& a = one[i];
    const M3uEntry& b = several[i];
    ASSERT_EQ(
        std::tie(a.name, a.rawName, a.url, a.tvgId, a.tvgLogo, a.groupTitle, a.type, a.quality),
        std::tie(b.name, b.rawName, b.url, b.tvgId, b.tvgLogo, b.groupTitle, b.type, b.quality))
        << "entry " << i;
    // Compares the options themselves, not where they are stored.
    ASSERT_EQ(*a.playbackOptions, *b.playbackOptions) << "entry " << i;
    withCatchup += a.playbackOptions->days > 0 ? 1 : 0;
  }
  // The two bounds make sure the text holds entries with and without catch-up; otherwise losing a
  // header line between stretches could go unnoticed.
  EXPECT_GT(withCatchup, 1000u);
  EXPECT_LT(withCatchup, one.size());
}

TEST(M3uPlaylist, EntriesStayValidWhenThePlaylistMoves) {
  // Short texts would live inside a moved string object; the buffer must not move.
  M3uPlaylist first = M3uParser::parse("#EXTINF:-1,A [HD]\nu\n");
  ASSERT_EQ(first.size(), 1u);
  M3uPlaylist second = std::move(first);
  M3uPlaylist third = M3uParser::parse("#EXTINF:-1,x\ny\n");
  // Assigns over a playlist that already has an entry: its x must be gone, and the text of A must
  // have survived two moves.
  third = std::move(second);
  ASSERT_EQ(third.size(), 1u);
  EXPECT_EQ(third[0].rawName, "A [HD]");
  EXPECT_EQ(third[0].name, "A");
  EXPECT_EQ(third[0].url, "u");
  EXPECT_TRUE(third[0].playbackOptions->headers.empty());
}

TEST(M3uCorpus, EveryPlaylistParses) {
  OMBRIX_REQUIRE_CORPUS();
  size_t files = 0;
  for (const auto& file : std::filesystem::directory_iterator(test::corpusPath("m3u"))) {
    std::ifstream in(file.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto entries = M3uParser::parse(decodeUtf8Lenient(bytes));
    EXPECT_FALSE(entries.empty()) << file.path();
    for (const auto& e : entries) {
      // Incomplete entries are dropped while parsing, so real lists must not show an empty name or
      // URL either.
      EXPECT_FALSE(e.rawName.empty());
      EXPECT_FALSE(e.url.empty());
    }
    ++files;
  }
  // Without a minimum, an empty directory would pass with nothing checked.
  EXPECT_GE(files, 10u);

  std::ifstream in(test::corpusPath("m3u/iptv-org_2020-04_channels-pt.m3u"), std::ios::binary);
  const std::string pt((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // This list is parsed from its raw bytes, without the decoding step used above.
  const auto entries = M3uParser::parse(pt);
  EXPECT_EQ(entries.size(), 27u);
  size_t withAgent = 0;
  // Counts entries that have the header at all, whatever its value.
  for (const auto& e : entries) withAgent += e.playbackOptions->headers.get("User-Agent") ? 1 : 0;
  EXPECT_EQ(withAgent, 8u);
}

}  // namespace
}  // namespace ombrix
