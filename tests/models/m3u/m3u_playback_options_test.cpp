/*
 * Checks the playback options of a playlist entry along their path: built from attributes, headers
 * and the stream URL, written as JSON and read back equal. Catch-up fields depend on one another,
 * so a mode that yields no template also brings the days down to 0, while the headers stay. The
 * last test pins the account fingerprint, a hash over host, user and password.
 */
#include <gtest/gtest.h>

#include <map>

#include "base/errors/errors.h"
#include "models/m3u/m3u_playback.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using Entries = std::vector<StreamHeaders::Entry>;

TEST(M3uPlaybackOptions, ReadsDaysCorrectionAndModeFromPlaylistAttributes) {
  struct Case {
    M3uAttributes attributes;
    // Taken from catchup-days, then timeshift, then a default of 7, and held between 0 and 14: 30
    // gives 14, and the unreadable x falls through to timeshift 3. With -3 the count is 0 and the
    // template goes too.
    int days;
    // Hours in the playlist, seconds here: 1.5 * 3600 = 5400. The value -30 stops at one day,
    // -86400, and abc, inf or nan count as 0.
    long long correction;
    bool hasTemplate;
    // Set by none or disabled, ignoring letter case and outer spaces. The unknown mode teleport
    // also yields no template but leaves this false.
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
    // The copy into a std::map sorts the keys, so the failure text does not depend on the order of
    // the attribute container.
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
  // An rtp address gives no template, so the default of 7 days must not survive on its own.
  EXPECT_FALSE(options.catchup);
  EXPECT_EQ(options.days, 0);
  EXPECT_EQ(options.headers.entries(), (Entries{{"Referer", "r"}}));
}

TEST(M3uPlaybackOptions, WritesItsJsonInAFixedOrder) {
  // At their defaults the id, account and disabled keys are left out, while an absent template is
  // written as null.
  EXPECT_EQ(M3uPlaybackOptions{}.toJson().dump(),
            R"({"headers":{},"catchup":null,"correction":0,"days":0})");

  M3uPlaybackOptions full;
  // User-Agent goes in first and must come out first; sorted keys would put Referer ahead.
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
  // The fraction is cut off, not rounded.
  EXPECT_EQ(lenient.correction, 1);
  EXPECT_EQ(lenient.days, 2);
  // The string "true" is not a boolean; it reads as false instead of throwing.
  EXPECT_FALSE(lenient.disabled);
  EXPECT_FALSE(lenient.catchup);
  EXPECT_TRUE(lenient.headers.empty());

  // A quoted number, or true for a count, is refused rather than converted.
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

TEST(M3uPlaybackOptions, FingerprintsAnXtreamAccountWithoutKeepingItsPassword) {
  const std::string fingerprint =
      m3uXtreamAccountFingerprint("http://panel.example:8080", "user", "p\"ass/1");
  // sha256 of ["http://panel.example:8080","user","p\"ass/1"]
  EXPECT_EQ(fingerprint, "f0edf0453ab15c18dc78314f19cfe7c08656e98901224b5d96c373584ac573aa");
  // Changing the password alone must change the fingerprint.
  EXPECT_NE(m3uXtreamAccountFingerprint("http://panel.example:8080", "user", "other"), fingerprint);
}

}  // namespace
}  // namespace ombrix
