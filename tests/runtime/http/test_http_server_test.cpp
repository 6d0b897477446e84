// The loopback server other tests stand on: ranges, hangs and a clean stop.
#include <gtest/gtest.h>

#include <chrono>

#include "fixtures/test_http_server.h"
#include "runtime/http/http_client.h"
#include "runtime/http/http_test_helpers.h"
#include "support/test_support.h"

namespace ombrix::http {
namespace {

using namespace std::chrono_literals;
using test::Reply;
using test::TestHttpServer;
using testing::clientFor;
using testing::expectFailure;

TEST(TestHttpServer, AnswersRangesAndIfRange) {
  TestHttpServer server;
  Reply file = Reply::bytes(test::BodySource::pattern(100));
  file.ranges = true;
  file.header("ETag", "\"v1\"");
  server.on("GET", "/file", file);
  HttpClient client(clientFor(server));
  // Sends one ranged GET and returns the answer whatever its status; without the permissive check,
  // the 416 below would be thrown instead of returned. If-Range is sent only when a value is
  // given.
  auto ranged = [&](std::string range, std::string ifRange = "") {
    HttpRequest r = HttpRequest::get("/file");
    r.headers.add("Range", std::move(range));
    if (!ifRange.empty()) r.headers.add("If-Range", std::move(ifRange));
    r.validateStatus = [](int) { return true; };
    return test::await(client.send(r));
  };
  const std::string all = test::BodySource::pattern(100).all();

  // Both ends of a range count, so 10-19 is ten bytes starting at offset 10.
  HttpResponse part = ranged("bytes=10-19");
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.headers.value("Content-Range"), "bytes 10-19/100");
  EXPECT_EQ(part.body, all.substr(10, 10));
  // An open end runs to the last byte, here offsets 90 to 99. In the next line "-5" is a suffix,
  // not a start, and means the last five bytes, 95 to 99.
  EXPECT_EQ(ranged("bytes=90-").body, all.substr(90));
  EXPECT_EQ(ranged("bytes=-5").body, all.substr(95));
  EXPECT_EQ(ranged("bytes=10-19", "\"v1\"").status, 206);

  // The tag differs from the file's "v1", so the copy the client has is out of date. The range is
  // then ignored and the whole file is sent with 200; a part would not fit the old bytes.
  HttpResponse changed = ranged("bytes=10-19", "\"v0\"");
  EXPECT_EQ(changed.status, 200);
  EXPECT_EQ(changed.body, all);

  // The last offset is 99, so a start of 100 lies just past the end. The answer still gives the
  // total size.
  HttpResponse beyond = ranged("bytes=100-");
  EXPECT_EQ(beyond.status, 416);
  EXPECT_EQ(beyond.headers.value("Content-Range"), "bytes */100");
}

TEST(TestHttpServer, RecordsRequestsInOrderAndRoutesByPrefix) {
  TestHttpServer server;
  // The trailing * matches the rest of the path, and echoing r.path shows which request was
  // answered.
  server.on("*", "/api/*", [](const test::RecordedRequest& r) { return Reply::text(r.path); });
  HttpClient client(clientFor(server));
  EXPECT_EQ(test::await(client.get("/api/one")).body, "/api/one");
  EXPECT_EQ(test::await(client.post("/api/two", nlohmann::json{{"k", "v"}})).body, "/api/two");
  // No route matches, so the server answers 404 by itself, and the request is still recorded as
  // the third one.
  EXPECT_EQ(expectFailure(client, HttpRequest::get("/elsewhere")).status(), 404);

  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].index, 0u);
  EXPECT_EQ(seen[1].method, "POST");
  EXPECT_EQ(seen[1].body, "{\"k\":\"v\"}");
  EXPECT_EQ(seen[2].path, "/elsewhere");
}

TEST(TestHttpServer, StopIsPromptWhileAHandlerHangs) {
  auto server = std::make_unique<TestHttpServer>();
  server->on("GET", "/hang", Reply::hanging());
  server->on("GET", "/ok", Reply::text("ok"));
  HttpClient client(clientFor(*server));
  EXPECT_EQ(test::await(client.get("/ok")).body, "ok");  // leaves an idle keep-alive connection

  std::optional<HttpException> failure;
  auto run = [&]() -> QCoro::Task<void> {
    try {
      co_await client.get("/hang");
    } catch (const HttpException& e) {
      failure = e;
    }
  };
  auto task = run();
  // The count is 2 because /ok was the first request. Stopping before /hang arrives would not test
  // a handler that is stuck.
  ASSERT_TRUE(test::processEventsUntil([&] { return server->requestCount() == 2; }));
  const auto started = std::chrono::steady_clock::now();
  server->stop();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
  // The stop closes the connection under the waiting client, which must see that as a lost
  // connection, not wait on.
  ASSERT_TRUE(test::processEventsUntil([&] { return failure.has_value(); }));
  EXPECT_EQ(failure->kind(), HttpErrorKind::connectionError);
}

}  // namespace
}  // namespace ombrix::http
