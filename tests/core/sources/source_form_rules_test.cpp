/*
 * Checks how the form for adding a source turns typed text into a record, or into nothing when a
 * field is missing or invalid. Most cases start from one complete Xtream form, change a field or
 * two and look at whether a value comes back and which sync interval it carries. The onboarding
 * flag selects stricter address checks for the same input. The interval parser and the address
 * helpers are also tested on their own.
 */
#include "core/sources/source_form_rules.h"

#include <gtest/gtest.h>

namespace ombrix {
namespace {

// A complete form with auto sync off and no guide address. The space and the ampersand in the
// credentials are there to be escaped in the playlist address.
SourceFormInput xtreamInput() {
  SourceFormInput in;
  in.name = "My IPTV";
  in.host = "http://h:8080/";
  in.username = "a b";
  in.password = "x&y";
  return in;
}

TEST(SourceFormRules, XtreamRecordCarriesTheBuiltPlaylistUrl) {
  const auto value = sourceFormValue(xtreamInput(), false);
  ASSERT_TRUE(value);
  // The space becomes "+" and the ampersand "%26"; left as it is, the ampersand would cut the
  // password to "x" and start a new parameter. The host's trailing slash is not doubled in the
  // address, yet xtreamHost below keeps it as typed.
  EXPECT_EQ(value->url, "http://h:8080/get.php?username=a+b&password=x%26y&type=m3u_plus");
  EXPECT_EQ(value->xtreamHost, "http://h:8080/");
  EXPECT_EQ(value->epgUrl, std::nullopt);
  EXPECT_EQ(value->autoSyncEveryDays, std::nullopt);
}

TEST(SourceFormRules, IncompleteOrInvalidFormsGiveNothing) {
  struct Case {
    const char* what;
    std::function<void(SourceFormInput&)> change;
    bool onboarding;
    bool complete;
    // Left empty it means that no auto sync is expected, and it is compared only for cases that
    // give a value.
    std::optional<int64_t> days = std::nullopt;
  };
  // An address without a scheme passes the normal form and fails onboarding, both for the host and
  // for the m3u address, while an ftp guide fails in either mode. An unusable interval rejects the
  // form only when auto sync is on.
  const std::vector<Case> cases = {
      {"blank name", [](SourceFormInput& in) { in.name = "  "; }, false, false},
      {"no password", [](SourceFormInput& in) { in.password = ""; }, false, false},
      {"host without scheme", [](SourceFormInput& in) { in.host = "h:8080"; }, false, true},
      {"host without scheme, onboarding", [](SourceFormInput& in) { in.host = "h:8080"; }, true,
       false},
      {"ftp guide", [](SourceFormInput& in) { in.epgUrl = "ftp://g/x.xml"; }, false, false},
      {"ftp guide, onboarding", [](SourceFormInput& in) { in.epgUrl = "ftp://g/x.xml"; }, true,
       false},
      {"guide", [](SourceFormInput& in) { in.epgUrl = " https://g/x.xml "; }, false, true},
      {"interval 0", [](SourceFormInput& in) { in.autoSync = true, in.interval = "0"; }, false,
       false},
      {"interval 366", [](SourceFormInput& in) { in.autoSync = true, in.interval = "366"; }, false,
       false},
      {"interval 7x", [](SourceFormInput& in) { in.autoSync = true, in.interval = "7x"; }, false,
       false},
      {"empty interval", [](SourceFormInput& in) { in.autoSync = true, in.interval = ""; }, false,
       true, 7},
      {"interval 365", [](SourceFormInput& in) { in.autoSync = true, in.interval = "365"; }, false,
       true, 365},
      {"switch off ignores the text", [](SourceFormInput& in) { in.interval = "7x"; }, false, true},
      {"m3u without url", [](SourceFormInput& in) { in.xtream = false; }, false, false},
      {"m3u url without scheme",
       [](SourceFormInput& in) { in.xtream = false, in.m3uUrl = "host/list.m3u"; }, false, true},
      {"m3u url without scheme, onboarding",
       [](SourceFormInput& in) { in.xtream = false, in.m3uUrl = "host/list.m3u"; }, true, false},
  };
  for (const Case& c : cases) {
    // Each case changes a fresh copy, so no change carries over to the next one.
    SourceFormInput in = xtreamInput();
    c.change(in);
    const auto value = sourceFormValue(in, c.onboarding);
    EXPECT_EQ(value.has_value(), c.complete) << c.what;
    if (value) {
      EXPECT_EQ(value->autoSyncEveryDays, c.days) << c.what;
    }
  }
  SourceFormInput m3u;
  m3u.xtream = false;
  m3u.name = "x";
  m3u.m3uUrl = "http://p/list.m3u";
  // A host left over from the Xtream side must not reach the record of an m3u source.
  m3u.host = "http://ignored";
  const auto value = sourceFormValue(m3u, false);
  ASSERT_TRUE(value);
  EXPECT_EQ(value->xtreamHost, std::nullopt);
}

TEST(SourceFormRules, IntervalsAndAddresses) {
  using E = AutoSyncInterval::Error;
  // With the switch on, empty text means 7 days and 1 to 365 are accepted. "-3" is a whole number
  // and so out of range, not malformed. The twenty nines do not fit into 64 bits and must also be
  // reported as out of range, so overflow has to be told apart from text that is no number.
  const std::vector<std::tuple<const char*, std::optional<int64_t>, E>> intervals = {
      {"", 7, E::none},
      {" 12 ", 12, E::none},
      {"1", 1, E::none},
      {"0", {}, E::outOfRange},
      {"366", {}, E::outOfRange},
      {"-3", {}, E::outOfRange},
      {"7x", {}, E::notWholeNumber},
      {"1.5", {}, E::notWholeNumber},
      {"99999999999999999999", {}, E::outOfRange}};
  for (const auto& [text, days, error] : intervals) {
    const AutoSyncInterval parsed = parseAutoSyncEveryDays(true, text);
    EXPECT_EQ(parsed.days, days) << text;
    EXPECT_EQ(parsed.error, error) << text;
  }
  // With the switch off the text is not judged at all, so leftover nonsense cannot block the form.
  EXPECT_EQ(parseAutoSyncEveryDays(false, "7x").error, E::none);

  for (const char* good : {"http://a", "https://a.b:8080/x?y=1"}) EXPECT_TRUE(isValidEpgUrl(good));
  // A scheme alone is not enough: the last two have an empty host and are refused.
  for (const char* bad : {"", "a.b", "ftp://a.b", "http://", "http:///path"}) {
    EXPECT_FALSE(isValidEpgUrl(bad)) << bad;
  }
  EXPECT_EQ(toHttpScheme("https://h:1/x"), "http://h:1/x");
  EXPECT_EQ(toHttpScheme("HTTPS://h:1/x"), "HTTPS://h:1/x");
  EXPECT_EQ(toHttpScheme("http://h"), "http://h");
}

}  // namespace
}  // namespace ombrix
