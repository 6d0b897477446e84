/*
 * Drives HttpClient against loopback servers and checks both ends of each exchange: the response
 * or failure the caller gets, and the requests the server recorded. The usual path is to register
 * replies with server.on, send through the client, and let test::await run the coroutine to its
 * result. Expected failures go through expectFailure, which hands the exception back as a value so
 * that its kind, status and text can be compared. Routes must be registered before the request
 * that needs them goes out. The later tests put many requests in flight at once and check which
 * thread a caller resumes on.
 */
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

TEST(HttpClient, SendsQueryHeadersAndReadsTheAnswer) {
  TestHttpServer server;
  // The comma inside the value is deliberate: reading the header back must give "a, b" whole, not
  // split it as a list. It is later looked up as "x-reply", so the lookup must also ignore case.
  server.on("GET", "/items", Reply::json({{"ok", true}}).header("X-Reply", "a, b"));
  HttpClientOptions options;
  options.baseUrl = server.baseUrl();
  // X-Over is set here and again on the request, whose value "new" must win; X-Default is set only
  // here and must still be sent.
  options.headers = {{"X-Default", "d"}, {"X-Over", "old"}};
  HttpClient client(options);

  // Each value exercises one encoding rule: the space becomes %20, & becomes %26 and = becomes
  // %3D, since a raw & or = would split the parameter. The é is two UTF-8 bytes, so it becomes
  // %C3%A9, and an empty value still sends "empty=".
  HttpRequest request =
      HttpRequest::get("/items", {{"q", "a b&c=d"}, {"name", "é/ü"}, {"empty", ""}});
  request.headers.add("X-List", "one, two,three");
  request.headers.add("X-Over", "new");
  const HttpResponse response = test::await(client.send(request));

  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.json(), nlohmann::json({{"ok", true}}));
  EXPECT_EQ(response.headers.value("x-reply"), "a, b");
  const auto seen = server.requests("/items");
  // An ASSERT rather than an EXPECT, because seen[0] below would read past the end if nothing had
  // arrived.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].query, "q=a%20b%26c%3Dd&name=%C3%A9%2F%C3%BC&empty=");
  EXPECT_EQ(seen[0].param("q"), "a b&c=d");
  EXPECT_EQ(seen[0].param("name"), "é/ü");
  EXPECT_EQ(seen[0].header("X-List"), "one, two,three");
  EXPECT_EQ(seen[0].header("X-Default"), "d");
  EXPECT_EQ(seen[0].header("X-Over"), "new");
}

TEST(HttpClient, SendsJsonFormAndRawBodies) {
  TestHttpServer server;
  // The echo folds method, content type and body into one string, so a single comparison per case
  // covers the three of them.
  server.on("*", "/echo", [](const test::RecordedRequest& r) {
    return Reply::text(r.method + "|" + r.header("Content-Type") + "|" + r.body);
  });
  HttpClient client(clientFor(server));
  struct Case {
    std::string method;
    HttpBody body;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"POST", nlohmann::json{{"a", 1}}, "POST|application/json|{\"a\":1}"},
      {"PUT", FormFields{{"user", "a b"}, {"pass", "x&y"}},
       "PUT|application/x-www-form-urlencoded|user=a%20b&pass=x%26y"},
      {"PATCH", RawBody{"raw\0bytes", "application/octet-stream"},
       "PATCH|application/octet-stream|raw"},
      {"DELETE", {}, "DELETE||"},
  };
  for (const auto& c : cases) {
    // post() only serves to attach the body; the method is then overwritten, so the body type
    // alone decides the Content-Type. An empty body sends no such header, which is why DELETE
    // echoes as "DELETE||".
    HttpRequest request = HttpRequest::post("/echo", c.body);
    request.method = c.method;
    EXPECT_EQ(test::await(client.send(request)).body, c.expected) << c.method;
  }
}

TEST(HttpClient, NonSuccessStatusIsBadResponseUnlessAccepted) {
  TestHttpServer server;
  server.on("GET", "/missing", Reply::json({{"error", "nope"}}, 404).header("X-Why", "gone"));
  HttpClient client(clientFor(server));

  // The query value and the path are distinctive words so that the checks on what() can prove that
  // neither ends up in the error text. The request itself stays reachable through error.request(),
  // with the relative URL as the caller gave it.
  HttpRequest request = HttpRequest::get("/missing", {{"password", "secret"}});
  const HttpException error = expectFailure(client, request);
  EXPECT_EQ(error.kind(), HttpErrorKind::badResponse);
  ASSERT_TRUE(error.response());
  EXPECT_EQ(error.status(), 404);
  EXPECT_EQ(error.response()->headers.value("X-Why"), "gone");
  EXPECT_EQ(error.response()->json()["error"], "nope");
  EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos);
  EXPECT_EQ(std::string(error.what()).find("missing"), std::string::npos);
  ASSERT_NE(error.request(), nullptr);
  EXPECT_EQ(error.request()->url, "/missing");

  // The same 404 becomes an ordinary response once the request's own check accepts it, so the
  // status alone does not make a failure.
  request.validateStatus = [](int) { return true; };
  EXPECT_EQ(test::await(client.send(request)).status, 404);
}

