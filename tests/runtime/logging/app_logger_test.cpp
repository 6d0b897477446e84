/*
 * Checks two things: how secrets are cut out of log text, and how the in-memory log stores,
 * announces and exports its entries. The redaction tests run tables of input and expected text
 * through two pure functions. The logger tests share a fixture whose logger reads a fixed clock,
 * so that exported times can be compared exactly. Announcements arrive through the Qt event loop,
 * so those tests must pump events before they look at the result.
 */
#include "runtime/logging/app_logger.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLoggingCategory>

#include "base/async/clock.h"
#include "runtime/logging/log_redaction.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using nlohmann::ordered_json;

// One row of a redaction table: the text going in and the exact text that must come out. Rows
// where both are equal show what has to stay untouched.
struct RedactionCase {
  const char* input;
  const char* expected;
};

// Parameter names match in any case and keep their spelling: UserName=bob becomes
// UserName=[REDACTED], ending at the & or space. In stream paths the two segments after live,
// movie, series or timeshift are replaced and the rest stays. JSON matches are rewritten without
// the spaces around the colon, and the Authorization key also comes out in lower case. An empty
// JSON value stays empty.
TEST(LogRedaction, HidesCredentialsAndLeavesTheRest) {
  const RedactionCase cases[] = {
      {"Authorization: Bearer abc.DEF-123_x rest", "Authorization: Bearer [REDACTED] rest"},
      {"bearer abc.DEF", "bearer abc.DEF"},
      {"GET /player_api.php?UserName=bob&PASSWORD=s3cr%21t&action=x",
       "GET /player_api.php?UserName=[REDACTED]&PASSWORD=[REDACTED]&action=x"},
      {"body: username=al password=pw", "body: username=[REDACTED] password=[REDACTED]"},
      {R"({"Authorization" : "Basic xyz"})", R"({"authorization":"[REDACTED]"})"},
      {R"({"authorization":""})", R"({"authorization":""})"},
      {R"({"ACCESS_TOKEN": "a1", "refresh_token":"r2"})",
       R"({"ACCESS_TOKEN":"[REDACTED]", "refresh_token":"[REDACTED]"})"},
      {R"({"password":"p"})", R"({"password":"p"})"},
      {R"({"xtreamPassword":"p1","xtream_password" :"p2"})",
       R"({"xtreamPassword":"[REDACTED]","xtream_password":"[REDACTED]"})"},
      {"open http://h:8080/live/bob/pw/123.ts failed",
       "open http://h:8080/live/[REDACTED]/[REDACTED]/123.ts failed"},
      {"http://h/movie/bob/pw/9.mkv http://h/series/bob/pw/10.mp4",
       "http://h/movie/[REDACTED]/[REDACTED]/9.mkv http://h/series/[REDACTED]/[REDACTED]/10.mp4"},
      {"http://h/timeshift/bob/pw/60/2024-01-01:10-00/5.ts",
       "http://h/timeshift/[REDACTED]/[REDACTED]/60/2024-01-01:10-00/5.ts"},
      {"http://h/get.php?username=bob&password=pw&type=m3u",
       "http://h/get.php?username=[REDACTED]&password=[REDACTED]&type=m3u"},
      {R"({"recordingAccessToken":"a","recordingRefreshToken": "r","streamUrl":"http://h/s"})",
       R"({"recordingAccessToken":"[REDACTED]","recordingRefreshToken":"[REDACTED]","streamUrl":"[REDACTED]"})"},
      {R"({"accountInfoUrl":"http://h/player_api.php?x=1"})", R"({"accountInfoUrl":"[REDACTED]"})"},
      {"nothing secret here: 200 OK in 35 ms", "nothing secret here: 200 OK in 35 ms"},
      {"unicode ünï password=çé end", "unicode ünï password=[REDACTED] end"},
  };
  // The input is printed on a mismatch because all rows share this one line. EXPECT lets the
  // remaining rows run after a failure.
  for (const auto& c : cases) EXPECT_EQ(redactLogText(c.input), c.expected) << c.input;
}

// Host, port and fragment survive, while user info and query values go. An empty value such as
// sig= stays empty, and a bare x without a name is replaced whole. In a path of exactly three
// segments ending in a number, like /bob/pw/123 or /user/pass/77.flv, the first two are hidden.
// /a/b/c.ts, /one/two/x123 and a path of four segments do not fit that pattern and stay.
TEST(LogRedaction, EngineLinesKeepTheirAddressesWithoutSecrets) {
  const RedactionCase cases[] = {
      {"Opening https://cdn.example/a/b.m3u8?token=abc&sig=&x",
       "Opening https://cdn.example/a/b.m3u8?token=[REDACTED]&sig=&[REDACTED]"},
      {"hls: Opening 'http://u:p@h:8000/s/1.ts?exp=9#t=5' for reading",
       "hls: Opening 'http://[REDACTED]@h:8000/s/1.ts?exp=[REDACTED]#t=5' for reading"},
      {"Playing: http://h/bob/pw/123", "Playing: http://h/[REDACTED]/[REDACTED]/123"},
      {"rtmp://[::1]:1935/user/pass/77.flv and http://h/a/b/c.ts",
       "rtmp://[::1]:1935/[REDACTED]/[REDACTED]/77.flv and http://h/a/b/c.ts"},
      {"http://h/one/two/x123 http://h/too/many/segs/1",
       "http://h/one/two/x123 http://h/too/many/segs/1"},
      {"no address: a://, 12:34://x", "no address: a://, 12:34://x"},
      {"plain line", "plain line"},
  };
  for (const auto& c : cases) EXPECT_EQ(redactStreamAddresses(c.input), c.expected) << c.input;
}

class AppLoggerTest : public ::testing::Test {
 protected:
  // Declared before the logger, which is built from it and destroyed first. The time is handed
  // over as local time, so the Z times expected in the export also prove the conversion back to
  // UTC in any time zone.
  FakeClock clock{DateTime::utc(2026, 3, 1, 10, 20, 30, 123).toLocal()};
  AppLogger logger{clock};
};

TEST_F(AppLoggerTest, RingKeepsTheLatest2000Entries) {
  // Silences Qt's info output for this one category, so the loop does not print thousands of
  // lines. The entries must be stored all the same. The rule is process-wide and stays set after
  // this test.
  QLoggingCategory::setFilterRules(QStringLiteral("ombrix.ring.info=false"));
  for (int i = 0; i <= 2000; ++i) logger.info("ring", "line " + std::to_string(i));
  EXPECT_EQ(logger.length(), 2000u);
  const auto entries = logger.entries();
  EXPECT_EQ(entries.front().message, "line 1");
  EXPECT_EQ(entries.back().message, "line 2000");
}

TEST_F(AppLoggerTest, DebugEntriesAreNeitherKeptNorAnnounced) {
  int announced = 0;
  QObject::connect(&logger, &AppLogger::logged, [&](const LogEntry&) { ++announced; });
  logger.debug("t", "hidden");
  // The native route has its own entry point, so the debug level has to be dropped there as well.
  logger.injectNativeLog(clock.now(), LogLevel::debug, "native", "hidden");
  logger.warning("t", "kept");
  ASSERT_TRUE(test::processEventsUntil([&] { return announced > 0; }));
  // The wait above stops at the first announcement. Another pass lets any further queued one
  // arrive, so that the count of 1 means something.
  QCoreApplication::processEvents();
  EXPECT_EQ(logger.length(), 1u);
  EXPECT_EQ(announced, 1);
}

TEST_F(AppLoggerTest, AnnouncesStoredEntriesLaterButNotClearing) {
  std::vector<std::string> seen;
  // Without a receiver object Qt calls the lambda directly when the signal is emitted. The delay
  // checked below therefore comes from the logger, not from a queued connection.
  QObject::connect(&logger, &AppLogger::logged,
                   [&](const LogEntry& e) { seen.push_back(e.message); });
  logger.error("http", "password=x");
  EXPECT_TRUE(seen.empty());  // delivered in a later turn of the event loop
  ASSERT_TRUE(test::processEventsUntil([&] { return !seen.empty(); }));
  EXPECT_EQ(seen, std::vector<std::string>{"password=[REDACTED]"});
  logger.clear();
  // Gives a wrongly sent announcement the chance to arrive before the size is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(seen.size(), 1u);
  // An emptied log exports as an empty array, not as null.
  EXPECT_EQ(logger.exportEntries(), ordered_json::array());
}

TEST_F(AppLoggerTest, InjectedNativeLinesAreRedactedAndKeepTheirTime) {
  // The last two arguments are 6 milliseconds and 7 microseconds. The date lies years before the
  // fixture's clock, yet the entry stays second: entries keep the order of arrival and are not
  // sorted by time.
  const auto ts = DateTime::utc(2020, 1, 2, 3, 4, 5, 6, 7);
  logger.info("app", "first");
  logger.injectNativeLog(ts, LogLevel::warning, "native",
                         "Opening http://h/live/bob/pw/1.ts?token=1&password=pw");
  const auto entries = logger.entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].ts, ts);
  EXPECT_EQ(entries[1].message,
            "Opening http://h/live/[REDACTED]/[REDACTED]/1.ts?token=1&password=[REDACTED]");
  EXPECT_FALSE(entries[1].data.has_value());
}

