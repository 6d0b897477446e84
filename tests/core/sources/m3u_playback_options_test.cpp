/*
 * Checks how catch-up and header options of a playlist stream are read from attributes, turned
 * into JSON and stored per source. fromPlaylist builds the options, toJson and fromJson define the
 * stored form, and M3uPlaybackStore keeps all streams of a source in one row of the app meta
 * table, here an in-memory one. The store has its own encode and decode, so the last test holds
 * them to the same form. A damaged row reads as empty, but a failing read is passed on as an
 * error.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "core/errors.h"
#include "core/player/m3u_playback_store.h"
#include "support/memory_app_meta.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using Entries = std::vector<StreamHeaders::Entry>;

TEST(M3uPlaybackOptions, ReadsDaysCorrectionAndModeFromPlaylistAttributes) {
  // Days are capped at 14 and default to 7; "x" is ignored in favour of timeshift, but "-3" gives
  // 0 days and no template. The correction is given in hours and kept in seconds, within one day
  // either way: 1.5 becomes 5400 and -30 becomes -86400. Text that is not a finite number counts
  // as 0. An unknown mode such as "teleport" gives no catch-up without setting disabled.
  struct Case {
    M3uAttributes attributes;
    int days;
    long long correction;
    bool hasTemplate;
    bool disabled;
  } cases[] = {
      {{{"catchup", "shift"}, {"catchup-days", "30"}}, 14, 0, true, false},
      {{{"catchup", "shift"}, {"catchup-days", "-3"}}, 0, 0, false, false},
      {{{"catchup", "shift"}, {"timeshift", "5"}}, 5, 0, true, false},
      {{{"catchup", "shift"}, {"catchup-days", "x"}, {"timeshift", "3"}}, 3, 0, true, false},
      {{{"catchup", "shift"}}, 7, 0, true, false},
      {{{"catchup", "shift"}, {"catchup-correction", "1.5"}}, 7, 5400, true, false},
      {{{"catchup", "shift"}, {"catchup-correction", "-30"}}, 7, -86400, true, false},
      {{{"catchup", "shift"}, {"catchup-correction", " +0.25 "}}, 7, 900, true, false},
      {{{"catchup", "shift"}, {"catchup-correction", "abc"}}, 7, 0, true, false},
      {{{"catchup", "shift"}, {"catchup-correction", "inf"}}, 7, 0, true, false},
      {{{"catchup", "shift"}, {"catchup-correction", "nan"}}, 7, 0, true, false},
      {{{"catchup", "None"}, {"catchup-correction", "2"}}, 0, 7200, false, true},
      {{{"catchup", " DISABLED "}}, 0, 0, false, true},
      {{{"catchup", "teleport"}, {"catchup-days", "3"}}, 0, 0, false, false},
      {{}, 0, 0, false, false},
  };
  for (const auto& c : cases) {
    const auto options = M3uPlaybackOptions::fromPlaylist(c.attributes, {}, "http://h/s.m3u8");
    // The attributes are printed with a failure; going through std::map puts them in key order.
    const std::string what =
        nlohmann::json(std::map(c.attributes.begin(), c.attributes.end())).dump();
    EXPECT_EQ(options.days, c.days) << what;
    EXPECT_EQ(options.correction, c.correction) << what;
    EXPECT_EQ(options.catchup.has_value(), c.hasTemplate) << what;
    EXPECT_EQ(options.disabled, c.disabled) << what;
    EXPECT_FALSE(options.xtreamId);
  }
}

TEST(M3uPlaybackOptions, KeepsHeadersWhenTheTemplateFails) {
  const auto options = M3uPlaybackOptions::fromPlaylist(
      {{"catchup", "shift"}}, StreamHeaders{{"Referer", "r"}}, "rtp://239.3.1.129:8008");
  // No template can be made for this rtp address, so the days fall to 0 instead of the default 7,
  // and only the headers survive.
  EXPECT_FALSE(options.catchup);
  EXPECT_EQ(options.days, 0);
  EXPECT_EQ(options.headers.entries(), (Entries{{"Referer", "r"}}));
}

TEST(M3uPlaybackOptions, WritesItsJsonInAFixedOrder) {
  // An absent catchup is written as null, while xtreamId, xtreamAccount and disabled are left out
  // until they are set. The text is compared byte for byte, so moving a key breaks the test.
  EXPECT_EQ(M3uPlaybackOptions{}.toJson().dump(),
            R"({"headers":{},"catchup":null,"correction":0,"days":0})");

  M3uPlaybackOptions full;
  full.headers = StreamHeaders{{"User-Agent", "a"}, {"Referer", "r"}};
  full.catchup = "http://h/s?utc={utc}";
  full.correction = -3600;
  full.days = 3;
  full.xtreamId = 42;
  full.xtreamAccount = "ab12";
  full.disabled = true;
  EXPECT_EQ(
      full.toJson().dump(),
      R"({"headers":{"User-Agent":"a","Referer":"r"},"catchup":"http://h/s?utc={utc}","correction":-3600,)"
      R"("days":3,"xtreamId":42,"xtreamAccount":"ab12","disabled":true})");
  EXPECT_EQ(M3uPlaybackOptions::fromJson(full.toJson()), full);
}

TEST(M3uPlaybackOptions, ReadsLenientNumbersButRejectsWrongKinds) {
  const auto lenient = M3uPlaybackOptions::fromJson(nlohmann::ordered_json::parse(
      R"({"correction":1.9,"days":2,"catchup":null,"headers":null,"disabled":"true","xtreamAccount":null})"));
  // Fractions are cut, not rounded: 1.9 becomes 1. The string "true" does not count as a boolean
  // and leaves disabled false without an error.
  EXPECT_EQ(lenient.correction, 1);
  EXPECT_EQ(lenient.days, 2);
  EXPECT_FALSE(lenient.disabled);
  EXPECT_FALSE(lenient.catchup);
  EXPECT_TRUE(lenient.headers.empty());

  // A value of the wrong kind throws instead of falling back to a default, and so does a root that
  // is not an object.
  const char* wrong[] = {
      R"({"correction":"5"})",  R"({"days":true})",
      R"({"headers":{"a":1}})", R"({"headers":["a"]})",
      R"({"catchup":5})",       R"({"xtreamId":"7"})",
      R"({"xtreamAccount":1})", R"([])",
  };
  for (const char* text : wrong) {
    EXPECT_THROW(M3uPlaybackOptions::fromJson(nlohmann::ordered_json::parse(text)), TypeError)
        << text;
  }
}

using test::MemoryAppMeta;

TEST(M3uPlaybackStore, SavesOneRowPerSourceAndReadsItBack) {
  MemoryAppMeta meta;
  M3uPlaybackStore store(meta);
  EXPECT_EQ(M3uPlaybackStore::cacheKey("src-1"), "cache:m3u_playback:src-1:v1");
  // A source that was never saved reads as an empty map, not as an error.
  EXPECT_TRUE(test::await(store.forSource("src-1")).empty());

  M3uPlaybackOptions live;
  live.headers = StreamHeaders{{"User-Agent", "ua"}};
  M3uPlaybackOptions bare;
  // A correction alone is enough for an entry to be kept.
  bare.correction = 60;
  M3uPlaybackOptions idle;
  idle.catchup = "http://h/{utc}";  // a template without days is not catch-up
  test::await(store.save("src-1", {{"live:7", live}, {"9", bare}, {"live:8", idle}}));

  // Of the three entries saved two are written, since live:8 has nothing usable. Keys come out
  // sorted, "9" before "live:7", whatever order they were passed in.
  EXPECT_EQ(meta.rows.at("cache:m3u_playback:src-1:v1"),
            R"({"9":{"headers":{},"catchup":null,"correction":60,"days":0},)"
            R"("live:7":{"headers":{"User-Agent":"ua"},"catchup":null,"correction":0,"days":0}})");
  const auto map = test::await(store.forSource("src-1"));
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at("live:7"), live);

  EXPECT_EQ(test::await(store.get("src-1", "7", std::string("live"))), live);
  // There is no "movie:9" entry, so the lookup falls back to the bare id "9".
  EXPECT_EQ(test::await(store.get("src-1", "9", std::string("movie"))), bare);
  // Without a type just the bare id is tried, and the "live:7" entry is not found.
  EXPECT_FALSE(test::await(store.get("src-1", "7", std::nullopt)));
  EXPECT_FALSE(test::await(store.get("src-2", "7", std::string("live"))));
}

TEST(M3uPlaybackStore, ABrokenRowReadsAsNoOptionsForTheWholeSource) {
  MemoryAppMeta meta;
  M3uPlaybackStore store(meta);
  // In the first two rows live:1 is well formed, yet it is lost along with its bad neighbour: a
  // row is read whole or not at all.
  const char* rows[] = {
      R"({"live:1":{"headers":{}},"live:2":{"correction":"3600"}})",
      R"({"live:1":{"headers":{}},"live:2":[]})",
      R"([{"headers":{}}])",
      "{not json",
      "",
  };
  for (const char* row : rows) {
    meta.rows[M3uPlaybackStore::cacheKey("s")] = row;
    EXPECT_TRUE(test::await(store.forSource("s")).empty()) << row;
  }
  M3uPlaybackOptions latin1;
  // The byte E9 on its own is not valid UTF-8 and JSON cannot carry it, so it is replaced by
  // U+FFFD on saving and the row stays readable.
  latin1.headers = StreamHeaders{{"User-Agent", "Caf\xE9"}};
  test::await(store.save("s", {{"live:1", latin1}}));
  EXPECT_EQ(test::await(store.forSource("s")).at("live:1").headers.get("User-Agent"), "Caf\uFFFD");

  // A storage failure must not look like a source without options, so it reaches the caller.
  meta.failReads = true;
  EXPECT_THROW(test::await(store.forSource("s")), std::runtime_error);
}

}  // namespace
}  // namespace ombrix

namespace ombrix {
namespace {

TEST(M3uPlaybackOptions, FingerprintsAnXtreamAccountWithoutKeepingItsPassword) {
  // The quote in the password shows that the parts are hashed as a JSON array, with escaping, and
  // not simply joined.
  const std::string fingerprint =
      m3uXtreamAccountFingerprint("http://panel.example:8080", "user", "p\"ass/1");
  // sha256 of ["http://panel.example:8080","user","p\"ass/1"]
  EXPECT_EQ(fingerprint, "f0edf0453ab15c18dc78314f19cfe7c08656e98901224b5d96c373584ac573aa");
  // A changed password alone must give another fingerprint.
  EXPECT_NE(m3uXtreamAccountFingerprint("http://panel.example:8080", "user", "other"), fingerprint);
}

}  // namespace
}  // namespace ombrix

namespace ombrix {
namespace {

// The source row codec reads and writes the per-stream JSON form without a
// tree per stream; it must agree with toJson / fromJson exactly.
TEST(M3uPlaybackStore, RowCodecAgreesWithTheOptionsJsonForm) {
  M3uPlaybackOptions full;
  // Covers a quote, a backslash, a tab, a control character, and UTF-8 sequences of two and four
  // bytes, which the hand-written codec has to escape or pass through just as the JSON library
  // does.
  full.headers = StreamHeaders{{"User-Agent", "a \"quoted\" \\ \t\x01 \xC3\xA9 \xF0\x9F\x93\xBA"},
                               {"Referer", "r"}};
  full.catchup = "http://h/s?utc={utc}&x=\x7F";
  full.correction = -86400;
  full.days = 14;
  // One above the smallest 64-bit value, to test the sign and the full number of digits.
  full.xtreamId = -9223372036854775807LL;
  full.xtreamAccount = "ab12";
  full.disabled = true;
  M3uPlaybackOptions small;
  small.xtreamId = 3;
  for (const auto& options : {full, small}) {
    // The stream key needs escaping as well, and the text must equal toJson exactly, not just
    // parse to the same value.
    EXPECT_EQ(M3uPlaybackStore::encode({{"live:\"1\"", options}}),
              R"({"live:\"1\"":)" + options.toJson().dump() + "}");
    EXPECT_EQ(M3uPlaybackStore::decode(M3uPlaybackStore::encode({{"k", options}})).at("k"),
              options);
  }

  // Covers changed key order, an unknown key, nulls, and numbers beyond the 64-bit or 32-bit
  // range, followed by values of the wrong kind.
  const char* members[] = {
      R"({})",
      R"({"headers":{"B":"1","A":"2"},"catchup":"c","correction":1.9,"days":-2,"unknown":[1]})",
      R"({"headers":null,"catchup":null,"correction":null,"xtreamId":1e30,"xtreamAccount":null,"disabled":1})",
      R"({"correction":18446744073709551615,"days":9999999999,"disabled":true})",
      R"({"correction":"5"})",
      R"({"days":false})",
      R"({"headers":{"a":1}})",
      R"({"headers":[]})",
      R"({"catchup":{}})",
      R"({"xtreamId":"7"})",
      R"({"xtreamAccount":2})",
  };
  for (const char* member : members) {
    const auto decoded = M3uPlaybackStore::decode(std::string(R"({"k":)") + member + "}");
    // The expected value comes from fromJson instead of being written out, so the two readers
    // cannot drift apart. It stays empty when fromJson throws TypeError; another exception, such
    // as a parse error in the table, fails the test.
    std::optional<M3uPlaybackOptions> expected;
    try {
      expected = M3uPlaybackOptions::fromJson(nlohmann::ordered_json::parse(member));
    } catch (const TypeError&) {
    }
    if (expected) {
      // Even {} must give an entry here: decoding does not drop options that carry nothing.
      ASSERT_EQ(decoded.size(), 1u) << member;
      EXPECT_EQ(decoded.at("k"), *expected) << member;
    } else {
      EXPECT_TRUE(decoded.empty()) << member;
    }
  }
}

}  // namespace
}  // namespace ombrix
