/*
 * Follows catch-up addresses from playlist attributes to a playable URL. A template is first
 * derived from the mode, source and stream URL, then kept if it can identify a programme and be
 * filled, and finally filled with start, duration, current time and id. A failure at any of these
 * steps gives an empty result rather than a partial URL. Real playlists run the same steps
 * together through their parsed options. The fixture changes the time zone of the whole process,
 * so it restores the old one after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "models/m3u/m3u_playback.h"
#include "models/rules/catchup_template.h"
#include "support/playlist_reader.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using std::chrono::seconds;

// Dates in templates are local: run in a zone with an offset and DST.
class CatchupTemplate : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied before setenv runs, since the pointer from getenv may not outlive a change of the
    // variable.
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    setenv("TZ", "Europe/Paris", 1);
    // Makes the C library take up the new TZ value; changing the variable alone need not do that.
    tzset();
  }
  void TearDown() override {
    if (saved_.empty())
      unsetenv("TZ");
    else
      setenv("TZ", saved_.c_str(), 1);
    tzset();
  }
  std::string saved_;
};

// 2026-01-02T03:04:05Z
const DateTime kStart = DateTime::utc(2026, 1, 2, 3, 4, 5);

TEST_F(CatchupTemplate, FillsEveryPlaceholder) {
  // In seconds, kStart is 1767323045, so this is 1767323135, the value expected for {now} and
  // {lutc}.
  const DateTime now = kStart.add(seconds(90));
  struct Case {
    const char* tmpl;
    // Gives the end, 1767323045 + 60 = 1767323105, and {duration:60} divides it: 5400 / 60 = 90.
    // Zero or a negative length fails even for a template without placeholders.
    Duration duration;
    // Seconds taken off the start: 1767323045 - 3600 = 1767319445. Formatted dates shift as well,
    // so {start:H-M} prints 03-04 instead of 04-04.
    long long correction;
    // Percent-encoded inside a URL, but kept as it is when the placeholder is the whole template.
    // It must then be an http address itself, so file and javascript ids fail. A missing or empty
    // id fails where the template asks for one.
    std::optional<std::string> id;
    // The offset is this minus the start: 150 seconds later gives 150, and {offset:60} gives 2
    // with the rest cut off. A time 30 seconds before the start gives -30.
    DateTime now;
    // Empty for an unknown placeholder, a divisor that is zero, negative or no number, an unwanted
    // argument as in {Y:x}, another scheme or a missing host. One bad placeholder spoils the whole
    // URL, even next to a good one.
    std::optional<std::string> expected;
  } cases[] = {
      {"http://h/a?s={utc}&b={start}",
       seconds(60),
       0,
       {},
       now,
       "http://h/a?s=1767323045&b=1767323045"},
      {"http://h/a?s=${start}&e=${end}",
       seconds(60),
       0,
       {},
       now,
       "http://h/a?s=1767323045&e=1767323105"},
      {"http://h/a?s=%7Bstart%7D&t=%24%7butc%7D",
       seconds(60),
       0,
       {},
       now,
       "http://h/a?s=1767323045&t=1767323045"},
      {"http://h/a?s={start}", seconds(60), 3600, {}, now, "http://h/a?s=1767319445"},
      {"http://h/{utc:Y-m-d:H-M-S}/{utcend:YmdHMS}",
       seconds(3600),
       0,
       {},
       now,
       "http://h/2026-01-02:04-04-05/20260102050405"},
      {"http://h/{start:H-M}", seconds(60), 3600, {}, now, "http://h/03-04"},
      {"http://h/{Y}/{m}/{d}/{H}{M}{S}", seconds(60), 0, {}, now, "http://h/2026/01/02/040405"},
      {"http://h/a?n={lutc}&m={now}&t={timestamp:H-M}",
       seconds(60),
       0,
       {},
       now,
       "http://h/a?n=1767323135&m=1767323135&t=04-05"},
      {"http://h/{duration:60}/{duration}", seconds(5400), 0, {}, now, "http://h/90/5400"},
      {"http://h/?o={offset:1}",
       seconds(60),
       0,
       {},
       kStart.subtract(seconds(30)),
       "http://h/?o=-30"},
      {"http://h/?o={offset}&m={offset:60}",
       seconds(60),
       0,
       {},
       kStart.add(seconds(150)),
       "http://h/?o=150&m=2"},
      {"{catchup-id}", seconds(60), 0, "http://cdn.example/rec/1.ts?a=b", now,
       "http://cdn.example/rec/1.ts?a=b"},
      {"http://h/play?id={catchup-id:x}", seconds(60), 0, "a b/c&d", now,
       "http://h/play?id=a%20b%2Fc%26d"},
      {"http://h/{start}|User-Agent=x&Referer=y",
       seconds(60),
       0,
       {},
       now,
       "http://h/1767323045|User-Agent=x&Referer=y"},
      {"http://h/plain", seconds(1), 0, {}, now, "http://h/plain"},
      // Failures.
      {"http://h/plain", seconds(0), 0, {}, now, std::nullopt},
      {"http://h/{start}", seconds(-5), 0, {}, now, std::nullopt},
      {"http://h/{duration:0}", seconds(60), 0, {}, now, std::nullopt},
      {"http://h/{duration:x}", seconds(60), 0, {}, now, std::nullopt},
      {"http://h/{offset:-2}", seconds(60), 0, {}, now, std::nullopt},
      {"http://h/{start}/{bogus}", seconds(60), 0, {}, now, std::nullopt},
      {"http://h/{Y:x}", seconds(60), 0, {}, now, std::nullopt},
      {"http://h/{catchup-id}", seconds(60), 0, {}, now, std::nullopt},
      {"http://h/{catchup-id}", seconds(60), 0, "", now, std::nullopt},
      {"ftp://h/{start}", seconds(60), 0, {}, now, std::nullopt},
      {"http:///{start}", seconds(60), 0, {}, now, std::nullopt},
      {"{start}", seconds(60), 0, {}, now, std::nullopt},
      {"{catchup-id}", seconds(60), 0, "file:///etc/passwd", now, std::nullopt},
      {"{catchup-id}", seconds(60), 0, "javascript:alert(1)", now, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatM3uCatchupUrl(c.tmpl, kStart, c.duration, c.correction, c.id, c.now),
              c.expected)
        << c.tmpl;
  }
}

TEST_F(CatchupTemplate, FormatsDatesInLocalTime) {
  // Built from local time, so the same clock time must come out, without the hour that Paris is
  // ahead of UTC in January.
  const DateTime start = DateTime::local(2026, 1, 2, 3, 4);
  EXPECT_EQ(formatM3uCatchupUrl("http://h/{utc:Y-m-d:H-M}/", start, seconds(60), 0, {}, start),
            "http://h/2026-01-02:03-04/");
}

TEST_F(CatchupTemplate, FilledValuesCannotAddHeadersOrChangeTheUrlShape) {
  const auto id = std::string("x\r\nHost: evil|User-Agent=evil");
  const auto inside =
      formatM3uCatchupUrl("http://h/rec?id={catchup-id}", kStart, seconds(60), 0, id, kStart);
  ASSERT_TRUE(inside);
  // Line breaks, the pipe and the equals sign are encoded, so the id remains one query value and
  // cannot start a header section.
  EXPECT_EQ(*inside, "http://h/rec?id=x%0D%0AHost%3A%20evil%7CUser-Agent%3Devil");

  const auto whole = formatM3uCatchupUrl("{catchup-id}", kStart, seconds(60), 0,
                                         std::string("http://h/a\r\nX-Evil: 1"), kStart);
  // As a whole URL the id keeps its colons and slashes, but line breaks and spaces are still
  // encoded.
  EXPECT_EQ(whole, "http://h/a%0D%0AX-Evil:%201");
}

TEST_F(CatchupTemplate, DerivesTheTemplateOfEachMode) {
  struct Case {
    // The xc form needs user, password and a numeric stream id at the end of the path, so news.ts
    // fails; a missing extension becomes .ts. For flussonic the last path part chooses between a
    // relative playlist and an absolute .ts address, and for the path video the mode name settles
    // it.
    const char* mode;
    // A full address is used as it stands, rec?s={start} is resolved against the stream URL, and a
    // source starting with ? is appended to it. Default and append give nothing without a source,
    // while vod falls back to the bare id.
    const char* source;
    // With no mode named, a value of 2 acts like shift and 0 turns catch-up off.
    std::optional<std::string> timeshift;
    // With 0 days no template is derived, even for a valid mode and URL.
    int days;
    const char* url;
    // The shift query is joined with & when the URL already has a query, and with ? otherwise.
    std::optional<std::string> expected;
  } cases[] = {
      {"shift",
       "",
       {},
       7,
       "http://h/live/s.m3u8?token=1",
       "http://h/live/s.m3u8?token=1&utc={utc}&lutc={lutc}"},
      {"timeshift",
       "",
       {},
       7,
       "http://h/live/s.m3u8",
       "http://h/live/s.m3u8?utc={utc}&lutc={lutc}"},
      {"", "", "2", 7, "http://h/s", "http://h/s?utc={utc}&lutc={lutc}"},
      {"", "", "0", 7, "http://h/s", std::nullopt},
      {"xc",
       "",
       {},
       7,
       "http://h:8080/live/user/pass/42.m3u8?x=1",
       "http://h:8080/timeshift/user/pass/{duration:60}/{utc:Y-m-d:H-M}/42.m3u8?x=1"},
      {"xtream-codes",
       "",
       {},
       7,
       "http://h/user/pass/42",
       "http://h/timeshift/user/pass/{duration:60}/{utc:Y-m-d:H-M}/42.ts"},
      {"xc",
       "",
       {},
       7,
       "http://h/a/live/u/p/7.m3u",
       "http://h/a/timeshift/u/p/{duration:60}/{utc:Y-m-d:H-M}/7.m3u"},
      {"xc", "", {}, 7, "http://h/live/user/pass/news.ts", std::nullopt},
      {"xc", "", {}, 7, "http://h/user/42", std::nullopt},
      {"flussonic",
       "",
       {},
       7,
       "http://h/ch/index.m3u8?token=t",
       "http://h/ch/timeshift_rel-{offset:1}.m3u8?token=t"},
      {"flussonic-hls",
       "",
       {},
       7,
       "http://h/ch/mono.m3u8",
       "http://h/ch/mono-timeshift_rel-{offset:1}.m3u8"},
      {"flussonic", "", {}, 7, "http://h/ch/mpegts", "http://h/ch/timeshift_abs-{utc}.ts"},
      {"fs", "", {}, 7, "http://h/ch/video", "http://h/ch/timeshift_abs-{utc}.ts"},
      {"flussonic-ts", "", {}, 7, "http://h/ch/video", "http://h/ch/timeshift_abs-{utc}.ts"},
      {"flussonic", "", {}, 7, "http://h/ch/video", "http://h/ch/timeshift_rel-{offset:1}.m3u8"},
      {"default",
       "http://arch/{utc}/{duration}|Referer=x",
       {},
       7,
       "http://h/live/ch.m3u8",
       "http://arch/{utc}/{duration}|Referer=x"},
      {"default", "rec?s={start}", {}, 7, "http://h/live/ch.m3u8", "http://h/live/rec?s={start}"},
      {"", "?s=${start}", {}, 7, "http://h/live/ch.m3u8", "http://h/live/ch.m3u8?s=${start}"},
      {"vod", "", {}, 7, "http://h/v.mp4", "{catchup-id}"},
      {"default", "", {}, 7, "http://h/v.mp4", std::nullopt},
      {"append", "?utc={utc}", {}, 7, "http://h/a.m3u8", "http://h/a.m3u8?utc={utc}"},
      {"append", "", {}, 7, "http://h/a.m3u8", std::nullopt},
      {"shift", "", {}, 0, "http://h/a.m3u8", std::nullopt},
      {"shift", "", {}, 7, "rtp://239.3.1.129:8008", std::nullopt},
      {"teleport", "", {}, 7, "http://h/a.m3u8", std::nullopt},
  };
  for (const auto& c : cases) {
    M3uCatchupSpec spec{c.mode, c.source, c.timeshift, c.days, 0};
    EXPECT_EQ(deriveM3uCatchupTemplate(spec, c.url), c.expected) << c.mode << " " << c.url;
  }
}

TEST_F(CatchupTemplate, KeepsOnlyTemplatesThatNameAProgrammeAndFill) {
  struct Case {
    const char* tmpl;
    // True needs a start, a date or an id. Duration or current time alone would give the same
    // address for different programmes. The template must also fill, which rules out {bogus}, rtsp
    // and the foreign ${(b)...} form.
    bool usable;
  } cases[] = {
      {"http://h/{utc}", true},
      {"http://h/{Y}{m}{d}", true},
      {"{catchup-id}", true},
      {"http://h/r?id={catchup-id}", true},
      {"http://h/?d={duration}", false},
      {"http://h/?n={now}&l={lutc}&t={timestamp}", false},
      {"http://h/{utc}/{bogus}", false},
      {"rtsp://h/{utc}", false},
      {"http://h/?p=${(b)yyyyMMddHHmmss}", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isUsableM3uCatchupTemplate(c.tmpl, 0), c.usable) << c.tmpl;
}

TEST_F(CatchupTemplate, RtspCatchupOfARealPlaylistIsNotKept) {
  OMBRIX_REQUIRE_CORPUS();
  const auto playlist = test::readPlaylist("yuechan-live_IPTV.m3u");
  int withMode = 0;
  for (const auto& entry : playlist.entries) {
    if (entry.attributes.contains("catchup")) ++withMode;
    const auto options = test::optionsOf(playlist, entry);
    EXPECT_FALSE(options.catchup) << entry.title;
    EXPECT_EQ(options.days, 0);
    // A template that cannot be used is not the same as catch-up switched off by the playlist.
    EXPECT_FALSE(options.disabled);
  }
  // Shows that the checks above did meet entries asking for catch-up, and not just entries without
  // a mode.
  EXPECT_EQ(withMode, 81);
}

TEST_F(CatchupTemplate, PlaylistWideForeignPlaceholdersGiveNoTemplate) {
  OMBRIX_REQUIRE_CORPUS();
  const auto playlist = test::readPlaylist("kimentanm-aptv_iptv.m3u");
  ASSERT_EQ(playlist.attributes.at("catchup"), "append");
  // Stops on a short list, since the loop below would prove little or nothing with few entries.
  ASSERT_GT(playlist.entries.size(), 100u);
  for (const auto& entry : playlist.entries) {
    // Merges the playlist's attributes into the entry's, so the source written once in the header
    // must show up on each entry.
    const auto attributes = m3uCatchupAttributes(playlist.attributes, entry.attributes);
    EXPECT_EQ(attributes.at("catchup-source"),
              "?playseek=${(b)yyyyMMddHHmmss}-${(e)yyyyMMddHHmmss}");
    EXPECT_FALSE(test::optionsOf(playlist, entry).catchup) << entry.url;
  }
}

TEST_F(CatchupTemplate, AppendedArchiveQueriesOfARealPlaylistFill) {
  OMBRIX_REQUIRE_CORPUS();
  const auto playlist = test::readPlaylist("loganetx_2024-03_LoganetXAll.m3u");
  int offsetForm = 0;
  int rangeForm = 0;
  for (const auto& entry : playlist.entries) {
    const auto options = test::optionsOf(playlist, entry);
    // Entries without the attribute must stay without a template, so the mode of one entry may not
    // carry over to the next.
    if (!entry.attributes.contains("catchup")) {
      EXPECT_FALSE(options.catchup);
      continue;
    }
    // Must stop on failure, as the lines below dereference the template.
    ASSERT_TRUE(options.catchup) << entry.title;
    EXPECT_EQ(options.days, 7);
    // The source is appended unchanged; its placeholders are filled later by the format call.
    EXPECT_EQ(*options.catchup, entry.url + entry.attributes.at("catchup-source"));
    // An absent header becomes an empty string, so the check fails instead of reading a missing
    // value.
    EXPECT_TRUE(options.headers.get("User-Agent").value_or("").starts_with("WINK/1.40.1"))
        << entry.title;
    // The current time is 600 seconds after the start, inside a programme of 1800 seconds.
    const auto url = formatM3uCatchupUrl(*options.catchup, kStart, seconds(1800),
                                         options.correction, {}, kStart.add(seconds(600)));
    ASSERT_TRUE(url) << *options.catchup;
    if (options.catchup->ends_with("?offset=-${offset}&utcstart=${timestamp}")) {
      ++offsetForm;
      // The minus sign belongs to the template and the offset is 600. The timestamp is the current
      // time: 1767323045 + 600 = 1767323645.
      EXPECT_EQ(*url, entry.url + "?offset=-600&utcstart=1767323645");
    } else {
      ++rangeForm;
      // Start and end of the programme: 1767323045 + 1800 = 1767324845.
      EXPECT_EQ(*url, entry.url + "?utcstart=1767323045&utcend=1767324845");
    }
  }
  // The exact counts, 54 entries in all, show that both query forms were really met.
  EXPECT_EQ(offsetForm, 52);
  EXPECT_EQ(rangeForm, 2);
}

// Needs no time zone, because the id alone is filled in and time placeholders such as {utc} pass
// through untouched. Both uses of the id in one template are replaced and encoded, so "a b" gives
// a%20b twice. A missing or empty id matters just where the template asks for it, and a bare
// {catchup-id} with abc, which is no URL, gives nothing.
TEST(ReplayCatchupTemplate, FillsTheIdOrLeavesTheTemplate) {
  using Opt = std::optional<std::string>;
  struct Case {
    Opt templ;
    Opt id;
    Opt expected;
  };
  const std::vector<Case> cases = {
      {std::nullopt, Opt("x"), std::nullopt},
      {Opt("{catchup-id}"), Opt("abc"), std::nullopt},
      {Opt("http://h/{catchup-id}/a?b={catchup-id}"), Opt("a b"), Opt("http://h/a%20b/a?b=a%20b")},
      {Opt("http://h/{catchup-id}.ts"), Opt(""), std::nullopt},
      {Opt("http://h/{catchup-id}.ts"), std::nullopt, std::nullopt},
      {Opt("http://h/{utc}.ts"), std::nullopt, Opt("http://h/{utc}.ts")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(replayCatchupTemplate(c.templ, c.id), c.expected)
        << c.templ.value_or("(none)") << " / " << c.id.value_or("(none)");
  }
}

}  // namespace
}  // namespace ombrix