TEST_F(AppLoggerTest, ExportsTheExactJsonForm) {
  // Redaction must reach strings at any depth of the data, here one level down in "inner", while
  // the number and the boolean keep their types.
  logger.info("app", "Started",
              ordered_json{{"count", 3},
                           {"url", "x?password=pw"},
                           {"nested", {{"inner", "Bearer tok"}}},
                           {"ok", true}});
  // An empty object counts as no data, so the export leaves the "data" key out.
  logger.warning("http", "no data", ordered_json::object());
  // 10 ms and 11 µs print as .010011, whereas the clock's whole 123 ms prints as .123:
  // microseconds appear just when there are some.
  logger.injectNativeLog(DateTime::utc(2024, 5, 6, 7, 8, 9, 10, 11), LogLevel::error, "native",
                         "boom");
  // Compared as text, so key order matters too; ordered_json keeps the order of insertion.
  const std::string expected =
      R"([{"ts":"2026-03-01T10:20:30.123Z","level":"info","tag":"app","message":"Started",)"
      R"("data":{"count":3,"url":"x?password=[REDACTED]","nested":{"inner":"Bearer [REDACTED]"},"ok":true}},)"
      R"({"ts":"2026-03-01T10:20:30.123Z","level":"warning","tag":"http","message":"no data"},)"
      R"({"ts":"2024-05-06T07:08:09.010011Z","level":"error","tag":"native","message":"boom"}])";
  EXPECT_EQ(logger.exportEntries().dump(), expected);
}

TEST_F(AppLoggerTest, EntriesIsASnapshot) {
  logger.info("t", "a");
  // Taken between the two log calls, so the second line may show up in the logger but not in this
  // result.
  const auto snapshot = logger.entries();
  logger.info("t", "b");
  EXPECT_EQ(snapshot.size(), 1u);
  EXPECT_EQ(logger.length(), 2u);
}

}  // namespace
}  // namespace ombrix