TEST(HttpClient, FollowsRedirectsUpToTheLimit) {
  TestHttpServer server;
  server.on("GET", "/old", Reply::redirect("/new", 301));
  server.on("GET", "/new", Reply::text("here"));
  // This route redirects to itself, so only the redirect limit can end the request.
  server.on("GET", "/loop", Reply::redirect("/loop"));
  HttpClient client(clientFor(server));

  const HttpResponse followed = test::await(client.get("/old"));
  EXPECT_EQ(followed.body, "here");
  EXPECT_EQ(followed.redirectCount, 1);
  EXPECT_EQ(followed.effectiveUrl, server.url("/new"));

  HttpRequest noFollow = HttpRequest::get("/old");
  // With following off, the 301 is the final answer. It then fails the status check like another
  // refused status, and its Location header stays readable on the error.
  noFollow.followRedirects = false;
  const HttpException stopped = expectFailure(client, noFollow);
  EXPECT_EQ(stopped.kind(), HttpErrorKind::badResponse);
  EXPECT_EQ(stopped.status(), 301);
  EXPECT_EQ(stopped.response()->headers.value("Location"), "/new");

  HttpRequest loop = HttpRequest::get("/loop");
  // Three redirects are followed after the first request, so the server sees 1 + 3 = 4 requests.
  // The fourth 302 is the one reported.
  loop.maxRedirects = 3;
  const HttpException tooMany = expectFailure(client, loop);
  EXPECT_EQ(tooMany.kind(), HttpErrorKind::badResponse);
  EXPECT_EQ(tooMany.status(), 302);
  EXPECT_EQ(server.requests("/loop").size(), 4u);
}

