/*
 * Runs the backend client against a local scripted HTTP server and checks headers, retries, time
 * limits, JSON decoding and what telemetry records. A test registers replies by method and path,
 * sends through the client, then counts or reads the requests the server received. Relative paths
 * are joined to /api, while absolute addresses can point outside it on the same server, which is
 * how a foreign host is imitated. Language codes, HTTP dates, base addresses and the timeout stage
 * are tested by direct calls.
 */
#include <gtest/gtest.h>

#include "core/api/api_config.h"
#include "core/api/api_health.h"
#include "core/api/backend_client.h"
#include "core/api/backend_interceptors.h"
#include "core/preferences/token_storage.h"
#include "fixtures/test_http_server.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "runtime/telemetry/telemetry.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using http::HttpErrorKind;
using http::HttpException;
using test::await;
using test::Reply;
using test::TestHttpServer;

class BackendClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ApiHealthTracker::resetForTesting();
    TokenStorage::resetForTesting();
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
  }
  void TearDown() override {
    ApiHealthTracker::resetForTesting();
    TokenStorage::resetForTesting();
  }

  // The client is built on the first call and kept, so a locale passed to a later call has no
  // effect.
  BackendClient& client(const std::string& locale = "pt_BR") {
    if (!client_) {
      BackendClientOptions options;
      options.baseUrl = server.url("/api");
      options.telemetry = &telemetry;
      options.localeName = [locale] { return locale; };
      client_ = std::make_unique<BackendClient>(std::move(options));
    }
    return *client_;
  }

  // Members are destroyed in reverse order, so the client goes before the telemetry it points to
  // and the server it talks to.
  TestHttpServer server;
  RecordingTelemetry telemetry;
  std::unique_ptr<BackendClient> client_;
};

TEST_F(BackendClientTest, SendsExactlyTheBackendDefaultHeaders) {
  server.json("/api/profiles", nlohmann::json::array());
  await(client().get("/profiles"));
  const auto r = server.requests("/api/profiles").at(0);
  EXPECT_EQ(r.header("Content-Type"), "application/json");
  EXPECT_EQ(r.header("X-Ombrix-Profile-Access"), "v1");
  EXPECT_EQ(r.header("X-Ombrix-Capabilities"), "source-sharing-v1");
  // Only the presence of gzip is checked, so other encodings may be offered beside it.
  EXPECT_NE(r.header("Accept-Encoding").find("gzip"), std::string::npos);
  EXPECT_EQ(r.header("X-App-Version"), "1.0.0+1");
  // The default locale pt_BR is sent as its bare language.
  EXPECT_EQ(r.header("Accept-Language"), "pt");
  EXPECT_EQ(r.header("Authorization"), "");  // nothing stored
}

TEST_F(BackendClientTest, IdempotentRequestIsRetriedOnceAfterANetworkFailure) {
  Reply slow = Reply::json({{"late", true}});
  slow.delay = std::chrono::milliseconds(1500);
  // The replies are used up in order, one per request: the first try gets the slow one and the
  // retry gets the good one.
  server.on("GET", "/api/flaky", std::vector<Reply>{slow, Reply::json({{"ok", true}})});
  http::HttpRequest request = http::HttpRequest::get("/flaky");
  request.timeouts.receive = http::Millis(200);
  const auto started = std::chrono::steady_clock::now();
  auto response = await(client().send(request));
  EXPECT_EQ(response.json()["ok"], true);
  EXPECT_EQ(server.requests("/api/flaky").size(), 2u);
  // The 400 ms are the 200 ms receive limit of the first try plus a 200 ms pause before the
  // second.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(400));
}

TEST_F(BackendClientTest, SecondFailureOfARetrySurfacesTheFirst) {
  Reply slow = Reply::json({{"late", true}});
  slow.delay = std::chrono::milliseconds(1500);
  Reply dropped = Reply::json({{"x", std::string(4096, 'x')}});
  // The second reply breaks off after 10 bytes of a much longer one, so the two tries fail in
  // different ways and the kind shows which failure was reported.
  dropped.dropAfter = 10;
  server.on("GET", "/api/flaky", std::vector<Reply>{slow, dropped});
  http::HttpRequest request = http::HttpRequest::get("/flaky");
  request.timeouts.receive = http::Millis(200);
  try {
    await(client().send(request));
    FAIL() << "expected a failure";
  } catch (const HttpException& e) {
    EXPECT_EQ(e.kind(), HttpErrorKind::receiveTimeout);
  }
  EXPECT_EQ(server.requests("/api/flaky").size(), 2u);
}

