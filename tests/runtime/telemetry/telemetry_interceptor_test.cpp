/*
 * Sends requests from an HttpClient to a local test server and checks what the
 * TelemetryInterceptor leaves behind. The fixture attaches the interceptor in SetUp; a test then
 * scripts a reply, waits for the call to end and reads the breadcrumbs through messages() and, in
 * two of the tests, the log entries. An answered request, a 404 and a cancelled request are
 * covered.
 */
#include <gtest/gtest.h>

#include "base/async/clock.h"
#include "fixtures/test_http_server.h"
#include "runtime/http/http_client.h"
#include "runtime/http/http_exception.h"
#include "runtime/logging/app_logger.h"
#include "runtime/telemetry/telemetry.h"
#include "runtime/telemetry/telemetry_interceptor.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

// Member order matters: logger is built on clock and client on the server's address, so both must
// be declared after what they use. Client is also destroyed first, while the objects handed to its
// interceptor still exist.
struct InterceptorFixture : ::testing::Test {
  FakeClock clock;
  AppLogger logger{clock};
  RecordingTelemetry telemetry;
  test::TestHttpServer server;
  http::HttpClient client{http::HttpClientOptions{server.baseUrl()}};

  void SetUp() override {
    client.addInterceptor(std::make_shared<TelemetryInterceptor>(clock, logger, &telemetry));
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& b : telemetry.breadcrumbs()) {
      EXPECT_EQ(b.category, "http");
      out.push_back(b.message);
    }
    return out;
  }
};

TEST_F(InterceptorFixture, AnsweredRequestLeavesTwoBreadcrumbsAndNoLogLine) {
  server.on("GET", "/x", test::Reply::text("ok"));
  // The query goes out with the request but must not reach the breadcrumb, which stops at the
  // path.
  test::await(client.get("/x", {{"password", "secret"}}));
  EXPECT_EQ(messages(), (std::vector<std::string>{"GET /x", "GET /x \u2192 200"}));
  EXPECT_EQ(logger.length(), 0u);  // debug lines are not kept
}

TEST_F(InterceptorFixture, FailedRequestLeavesItsStatusAndOneWarning) {
  server.on("GET", "/missing", test::Reply::withStatus(404));
  EXPECT_THROW(test::await(client.get("/missing")), http::HttpException);
  EXPECT_EQ(messages(), (std::vector<std::string>{"GET /missing", "GET /missing \u2192 404"}));
  const auto entries = logger.entries();
  // A wrong count has to end the test here, since entries[0] would otherwise read past the end.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, LogLevel::warning);
  EXPECT_EQ(entries[0].tag, "http");
  EXPECT_EQ(entries[0].message, "GET /missing \u2192 404");
  ASSERT_TRUE(entries[0].data);
  EXPECT_EQ((*entries[0].data)["type"], "badResponse");
  EXPECT_TRUE(entries[0].data->contains("ms"));
  EXPECT_TRUE(entries[0].data->contains("message"));
}

TEST_F(InterceptorFixture, CancelledRequestNamesTheKind) {
  server.on("GET", "/slow", test::Reply::hanging());
  CancelToken token;
  http::HttpRequest request = http::HttpRequest::get("/slow");
  request.cancelToken = token;
  auto sending = client.send(request);
  // The reply hangs, so this cancel, made after send() has returned, is what ends the request.
  token.cancel("left the page");
  EXPECT_THROW(test::await(std::move(sending)), http::HttpException);
  EXPECT_EQ(messages().back(), "GET /slow \u2192 cancelled");
  server.stop();
}

}  // namespace
}  // namespace ombrix
