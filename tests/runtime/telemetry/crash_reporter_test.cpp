/*
 * Runs the crash reporter against a local HTTP server and checks the envelopes it posts. The
 * fixture wires server, client, clock and reporter together. A test captures an exception, awaits
 * flush so that sending is done, then parses the received body or counts requests. Other cases
 * cover reading a DSN and turning printed lines into breadcrumbs.
 */
#include <gtest/gtest.h>

#include <QDebug>

#include "base/async/clock.h"
#include "fixtures/test_http_server.h"
#include "runtime/http/http_client.h"
#include "runtime/telemetry/crash_reporter.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

// The event of an envelope: the third line.
nlohmann::json eventOf(const std::string& envelope) {
  // Skips two lines and parses all that follows, so the envelope may hold just this one item. A
  // closing newline is plain whitespace to the JSON parser.
  const auto first = envelope.find('\n');
  const auto second = envelope.find('\n', first + 1);
  return nlohmann::json::parse(envelope.substr(second + 1));
}

struct CrashReporterFixture : ::testing::Test {
  // Members are destroyed in reverse order, so the reporter goes before the client and clock it
  // was given.
  FakeClock clock;
  test::TestHttpServer receiver;
  http::HttpClient client;
  std::unique_ptr<CrashReporter> reporter;

  void SetUp() override {
    receiver.on("POST", "/api/42/envelope/", test::Reply::json({{"id", "x"}}));
    CrashReporterOptions options;
    // The port comes from the running server, so the DSN is put together here. Its project id 42
    // has to match the path registered above.
    options.dsn =
        "http://" + std::string(kKey) + "@127.0.0.1:" + std::to_string(receiver.port()) + "/42";
    options.release = "3.10.5";
    options.beforeBreadcrumb = sanitizeConsoleBreadcrumb;
    options.beforeSend = crashNoiseFilter;
    reporter = std::make_unique<CrashReporter>(options, client, clock);
  }
  // Runs before the members are destroyed, so printed lines are detached from the reporter while
  // it still exists.
  void TearDown() override { captureConsoleLines(nullptr); }
};

TEST(CrashDsn, ReadsServiceAddresses) {
  const auto dsn = CrashDsn::parse("https://" + std::string(kKey) + "@o1.ingest.example.io/4507");
  ASSERT_TRUE(dsn);
  // The project id moves behind /api/ and the key stays out of the URL; it travels in a request
  // header instead.
  EXPECT_EQ(dsn->envelopeUrl(), "https://o1.ingest.example.io/api/4507/envelope/");
  // Rejected in turn: an empty text, a malformed key, a scheme other than http or https, and a
  // project id that is not a number.
  for (const char* bad : {"", "https://short@h/1", "ftp://0123456789abcdef0123456789abcdef@h/1",
                          "https://0123456789abcdef0123456789abcdef@h/x"})
    EXPECT_FALSE(CrashDsn::parse(bad)) << bad;
}

TEST_F(CrashReporterFixture, SendsTheExceptionWithScopeAndBreadcrumbs) {
  reporter->setUser("user-7");
  reporter->breadcrumb("database", "open failed", {{"phase", "migrate"}});
  reporter->captureException("SqliteException: disk I/O error", "main.cpp\nopen.cpp", "migration",
                             {{"phase", "migrate"}}, {{"db", {{"version", "12"}}}});
  test::await(reporter->flush());

  const auto requests = receiver.requests("/api/42/envelope/");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].header("X-Sentry-Auth").find(std::string("sentry_key=") + kKey),
            std::string::npos);
  const auto event = eventOf(requests[0].body);
  EXPECT_EQ(event["environment"], "production");
  EXPECT_EQ(event["release"], "3.10.5");
  EXPECT_EQ(event["exception"]["values"][0]["value"], "SqliteException: disk I/O error");
  // The trace text has two lines, and each becomes a frame.
  EXPECT_EQ(event["exception"]["values"][0]["stacktrace"]["frames"].size(), 2u);
  EXPECT_EQ(event["tags"]["phase"], "migrate");
  EXPECT_EQ(event["contexts"]["db"]["version"], "12");
  EXPECT_EQ(event["user"]["id"], "user-7");
  EXPECT_EQ(event["extra"]["note"], "migration");
  EXPECT_EQ(event["breadcrumbs"]["values"][0]["category"], "database");
  EXPECT_EQ(event["threads"]["values"][0]["crashed"], true);

  // Clearing the user must remove the field from the next event altogether; a null user would
  // still be found by contains.
  reporter->setUser(std::nullopt);
  reporter->captureException("again", "");
  test::await(reporter->flush());
  EXPECT_FALSE(eventOf(receiver.requests("/api/42/envelope/").back().body).contains("user"));
}

TEST_F(CrashReporterFixture, NoiseIsNeverSent) {
  // The crashNoiseFilter set as beforeSend drops this message. Awaiting flush gives a request the
  // chance to arrive before the count is checked.
  reporter->captureException("StateError: No profile selected", "");
  test::await(reporter->flush());
  EXPECT_EQ(receiver.requestCount(), 0u);
}

TEST_F(CrashReporterFixture, PrintedLinesBecomeScrubbedConsoleBreadcrumbs) {
  captureConsoleLines(reporter.get());
  qWarning().noquote() << "download failed for http://h.tv/movie/u/p/1.mkv 'x'";
  const auto crumbs = reporter->breadcrumbs();
  ASSERT_FALSE(crumbs.empty());
  EXPECT_EQ(crumbs.back().category, "console");
  // The whole address is replaced up to the next space, and the text around it is kept.
  EXPECT_EQ(crumbs.back().message, "download failed for [URL] 'x'");
}

}  // namespace
}  // namespace ombrix