TEST_F(BackendClientTest, ARetryWaitingWhenTheClientEndsLeavesTheFirstFailure) {
  Reply slow = Reply::json({{"late", true}});
  slow.delay = std::chrono::milliseconds(1500);
  server.on("GET", "/api/flaky", std::vector<Reply>{slow, Reply::json({{"ok", true}})});
  FakeClock clock;
  BackendClientOptions options;
  options.baseUrl = server.url("/api");
  // On the fake clock the pause before the retry cannot end by itself, which holds the request at
  // the point the test needs.
  options.clock = &clock;
  client_ = std::make_unique<BackendClient>(std::move(options));
  http::HttpRequest request = http::HttpRequest::get("/flaky");
  request.timeouts.receive = http::Millis(200);
  auto sending = client_->send(request);
  // The first try timed out; the second waits on the clock.
  ASSERT_TRUE(test::processEventsUntil([&] { return clock.pendingTimers() > 0; }));
  // The client goes away while its request is still waiting. Moving the clock afterwards fires the
  // pending timer, which must neither send again nor leave the awaiting caller hanging.
  client_.reset();
  clock.advance(http::Millis(200));
  try {
    await(std::move(sending));
    FAIL() << "expected the first failure";
  } catch (const HttpException& e) {
    EXPECT_EQ(e.kind(), HttpErrorKind::receiveTimeout);
  }
  // One request means the second try was given up and not merely ignored.
  EXPECT_EQ(server.requests("/api/flaky").size(), 1u);
}

TEST_F(BackendClientTest, WritesAreNeverResentAfterANetworkFailure) {
  for (const std::string method : {"POST", "PUT", "PATCH", "DELETE"}) {
    Reply slow = Reply::withStatus(204);
    slow.delay = std::chrono::milliseconds(1500);
    server.on(method, "/api/write", slow);
    http::HttpRequest request;
    request.method = method;
    request.url = "/write";
    // The limit of 150 ms is far below the reply's 1500 ms delay, so the write fails without the
    // client knowing whether the server carried it out. Sending it again could apply it twice.
    request.timeouts.receive = http::Millis(150);
    EXPECT_THROW(await(client().send(request)), HttpException) << method;
  }
  // Four methods with one request each; a single resend would make it five.
  EXPECT_EQ(server.requests("/api/write").size(), 4u);
}

