/*
 * Checks how playlist text becomes a stream URL plus HTTP headers, and how headers from several
 * sources are merged for one playback request. parseM3uStreamUrl cuts the options off a URL,
 * parseM3uHeaderOptions reads an options string, and applyM3uOptionLine adds what one playlist
 * line holds to a StreamHeaders that it changes in place. m3uPlaybackRequest joins the caller's,
 * the stored and the URL's own headers. The tests compare entries(), an ordered list, so the place
 * of a header counts as well as its value.
 */
#include <gtest/gtest.h>

#include "models/m3u/m3u_playback.h"
#include "support/playlist_reader.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using Entries = std::vector<StreamHeaders::Entry>;

// What follows the bar is decoded like a form: "A+B" gives "A B" and "r%2Fx" gives "r/x". A second
// bar belongs to the value, so "a=1|b=2" is one header. An empty URL before the bar does not stop
// the headers from being read.
TEST(StreamUrl, SplitsAtTheFirstBarOnly) {
  struct Case {
    const char* text;
    const char* url;
    Entries headers;
  } cases[] = {
      {"http://h/a.m3u8", "http://h/a.m3u8", {}},
      {"http://h/a.m3u8|", "http://h/a.m3u8", {}},
      {"http://h/a|user-agent=A+B&Referer=r%2Fx",
       "http://h/a",
       {{"User-Agent", "A B"}, {"Referer", "r/x"}}},
      {"http://h/a|a=1|b=2", "http://h/a", {{"a", "1|b=2"}}},
      {"|X-Only=1", "", {{"X-Only", "1"}}},
  };
  for (const auto& c : cases) {
    const M3uStreamUrl parsed = parseM3uStreamUrl(c.text);
    EXPECT_EQ(parsed.url, c.url) << c.text;
    EXPECT_EQ(parsed.headers.entries(), c.headers) << c.text;
  }
}

