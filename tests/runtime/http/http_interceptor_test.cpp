/*
 * Checks how interceptors wrap a request: request hooks run in the order of registration, then
 * either the response hooks or the error hooks. A request hook can end the request early by
 * returning a response or throwing, and an error hook can replace a failure with a response.
 * LoggingStage records the hooks it passes through, so the tests compare the log with the expected
 * order. RetryOnce sends again through the same client, which runs the chain a second time inside
 * the first.
 */
#include <gtest/gtest.h>

#include "fixtures/test_http_server.h"
#include "runtime/http/http_client.h"
#include "runtime/http/http_test_helpers.h"
#include "support/test_support.h"

namespace ombrix::http {
namespace {

using test::Reply;
using test::TestHttpServer;
using testing::clientFor;
using testing::expectFailure;

// Writes every hook it sees into a shared log.
class LoggingStage : public HttpInterceptor {
 public:
  // The log is held by reference, so it must outlive the stage, which the client keeps through a
  // shared_ptr.
  LoggingStage(std::string name, std::vector<std::string>& log)
      : name_(std::move(name)), log_(log) {}
  QCoro::Task<std::optional<HttpResponse>> onRequest(HttpRequest& request) override {
    log_.push_back(name_ + ".request");
    request.headers.add("X-Stage", name_);
    // No value means carry on: the request goes to the next stage, and after the last one to the
    // network.
    co_return std::nullopt;
  }
  QCoro::Task<Flow> onResponse(const HttpRequest&, HttpResponse& response) override {
    log_.push_back(name_ + ".response " + std::to_string(response.status));
    co_return Flow::next;
  }
  QCoro::Task<std::optional<HttpResponse>> onError(const HttpRequest&,
                                                   HttpException& error) override {
    log_.push_back(name_ + ".error " + toString(error.kind()));
    // Returning no response leaves the failure in place for the next stage.
    co_return std::nullopt;
  }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

// Re-sends a failed GET once through the whole chain; a second failure
// passes the first one on.
class RetryOnce : public HttpInterceptor {
 public:
  explicit RetryOnce(HttpClient& client) : client_(client) {}
  QCoro::Task<std::optional<HttpResponse>> onError(const HttpRequest& request,
                                                   HttpException&) override {
    // The retry passes through this hook too, so the flag in extras is what stops an endless loop:
    // a second failure finds it set and is passed on. Other methods are left alone, as repeating
    // them could repeat their effect.
    if (request.method != "GET" || request.extraFlag("retried")) co_return std::nullopt;
    HttpRequest again = request;
    again.extras["retried"] = true;
    // The copy still carries the headers the stages added on the first pass. They will add theirs
    // again, so without this the values would pile up.
    again.headers.remove("X-Stage");
    try {
      // The co_await must stay inside the try block; handing the task out unawaited would let the
      // second failure escape the catch.
      co_return co_await client_.send(again);
    } catch (const HttpException&) {
      co_return std::nullopt;
    }
  }

 private:
  // A reference, not ownership: the client holds this interceptor, so an owning pointer back would
  // form a cycle.
  HttpClient& client_;
};

TEST(HttpInterceptors, RunInOrderAndRetryThroughTheChain) {
  TestHttpServer server;
  // The replies are handed out in order: 503 first, then the text for the retry.
  server.on("GET", "/flaky", std::vector<Reply>{Reply::withStatus(503), Reply::text("second")});
  HttpClient client(clientFor(server));
  std::vector<std::string> log;
  client.addInterceptor(std::make_shared<LoggingStage>("A", log));
  client.addInterceptor(std::make_shared<LoggingStage>("B", log));
  // Registered last, so A and B have logged the first error before the retry starts.
  client.addInterceptor(std::make_shared<RetryOnce>(client));

  const HttpResponse response = test::await(client.get("/flaky"));
  EXPECT_EQ(response.body, "second");
  // The first pass logs two requests and two errors, then the retry logs two requests and two
  // responses. The recovered response does not run through the outer response hooks again, so
  // "response 200" appears once per stage.
  EXPECT_EQ(log, (std::vector<std::string>{"A.request", "B.request", "A.error badResponse",
                                           "B.error badResponse", "A.request", "B.request",
                                           "A.response 200", "B.response 200"}));
  const auto seen = server.requests("/flaky");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].header("X-Stage"), "A");  // request hooks ran again on the retry
}

TEST(HttpInterceptors, SecondFailurePassesTheFirstOnAndPostsAreNotRetried) {
  TestHttpServer server;
  server.on("*", "/down", std::vector<Reply>{Reply::withStatus(503), Reply::withStatus(500)});
  HttpClient client(clientFor(server));
  client.addInterceptor(std::make_shared<RetryOnce>(client));

  // The GET meets 503 and its retry meets 500; the caller gets the first of the two.
  EXPECT_EQ(expectFailure(client, HttpRequest::get("/down")).status(), 503);
  EXPECT_EQ(server.requests("/down").size(), 2u);
  server.clearRequests();
  // This is the third request to the route. Clearing the records does not restart the replies, and
  // the last one, 500, keeps being served.
  EXPECT_EQ(expectFailure(client, HttpRequest::post("/down")).status(), 500);
  EXPECT_EQ(server.requests("/down").size(), 1u);
}

TEST(HttpInterceptors, RequestStageCanResolveOrReject) {
  TestHttpServer server;
  server.on("GET", "/x", Reply::text("network"));
  HttpClient client(clientFor(server));
  std::vector<std::string> log;

  // Sits in front of the logging stage, so what the log holds shows how far a request got past it.
  struct Gate : HttpInterceptor {
    QCoro::Task<std::optional<HttpResponse>> onRequest(HttpRequest& request) override {
      if (request.extraFlag("cached")) {
        HttpResponse cached;
        cached.status = 200;
        cached.body = "from cache";
        cached.extras["fromCache"] = true;
        co_return cached;
      }
      if (request.extraFlag("offline"))
        throw HttpException(HttpErrorKind::connectionError, "offline");
      co_return std::nullopt;
    }
  };
  client.addInterceptor(std::make_shared<Gate>());
  client.addInterceptor(std::make_shared<LoggingStage>("L", log));

  HttpRequest cached = HttpRequest::get("/x");
  cached.extras["cached"] = true;
  const HttpResponse hit = test::await(client.send(cached));
  EXPECT_EQ(hit.body, "from cache");
  EXPECT_TRUE(log.empty()) << "a resolved request skips every later stage";

  HttpRequest offline = HttpRequest::get("/x");
  offline.extras["offline"] = true;
  const HttpException error = expectFailure(client, offline);
  EXPECT_EQ(error.kind(), HttpErrorKind::connectionError);
  // A throw in a request hook still reaches the later stage's error hook, although that stage
  // never saw the request. The client also attaches the request to the exception, which Gate threw
  // without one.
  EXPECT_EQ(log, (std::vector<std::string>{"L.error connectionError"}));
  ASSERT_NE(error.request(), nullptr);
  EXPECT_TRUE(error.request()->extraFlag("offline"));
  EXPECT_EQ(server.requestCount(), 0u);
}

}  // namespace
}  // namespace ombrix::http