TEST(HttpClient, DecodesGzipBodies) {
  TestHttpServer server;
  // The long run of one letter shrinks to very little when compressed, so a small transfer has to
  // grow back to 100,003 bytes. The "end" tail shows that the decoder is flushed to its last byte.
  Reply reply = Reply::text(std::string(100'000, 'z') + "end");
  reply.gzip = true;
  // Chunking is undone before gzip, so this covers both layers together. The Content-Encoding
  // header still reads "gzip" afterwards although the body is already decoded.
  reply.chunked = true;
  server.on("GET", "/gz", reply);
  HttpClient client(clientFor(server));

  const HttpResponse response = test::await(client.get("/gz"));
  EXPECT_EQ(response.body, std::string(100'000, 'z') + "end");
  EXPECT_EQ(response.headers.value("Content-Encoding"), "gzip");
  EXPECT_NE(server.requests()[0].header("Accept-Encoding").find("gzip"), std::string::npos);
}

TEST(HttpClient, DroppedOrTruncatedBodyIsAConnectionError) {
  TestHttpServer server;
  // The two framings reveal a cut in different ways: with a length, fewer bytes arrive than
  // announced; with chunks, the closing chunk is missing. Either way the partial body must not
  // pass for a complete one.
  for (bool chunked : {false, true}) {
    Reply reply = Reply::bytes(test::BodySource::pattern(2'000'000));
    reply.dropAfter = 100'000;
    reply.chunked = chunked;
    server.on("GET", "/drop", reply);
    // A new client for each pass keeps a connection from the first framing out of the second.
    HttpClient client(clientFor(server));
    EXPECT_EQ(expectFailure(client, HttpRequest::get("/drop")).kind(),
              HttpErrorKind::connectionError)
        << "chunked " << chunked;
  }
}

TEST(HttpClient, RefusedConnectionIsAConnectionError) {
  int port = 0;
  {
    // The server lives only for this block. Its port was just in use and has no listener once the
    // block ends, so connecting is refused rather than left hanging.
    TestHttpServer gone;
    port = gone.port();
  }
  HttpClient client;
  const HttpException error =
      expectFailure(client, HttpRequest::get("http://127.0.0.1:" + std::to_string(port) + "/"));
  EXPECT_EQ(error.kind(), HttpErrorKind::connectionError);
}

TEST(HttpClient, RejectsHeadersThatWouldSplitTheRequest) {
  TestHttpServer server;
  HttpClient client(clientFor(server));
  HttpRequest request = HttpRequest::get("/");
  // Written out as it is, the line break would end X-Bad and start a second header named Injected.
  // The request must fail before anything is sent, hence the zero request count below.
  request.headers.add("X-Bad", "a\r\nInjected: yes");
  EXPECT_EQ(expectFailure(client, request).kind(), HttpErrorKind::unknown);
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST(HttpClient, ResolveOverrideSendsTheOriginalHostName) {
  TestHttpServer server;
  server.on("GET", "/api", Reply::text("panel"));
  HttpClient client;
  const std::string port = std::to_string(server.port());

  HttpRequest request = HttpRequest::get("http://panel.example:" + port + "/api");
  // The entry reads host:port:address. It replaces only the name lookup, so the URL and the Host
  // header keep panel.example.
  request.resolve = {"panel.example:" + port + ":127.0.0.1"};
  EXPECT_EQ(test::await(client.send(request)).body, "panel");

  HttpRequest moved = HttpRequest::get("http://other.example:81/api");
  // This form redirects the port as well: the URL says 81, while the connection goes to the
  // server's real port. The Host header must still say other.example:81.
  moved.connectTo = {"other.example:81:127.0.0.1:" + port};
  EXPECT_EQ(test::await(client.send(moved)).body, "panel");

  const auto seen = server.requests("/api");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].header("Host"), "panel.example:" + port);
  EXPECT_EQ(seen[1].header("Host"), "other.example:81");
}

TEST(HttpClient, ChoosesTheIpVersion) {
  // Held by pointer because the server is created inside the try block but used after it. A
  // machine without an IPv6 loopback makes the constructor throw, and the test is skipped instead
  // of failing.
  std::unique_ptr<TestHttpServer> v6;
  try {
    TestHttpServer::Options options;
    options.ipv6 = true;
    v6 = std::make_unique<TestHttpServer>(options);
  } catch (const std::exception&) {
    GTEST_SKIP() << "no IPv6 loopback here";
  }
  v6->on("GET", "/", Reply::text("six"));
  HttpClient client;
  const std::string port = std::to_string(v6->port());
  HttpRequest request = HttpRequest::get("http://localhost:" + port + "/");
  request.resolve = {"localhost:" + port + ":127.0.0.1,::1"};
  request.ipVersion = IpVersion::v6;
  EXPECT_EQ(test::await(client.send(request)).body, "six");
  request.ipVersion = IpVersion::v4;
  EXPECT_EQ(expectFailure(client, request).kind(), HttpErrorKind::connectionError);
}

}  // namespace
}  // namespace ombrix::http

namespace ombrix::http {
namespace {

// The client is taken by reference and must outlive the returned task.
QCoro::Task<size_t> fetchConcurrently(HttpClient& client, int count) {
  std::vector<QCoro::Task<HttpResponse>> tasks;
  // A QCoro task starts running when it is created, so the requests are under way before the first
  // one is awaited.
  for (int i = 0; i < count; ++i) tasks.push_back(client.get("/n", {{"i", std::to_string(i)}}));
  size_t total = 0;
  // Awaiting in creation order is fine even if the answers arrive in another order, since only the
  // sum of the body sizes counts.
  for (auto& t : tasks) {
    HttpResponse response = co_await std::move(t);
    total += response.body.size();
  }
  co_return total;
}

TEST(HttpClient, ManyRequestsInFlightAllComplete) {
  test::TestHttpServer server;
  server.on("GET", "/n",
            [](const test::RecordedRequest& r) { return test::Reply::text(r.param("i")); });
  HttpClientOptions options = testing::clientFor(server);
  // Sixteen requests share at most four connections, so some must wait for a connection and still
  // complete.
  options.maxConnectionsPerHost = 4;
  HttpClient client(options);
  for (int round = 0; round < 20; ++round) {
    // Each reply echoes its index: 0 to 9 give one byte each and 10 to 15 give two, so 10 + 12 =
    // 22. Twenty rounds of 16 make the 320 requests checked at the end.
    EXPECT_EQ(test::await(fetchConcurrently(client, 16)), 10u + 2 * 6u);
  }
  EXPECT_EQ(server.requestCount(), 320u);
}

}  // namespace
}  // namespace ombrix::http

namespace ombrix::http {
namespace {

TEST(HttpClient, ResumesOnTheThreadThatSent) {
  test::TestHttpServer server;
  server.json("/t", {{"ok", true}});
  HttpClient client(testing::clientFor(server));
  // A plain bool is enough: the worker writes it and this thread reads it only after join().
  bool sameThread = false;
  std::thread worker([&] {
    const auto id = std::this_thread::get_id();
    // The coroutine reaches its captures through the lambda object, so `run` must stay alive until
    // the coroutine ends; awaiting it in the same scope ensures that.
    auto run = [&]() -> QCoro::Task<void> {
      co_await client.get("/t");
      sameThread = std::this_thread::get_id() == id;
    };
    test::await(run());
  });
  worker.join();
  EXPECT_TRUE(sameThread);
  // And from this thread as well, with the same client.
  EXPECT_EQ(test::await(client.get("/t")).status, 200);
}

}  // namespace
}  // namespace ombrix::http