// Pairs are split at "&" and each pair at its first "=". Aliases share one slot: "cookies=c"
// followed later by "Cookie=d" leaves one Cookie with "d", still in first place. Names that are
// player options, such as seekable, give no header. A value with a broken escape (%zz, %4) or with
// bytes that do not decode to UTF-8 (%C3 alone) costs only its own pair. The two bytes of an
// accented letter are dropped when written raw but kept when percent-encoded.
TEST(StreamUrl, ReadsAliasesAndSkipsMalformedPairsOneByOne) {
  struct Case {
    const char* options;
    Entries headers;
  } cases[] = {
      {"!Referer=x", {{"Referer", "x"}}},
      {"%21referrer=x", {{"Referer", "x"}}},
      {"=x&noequals&&seekable=0&VerifyPeer=false&inputstream=a&Connection-Timeout=5", {}},
      {"cookies=c&http-origin=o&HTTP-REFERER=r&Cookie=d",
       {{"Cookie", "d"}, {"Origin", "o"}, {"Referer", "r"}}},
      {"User-Agent=a&http-user-agent=b", {{"User-Agent", "b"}}},
      {" X-Pad =%20v%20", {{"X-Pad", " v "}}},
      {"a=b=c", {{"a", "b=c"}}},
      {"bad name=1&X-Ok=2", {{"X-Ok", "2"}}},
      {"X-Broken=%zz&X-Raw=\xC3\xA9&X-Encoded=%C3%A9&X-Half=%C3&X-Tail=%4",
       {{"X-Encoded", "\xC3\xA9"}}},
      // HTTP names ignore case: a later spelling replaces the value in place.
      {"X-A=1&X-B=2&x-a=3", {{"X-A", "3"}, {"X-B", "2"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseM3uHeaderOptions(c.options).entries(), c.headers) << c.options;
  }
}

// The check has to see the decoded text, since %0D, %0A and %00 are ordinary characters until
// then. The whole pair goes, with no attempt to keep the part before the line break:
// "User-Agent=VLC%0D" leaves no User-Agent. Names are held to the same rule, and may not contain a
// colon either.
TEST(StreamUrl, NeverLetsAValueStartANewHeaderLine) {
  const char* hostile[] = {
      "User-Agent=VLC%0D%0AX-Injected:%20yes",
      "User-Agent=VLC%0AX-Injected:%20yes",
      "User-Agent=VLC%0D",
      "User-Agent=VLC\r\nX-Injected: yes",
      "User-Agent=VLC%00",
      "X-Injected%0D%0AHost=evil",
      "X-Colon:=1",
  };
  for (const char* options : hostile) {
    // The pair added at the end shows that the parser goes on after a rejected pair; without it, a
    // parser that gave up at once would pass too.
    const StreamHeaders headers = parseM3uHeaderOptions(std::string(options) + "&X-Kept=1");
    EXPECT_EQ(headers.entries(), (Entries{{"X-Kept", "1"}})) << options;
  }
}

TEST(StreamUrl, OptionLinesGiveHeadersInPlaylistOrderAndPipeHeadersWin) {
  StreamHeaders headers;
  // The result tells whether the line is an option line, not whether it gave a header:
  // network-caching and license_key below return true and add nothing. The trailing carriage
  // return, left by CRLF line ends, is trimmed from the value.
  EXPECT_TRUE(applyM3uOptionLine(headers, "#EXTVLCOPT:http-user-agent=Agent/1.0 (X11)\r"));
  EXPECT_TRUE(applyM3uOptionLine(headers, "#EXTVLCOPT: http-referrer =http://a/"));
  EXPECT_TRUE(applyM3uOptionLine(headers, "#EXTVLCOPT:network-caching=1000"));
  // A carriage return inside the value cannot be trimmed away, so the line is recognised but no
  // Cookie is stored.
  EXPECT_TRUE(applyM3uOptionLine(headers, "#EXTVLCOPT:http-cookie=a\rb"));
  // The value is itself a list of header pairs in the form used after a bar. Its Referer replaces
  // the one from the VLC line in second place, and Origin is decoded and appended.
  EXPECT_TRUE(applyM3uOptionLine(
      headers,
      "#KODIPROP:inputstream.adaptive.manifest_headers=Origin=http%3A%2F%2Fo&Referer=http://b/"));
  EXPECT_TRUE(applyM3uOptionLine(headers, "#KODIPROP:inputstream.adaptive.license_key=k"));
  EXPECT_FALSE(applyM3uOptionLine(headers, "#EXTGRP:News"));
  EXPECT_EQ(headers.entries(), (Entries{{"User-Agent", "Agent/1.0 (X11)"},
                                        {"Referer", "http://b/"},
                                        {"Origin", "http://o"}}));

  headers.setAll(parseM3uStreamUrl("http://h/s.m3u8|User-Agent=Pipe").headers);
  EXPECT_EQ(headers.get("user-agent"), "Pipe");
}

TEST(StreamUrl, ReadsVlcAndKodiOptionsOfARealPlaylist) {
  OMBRIX_REQUIRE_CORPUS();
  const auto playlist = test::readPlaylist("iptv-org_2025-12_streams-ma.m3u");
  // Must end the test, not just record a failure, because front() on an empty container is
  // undefined.
  ASSERT_FALSE(playlist.entries.empty());
  const auto& entry = playlist.entries.front();
  ASSERT_EQ(entry.optionLines.size(), 3u);
  const M3uPlaybackOptions options = test::optionsOf(playlist, entry);
  // The KODIPROP list is written with "&amp;": its "amp;User-Agent" pair is
  // not a header name and is dropped, its Referer replaces the VLC one in place.
  EXPECT_EQ(
      options.headers.entries(),
      (Entries{
          {"Referer", "http://www.radio2m.ma/"},
          {"User-Agent",
           "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:134.0) Gecko/20100101 Firefox/134.0"}}));
  EXPECT_FALSE(options.catchup);
  EXPECT_TRUE(options.carriesSomething());
}

TEST(StreamUrl, ReadsPipeHeadersOfARealPlaylist) {
  OMBRIX_REQUIRE_CORPUS();
  const auto playlist = test::readPlaylist("iptv-org_2024-01_streams-my.m3u");
  // Entries without headers skip the later checks, so the count is what proves that the loop met a
  // URL with options at all.
  int withHeaders = 0;
  for (const auto& entry : playlist.entries) {
    const M3uStreamUrl parsed = parseM3uStreamUrl(entry.url);
    EXPECT_EQ(parsed.url.find('|'), std::string::npos);
    if (parsed.headers.empty()) continue;
    ++withHeaders;
    EXPECT_EQ(parsed.url, "https://live-xtra-sg1.global.ssl.fastly.net/live-hls/tonton1.m3u8");
    EXPECT_EQ(parsed.headers.entries(),
              (Entries{{"Referer", "https://live-xtra-sg1.global.ssl.fastly.net/"}}));
  }
  EXPECT_EQ(withHeaders, 1);
}

TEST(StreamUrl, PlaybackRequestMergesGivenThenStoredThenPipeHeaders) {
  M3uPlaybackOptions stored;
  stored.headers = StreamHeaders{{"User-Agent", "b"}, {"Cookie", "k"}};
  const StreamHeaders given{{"User-Agent", "a"}, {"X-Given", "g"}};
  const std::string url = "http://h/live.m3u8|User-Agent=c";

  // Starts from the given headers, then lets the stored ones and last the URL's own overwrite
  // equal names. User-Agent goes from "a" to "b" to "c" but keeps its first place, and Cookie is
  // appended.
  const auto request = m3uPlaybackRequest(url, given, false, &stored);
  EXPECT_EQ(request.url, "http://h/live.m3u8");
  EXPECT_EQ(request.headers.entries(),
            (Entries{{"User-Agent", "c"}, {"X-Given", "g"}, {"Cookie", "k"}}));

  const auto withoutOptions = m3uPlaybackRequest("http://h/x", given);
  EXPECT_EQ(withoutOptions.headers, given);
  EXPECT_EQ(withoutOptions.url, "http://h/x");

  // With the third argument true the URL passes through whole, bar included, and the stored
  // options are not used.
  const auto addon = m3uPlaybackRequest(url, given, true, &stored);
  EXPECT_EQ(addon.url, url);
  EXPECT_EQ(addon.headers, given);
}

// These headers never pass through the options parser, so its checks cannot be what removes the
// bad ones. Both values of the flag are tried because each builds the headers differently, and the
// given ones need filtering in both.
TEST(StreamUrl, PlaybackRequestNeverSendsUnsafeHeaders) {
  M3uPlaybackOptions stored;
  stored.headers = StreamHeaders{{"X-Stored", "a\r\nX-Evil: 1"}, {"Bad Name", "v"}};
  const StreamHeaders given{{"X-Given", "line\nbreak"}, {"X-Fine", "ok"}};
  for (bool extension : {false, true}) {
    const auto request = m3uPlaybackRequest("http://h/a", given, extension, &stored);
    EXPECT_EQ(request.headers.entries(), (Entries{{"X-Fine", "ok"}})) << extension;
  }
}

TEST(StreamUrl, KeyIsTypeColonRef) {
  // The ref may hold colons itself, so only the first colon divides the key. An empty ref still
  // leaves the colon in place.
  EXPECT_EQ(m3uPlaybackKey("live", "abc:1"), "live:abc:1");
  EXPECT_EQ(m3uPlaybackKey("movie", ""), "movie:");
}

}  // namespace
}  // namespace ombrix