TEST_F(BackendClientTest, LongRunningStretchesOnlyDefaultLimits) {
  TimeoutInterceptor stage;
  http::HttpRequest left = http::HttpRequest::get("/sync");
  // This only marks the request, and the limits are filled in when it passes through the
  // interceptor.
  ApiTimeouts::longRunning(left);
  await(stage.onRequest(left));
  // Neither limit was set, so both become 600,000 ms, which is ten minutes.
  EXPECT_EQ(left.timeouts.receive, http::Millis(600'000));
  EXPECT_EQ(left.timeouts.send, http::Millis(600'000));

  http::HttpRequest chosen = http::HttpRequest::get("/sync");
  ApiTimeouts::longRunning(chosen);
  chosen.timeouts.receive = http::Millis(60'000);
  // A send limit of 30 seconds is taken for the default and stretched to ten minutes, while the 60
  // second receive limit counts as chosen and stays. A caller therefore cannot hold a long-running
  // request to exactly 30 seconds of sending.
  chosen.timeouts.send = http::Millis(30'000);
  await(stage.onRequest(chosen));
  EXPECT_EQ(chosen.timeouts.receive, http::Millis(60'000));
  EXPECT_EQ(chosen.timeouts.send, http::Millis(600'000));

  http::HttpRequest plain = http::HttpRequest::get("/sync");
  await(stage.onRequest(plain));
  // A request that was not marked passes through with its receive limit still unset.
  EXPECT_FALSE(plain.timeouts.receive.has_value());
}

TEST(AcceptLanguage, UsesTheCurrentLanguageSubtag) {
  EXPECT_EQ(AcceptLanguageInterceptor::languageCode("pt_BR"), "pt");
  EXPECT_EQ(AcceptLanguageInterceptor::languageCode("fr-CA"), "fr");
  // iw and in are the withdrawn codes for Hebrew and Indonesian, which some platforms still
  // report, so they are replaced by he and id.
  EXPECT_EQ(AcceptLanguageInterceptor::languageCode("iw_IL"), "he");
  EXPECT_EQ(AcceptLanguageInterceptor::languageCode("in"), "id");
  EXPECT_EQ(AcceptLanguageInterceptor::languageCode(""), "");
}

TEST_F(BackendClientTest, LargeJsonBodiesDecodeOffTheUiThread) {
  http::HttpResponse announced;
  // The limit is 128 * 1024 = 131072 bytes and includes that value, so one byte less is decoded in
  // place.
  announced.headers.set("content-length", "131072");
  EXPECT_TRUE(BackendClient::decodesInBackground(announced));
  announced.headers.set("content-length", "131071");
  EXPECT_FALSE(BackendClient::decodesInBackground(announced));
  // Without an announced length the size of the body itself decides.
  http::HttpResponse measured;
  measured.body = std::string(131072, ' ');
  EXPECT_TRUE(BackendClient::decodesInBackground(measured));

  nlohmann::json big = nlohmann::json::array();
  // Each item takes at least 22 bytes as text, so 20,000 of them come to well over 400,000 bytes.
  for (int i = 0; i < 20000; ++i) big.push_back({{"id", i}, {"name", "item"}});
  server.json("/api/big", big);
  auto response = await(client().get("/big"));
  // Makes sure the response really takes the background path before the decoded value is compared.
  ASSERT_TRUE(BackendClient::decodesInBackground(response));
  EXPECT_EQ(await(BackendClient::json(response)), big);
}

TEST_F(BackendClientTest, ServerDateIsTakenOnlyFromTheBackend) {
  std::vector<DateTime> seen;
  ServerDateInterceptor::setSink([&](DateTime t) { seen.push_back(t); });
  server.on("GET", "/api/now", Reply::json({}).header("Date", "Tue, 15 Nov 1994 08:12:31 GMT"));
  // Same server and same date, but outside /api, so it must not count as the backend's time.
  server.on("GET", "/elsewhere", Reply::json({}).header("Date", "Tue, 15 Nov 1994 08:12:31 GMT"));
  server.on("GET", "/api/bad", Reply::json({}).header("Date", "yesterday"));
  await(client().get("/now"));
  await(client().get(server.url("/elsewhere")));
  await(client().get("/bad"));
  // The sink is process-wide and refers to a local vector, so it has to be removed before the test
  // ends.
  ServerDateInterceptor::setSink(nullptr);
  // Three replies carried a Date header, but the foreign one and the unreadable one are both
  // passed over.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].toIso8601String(), "1994-11-15T08:12:31.000Z");
}

TEST(HttpDate, ReadsTheThreeFormsAndNothingElse) {
  const std::string expected = "1994-11-06T08:49:37.000Z";
  // One moment in the three forms HTTP allows. The second has a two-digit year, where 94 means
  // 1994, and the third pads the day with a space and names no zone.
  for (const char* text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                           "Sun Nov  6 08:49:37 1994"}) {
    const auto parsed = parseHttpDate(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(parsed->toIso8601String(), expected) << text;
  }
  // Each text breaks a different rule: empty, not a date, a zone other than GMT, an unknown month,
  // hour 25, and text after a complete date.
  for (const char* text :
       {"", "yesterday", "Sun, 06 Nov 1994 08:49:37 CET", "Sun, 06 Foo 1994 08:49:37 GMT",
        "Sun, 06 Nov 1994 25:49:37 GMT", "Sun, 06 Nov 1994 08:49:37 GMT trailing"}) {
    EXPECT_FALSE(parseHttpDate(text)) << text;
  }
}

TEST_F(BackendClientTest, BreadcrumbsAndLogsCarryNoCredentials) {
  // The name and password are in both the path and the query, and the 404 makes the request fail,
  // so the record of a failed request is covered.
  server.on("GET", "/live/alice/s3cret/1.ts", Reply::withStatus(404));
  http::HttpRequest request = http::HttpRequest::get(server.url("/live/alice/s3cret/1.ts"));
  request.query = {{"username", "alice"}, {"password", "s3cret"}};
  EXPECT_THROW(await(client().send(request)), HttpException);
  // With no breadcrumbs at all the loop below would pass without checking anything.
  ASSERT_FALSE(telemetry.breadcrumbs().empty());
  for (const auto& b : telemetry.breadcrumbs()) {
    EXPECT_EQ(b.message.find("s3cret"), std::string::npos) << b.message;
    EXPECT_EQ(b.message.find("alice"), std::string::npos) << b.message;
  }
}

TEST(ApiConfig, PlainHttpOnlyForLoopbackHosts) {
  EXPECT_EQ(ApiConfig::baseUrlFor("http", "127.0.0.1:8787"), "http://127.0.0.1:8787/api");
  EXPECT_EQ(ApiConfig::baseUrlFor("http", "localhost"), "http://localhost/api");
  // A host that is not loopback is moved to https even when http was asked for.
  EXPECT_EQ(ApiConfig::baseUrlFor("http", "api.example.com"), "https://api.example.com/api");
  EXPECT_EQ(ApiConfig::baseUrlFor("https", "api.example.com:8443"),
            "https://api.example.com:8443/api");
  // This name only begins like a loopback address, so the whole host has to match and not just its
  // start.
  EXPECT_EQ(ApiConfig::baseUrlFor("http", "127.0.0.1.evil.example"),
            "https://127.0.0.1.evil.example/api");
}

}  // namespace
}  // namespace ombrix
