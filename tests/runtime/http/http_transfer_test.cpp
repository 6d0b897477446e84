// Time limits, cancellation and large bodies.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>
#include <atomic>
#include <chrono>
#include <fstream>

#include "fixtures/test_http_server.h"
#include "runtime/http/http_client.h"
#include "runtime/http/http_test_helpers.h"
#include "support/test_support.h"

namespace ombrix::http {
namespace {

using namespace std::chrono_literals;
using test::BodySource;
using test::Reply;
using test::TestHttpServer;
using testing::clientFor;
using testing::expectFailure;
using Steady = std::chrono::steady_clock;

// A listening socket whose accept queue is full: further connection attempts
// get no answer to their SYN, so connecting stalls without leaving loopback.
struct FullBacklog {
  int listener = -1;
  int port = 0;
  // Kept open until destruction; closing them earlier could free places in the queue.
  std::vector<int> fillers;
  FullBacklog() {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so the system picks a free one. getsockname then writes it back into
    // addr, which gives `port` and is also the address the fillers connect to.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    ::listen(listener, 0);
    socklen_t len = sizeof(addr);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    // A backlog of 0 can still let a connection in, so several attempts are made to be sure that
    // the queue is full. The sockets are non-blocking because connect() would otherwise hang here
    // on the first one left without an answer.
    for (int i = 0; i < 4; ++i) {
      int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
      fillers.push_back(s);
    }
  }
  ~FullBacklog() {
    for (int s : fillers) ::close(s);
    ::close(listener);
  }
};

// Reads the second number in statm, the resident size in pages; the first is read only to step
// over it. If the file cannot be opened, both stay 0 and so does the result.
long rssBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

TEST(HttpTransfer, ConnectTimeoutWhenNoConnectionIsAccepted) {
  FullBacklog backlog;
  HttpClient client;
  HttpRequest request = HttpRequest::get("http://127.0.0.1:" + std::to_string(backlog.port) + "/");
  request.timeouts.connect = 300ms;
  const auto started = Steady::now();
  const HttpException error = expectFailure(client, request);
  EXPECT_EQ(error.kind(), HttpErrorKind::connectionTimeout) << error.what();
  // The bound is ten times the limit, which leaves room for a slow machine and still shows that
  // the limit ended the wait.
  EXPECT_LT(Steady::now() - started, 3s);
}

TEST(HttpTransfer, SendTimeoutWhenTheServerStopsReadingTheBody) {
  TestHttpServer server;
  Reply stall = Reply::hanging();
  // The server takes the request but leaves its body unread, so the client's sending comes to a
  // halt.
  stall.readRequestBody = false;
  server.on("POST", "/upload", stall);
  HttpClient client(clientFor(server));
  // The 24 MiB body is meant to be far more than the socket buffers hold; a small one would fit in
  // them and count as sent. The long receive limit keeps that timer from firing first and hiding
  // the send timeout.
  HttpRequest request =
      HttpRequest::post("/upload", RawBody{std::string(24 << 20, 'u'), "application/octet-stream"});
  request.timeouts.send = 300ms;
  request.timeouts.receive = 60s;
  const HttpException error = expectFailure(client, request);
  EXPECT_EQ(error.kind(), HttpErrorKind::sendTimeout) << error.what();
}

TEST(HttpTransfer, ReceiveTimeoutIsTheLongestSilence) {
  TestHttpServer server;
  Reply late = Reply::text("late");
  // Silence before the answer begins. The /stalls route covers the other case, a long pause
  // between the chunks of a body that has started.
  late.delay = 10s;
  server.on("GET", "/late", late);
  Reply stalls = Reply::bytes(BodySource::pattern(1 << 20));
  stalls.chunked = true;
  stalls.chunkSize = 1000;
  stalls.chunkDelay = 10s;
  server.on("GET", "/stalls", stalls);
  // Six chunks of 1000 bytes with 100 ms between them take at least 500 ms, more than the 400 ms
  // limit used below, while no single pause comes near it.
  Reply trickle = Reply::bytes(BodySource::pattern(6000));
  trickle.chunked = true;
  trickle.chunkSize = 1000;
  trickle.chunkDelay = 100ms;
  server.on("GET", "/trickle", trickle);
  HttpClient client(clientFor(server));

  for (const char* path : {"/late", "/stalls"}) {
    HttpRequest request = HttpRequest::get(path);
    request.timeouts.receive = 300ms;
    const auto started = Steady::now();
    EXPECT_EQ(expectFailure(client, request).kind(), HttpErrorKind::receiveTimeout) << path;
    EXPECT_LT(Steady::now() - started, 3s) << path;
  }
  // Total time above the limit, but no gap as long: it completes.
  HttpRequest slow = HttpRequest::get("/trickle");
  slow.timeouts.receive = 400ms;
  EXPECT_EQ(test::await(client.send(slow)).body.size(), 6000u);
}

TEST(HttpTransfer, CancelEndsTheTransferWithTheReason) {
  TestHttpServer server;
  server.on("GET", "/hang", Reply::hanging());
  HttpClient client(clientFor(server));

  CancelToken token;
  HttpRequest request = HttpRequest::get("/hang");
  // The request's copy and `token` share one state, so cancelling `token` later reaches the
  // request already sent.
  request.cancelToken = token;
  // Doubles as the sign that the coroutine has finished, which the event loop below waits for.
  std::optional<HttpException> failure;
  auto run = [&]() -> QCoro::Task<void> {
    try {
      co_await client.send(request);
    } catch (const HttpException& e) {
      failure = e;
    }
  };
  // The coroutine runs at once up to its first wait and then returns here. The task is kept so
  // that this thread can go on to cancel while the transfer is open.
  auto task = run();
  // Waiting for the server to see the request makes sure the cancel hits a transfer in flight, not
  // one that has yet to start.
  ASSERT_TRUE(test::processEventsUntil([&] { return server.requestCount() == 1; }));
  const auto cancelledAt = Steady::now();
  token.cancel("new query");
  ASSERT_TRUE(test::processEventsUntil([&] { return failure.has_value(); }));
  EXPECT_LT(Steady::now() - cancelledAt, 1s);
  EXPECT_EQ(failure->kind(), HttpErrorKind::cancelled);
  EXPECT_EQ(failure->reason(), "new query");
  EXPECT_STREQ(failure->what(), "new query");

  // A token cancelled beforehand sends nothing.
  const HttpException early = expectFailure(client, request);
  EXPECT_EQ(early.reason(), "new query");
  EXPECT_EQ(server.requestCount(), 1u);
}

TEST(HttpTransfer, ClosingTheClientCancelsWhatIsInFlight) {
  TestHttpServer server;
  server.on("GET", "/hang", Reply::hanging());
  HttpClient client(clientFor(server));
  std::optional<HttpException> failure;
  auto run = [&]() -> QCoro::Task<void> {
    try {
      co_await client.get("/hang");
    } catch (const HttpException& e) {
      failure = e;
    }
  };
  auto task = run();
  ASSERT_TRUE(test::processEventsUntil([&] { return server.requestCount() == 1; }));
  // Closing must fail the pending request instead of leaving its coroutine waiting for good.
  client.close();
  ASSERT_TRUE(test::processEventsUntil([&] { return failure.has_value(); }));
  EXPECT_EQ(failure->kind(), HttpErrorKind::cancelled);
  EXPECT_EQ(failure->reason(), "client closed");
}

TEST(HttpTransfer, StreamsALargeBodyIntoAFileWithFlatMemory) {
  constexpr uint64_t kSize = 200ull << 20;
  TestHttpServer server;
  Reply big = Reply::bytes(BodySource::pattern(kSize));
  big.chunkSize = 256 << 10;
  server.on("GET", "/big", big);
  HttpClient client(clientFor(server));
  test::TempDir dir;

  const long baseline = rssBytes();
  // Atomic, so that the values hold even if the progress callback runs on another thread.
  std::atomic<long> peak{baseline};
  std::atomic<int64_t> lastTotal{0};
  HttpRequest request = HttpRequest::get("/big");
  request.responseType = ResponseType::file;
  request.saveTo = dir / "big.bin";
  request.onProgress = [&](int64_t received, int64_t total) {
    lastTotal = total;
    // Samples memory only just after each multiple of 8 MiB, so /proc is not read on each call.
    // For example, 8,400,000 leaves a remainder of 11,392, below 262,144, and is sampled;
    // 9,000,000 leaves 611,392 and is not.
    if (received % (8 << 20) < (256 << 10)) peak = std::max(peak.load(), rssBytes());
  };
  const HttpResponse response = test::await(client.send(request));

  EXPECT_EQ(response.status, 200);
  // The bytes went to the file, so the body in memory is empty and bodyBytes alone carries the
  // size.
  EXPECT_TRUE(response.body.empty());
  EXPECT_EQ(uint64_t(response.bodyBytes), kSize);
  EXPECT_EQ(lastTotal.load(), int64_t(kSize));
  EXPECT_EQ(std::filesystem::file_size(request.saveTo), kSize);
  // The body is 200 MiB, so growth below 48 MiB shows that it was not collected in memory before
  // being written.
  EXPECT_LT(peak.load() - baseline, 48l << 20) << "resident memory grew with the body";
  std::ifstream in(request.saveTo, std::ios::binary);
  // The first byte, one well inside and the last: enough to notice a shifted or cut file without
  // reading it whole.
  for (uint64_t offset : {uint64_t(0), uint64_t(12345678), kSize - 1}) {
    in.seekg(std::streamoff(offset));
    EXPECT_EQ(char(in.get()), test::patternByte(offset)) << offset;
  }
}

TEST(HttpTransfer, StreamsChunksToACallback) {
  TestHttpServer server;
  Reply body = Reply::bytes(BodySource::pattern(3'000'000));
  body.chunked = true;
  server.on("GET", "/stream", body);
  server.on("GET", "/missing", Reply::text("no such thing", 404));
  HttpClient client(clientFor(server));

  uint64_t seen = 0;
  bool intact = true;
  HttpRequest request = HttpRequest::get("/stream");
  request.responseType = ResponseType::stream;
  request.onChunk = [&](std::string_view piece) {
    // `seen` is also the offset of the next expected byte, so the check carries across chunk
    // borders however the body is cut. After a mismatch the && stops seen++ as well, so the count
    // then stays short too.
    for (char c : piece) intact = intact && c == test::patternByte(seen++);
  };
  test::await(client.send(request));
  EXPECT_EQ(seen, 3'000'000u);
  EXPECT_TRUE(intact);

  // A refused status keeps its body for the failure, not the callback.
  seen = 0;
  // The request is reused with its callback still set, so a refused body that leaked into the
  // callback would raise `seen` above 0.
  request.url = "/missing";
  const HttpException error = expectFailure(client, request);
  EXPECT_EQ(error.status(), 404);
  EXPECT_EQ(error.response()->body, "no such thing");
  EXPECT_EQ(seen, 0u);

  // A throwing consumer fails the request with its text.
  request.url = "/stream";
  // The exception must not escape through the transfer code: it ends the request and comes back as
  // an HttpException of kind unknown with the same text.
  request.onChunk = [](std::string_view) { throw std::runtime_error("disk full"); };
  const HttpException consumer = expectFailure(client, request);
  EXPECT_EQ(consumer.kind(), HttpErrorKind::unknown);
  EXPECT_STREQ(consumer.what(), "disk full");
}

}  // namespace
}  // namespace ombrix::http
