/*
 * Runs the transfer client against a local HTTP server and checks the file left on disk, the
 * requests the server saw and the failure reported. The download helper drives each transfer on a
 * fake clock, so retry delays are counted in seconds without being waited for. Tests prepare a
 * partial file, and sometimes its side file with the ETag, before the call, because the client
 * decides from them whether to ask for a range. The throughput monitor is tested on its own, with
 * byte totals and times passed in by hand.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "fixtures/test_http_server.h"
#include "runtime/transfer/transfer_client.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::BodySource;
using test::Reply;
using test::TestHttpServer;

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// Replaces what the file held. The stream is a temporary that closes at the end of the statement,
// so the bytes are on disk before the next call reads them.
void writeAll(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// What one download left behind; failure stays empty when the transfer succeeded.
struct TransferRun {
  std::optional<TransferFailure> failure;
  std::vector<int> waitsSeconds;  // fake-clock seconds waited before each retry
  std::vector<std::string> log;
};

// Starts the transfer as a coroutine, then alternates between running the event loop and stepping
// the fake clock until the transfer ends. A TransferFailure is returned in the result and not
// thrown, so tests can look at its kind and message.
TransferRun download(TestHttpServer& server, const std::filesystem::path& file,
                     TransferPolicy policy, std::string path = "/file", bool requireMedia = false,
                     std::optional<CancelToken> token = std::nullopt) {
  FakeClock clock;
  TransferRun run;
  TransferClient client(nullptr, clock,
                        [&run](const std::string& line) { run.log.push_back(line); });
  bool done = false;
  // The lambda must stay a named local: the coroutine reaches its captures through the lambda
  // object, which has to live until the task has finished. Another exception than TransferFailure
  // skips the line that sets done.
  auto body = [&]() -> QCoro::Task<void> {
    try {
      co_await client.download(file, {}, policy, "iptv-content", server.url(path), token,
                               requireMedia, std::string("source-1"));
    } catch (const TransferFailure& f) {
      run.failure = f;
    }
    done = true;
  };
  auto task = body();
  while (!done) {
    // Network work goes on in real time until the transfer ends or waits on a timer. If neither
    // happens within 20 s, the test fails here and the loop is left.
    const bool moved =
        test::processEventsUntil([&] { return done || clock.pendingTimers() > 0; }, 20s);
    EXPECT_TRUE(moved);
    if (!moved) break;
    int seconds = 0;
    // One wait ends when its timer fires, even if the next attempt has
    // already scheduled the following one (its answer may come back before
    // it is even awaited, within the same step of the clock).
    while (!done && clock.pendingTimers() > 0) {
      // The count of fired timers, not of pending ones, tells that a wait is over. With a delay of
      // 7 s the clock is advanced seven times, the seventh step fires the timer, and 7 is
      // recorded.
      const size_t fired = clock.firedTimers();
      clock.advance(1s);
      ++seconds;
      if (clock.firedTimers() > fired) break;
    }
    // Zero means the transfer ended with no timer pending, so there was no wait to record.
    if (seconds) run.waitsSeconds.push_back(seconds);
  }
  // The coroutine refers to the client, the clock and the run, all locals of this function, so it
  // is awaited before they go.
  test::await(std::move(task));
  return run;
}

// The first 1000 of 5000 bytes are already on disk, so the request has to start at byte 1000, and
// the stored ETag goes out as If-Range. After success the side file is gone.
TEST(TransferClient, ResumesWithRangeAndIfRange) {
  TestHttpServer server;
  const BodySource body = BodySource::pattern(5000);
  Reply reply = Reply::bytes(body);
  reply.ranges = true;
  reply.header("ETag", "\"v1\"");
  server.on("GET", "/file", reply);
  test::TempDir dir;
  const auto file = dir / "film.mkv";
  writeAll(file, body.all().substr(0, 1000));
  writeAll(TransferClient::sideFile(file), R"({"etag":"\"v1\""})");
  const TransferRun run = download(server, file, TransferPolicy::forDownloads("browser", {}));
  EXPECT_FALSE(run.failure);
  EXPECT_EQ(readAll(file), body.all());
  EXPECT_FALSE(std::filesystem::exists(TransferClient::sideFile(file)));
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].header("Range"), "bytes=1000-");
  EXPECT_EQ(seen[0].header("If-Range"), "\"v1\"");
  ASSERT_FALSE(run.log.empty());
  // A rfind from position 0 that returns 0 is a prefix test. The byte count logged is the whole
  // file's 5000, not the 4000 fetched now, and the server's address must not appear in the line.
  EXPECT_EQ(run.log.back().rfind("[transfer] type=iptv-content source=", 0), 0u);
  EXPECT_NE(run.log.back().find("complete status=206 bytes=5000"), std::string::npos);
  EXPECT_EQ(run.log.back().find("127.0.0.1"), std::string::npos);
}

TEST(TransferClient, RangeAnswersByStatus) {
  test::TempDir dir;
  // The blocks share this path, so each one writes its own 1000-byte partial file before it
  // downloads.
  const auto file = dir / "f";
  {  // 200 to a range request rewrites the file.
    TestHttpServer server;
    server.on("GET", "/file", Reply::text("fresh-content"));
    writeAll(file, std::string(1000, 'x'));
    EXPECT_FALSE(download(server, file, TransferPolicy::forDownloads("browser", {})).failure);
    // The new body is much shorter than the 1000 bytes before it, so this also shows that no old
    // tail remains.
    EXPECT_EQ(readAll(file), "fresh-content");
  }
  {  // 416 with the partial file's length as total: already complete.
    TestHttpServer server;
    server.on("GET", "/file", Reply::withStatus(416).header("Content-Range", "bytes */1000"));
    writeAll(file, std::string(1000, 'x'));
    EXPECT_FALSE(download(server, file, TransferPolicy::forDownloads("browser", {})).failure);
    EXPECT_EQ(readAll(file).size(), 1000u);
  }
  {  // 206 starting elsewhere: invalid, never retried.
    TestHttpServer server;
    server.on("GET", "/file",
              Reply::text("abc", 206).header("Content-Range", "bytes 999-1001/1002"));
    writeAll(file, std::string(1000, 'x'));
    const TransferRun run = download(server, file, TransferPolicy::forDownloads("browser", {}));
    ASSERT_TRUE(run.failure);
    EXPECT_EQ(run.failure->kind(), TransferFailureKind::invalidResponse);
    EXPECT_EQ(run.failure->message(), "Invalid Content-Range for resumed transfer");
    EXPECT_EQ(server.requestCount(), 1u);
  }
  {  // The stored ETag changed: partial and side files are dropped and it starts over.
    TestHttpServer server;
    server.on("GET", "/file",
              std::vector<Reply>{Reply::text("abc", 206)
                                     .header("Content-Range", "bytes 1000-1002/1003")
                                     .header("ETag", "\"v2\""),
                                 Reply::text("whole")});
    writeAll(file, std::string(1000, 'x'));
    writeAll(TransferClient::sideFile(file), R"({"etag":"\"v1\""})");
    const TransferRun run = download(server, file, TransferPolicy::forDownloads("browser", {}));
    EXPECT_FALSE(run.failure);
    EXPECT_EQ(readAll(file), "whole");
    // An empty Range header on the second request shows that the client no longer counted on the
    // partial file.
    EXPECT_EQ(server.requests()[1].header("Range"), "");
  }
}

TEST(TransferClient, RetriesAfterRetryAfterOrGrowingDelay) {
  test::TempDir dir;
  TransferPolicy policy = TransferPolicy::forSelfUpdate();  // 3 attempts
  {
    TestHttpServer server;
    server.on(
        "GET", "/file",
        std::vector<Reply>{Reply::withStatus(503).header("Retry-After", "7"), Reply::text("ok")});
    const TransferRun run = download(server, dir / "a", policy);
    EXPECT_FALSE(run.failure);
    EXPECT_EQ(run.waitsSeconds, std::vector<int>{7});
  }
  {
    TestHttpServer server;
    server.on("GET", "/file", Reply::withStatus(503));
    const TransferRun run = download(server, dir / "b", policy);
    ASSERT_TRUE(run.failure);
    EXPECT_EQ(run.failure->kind(), TransferFailureKind::rejected);
    EXPECT_EQ(run.failure->status(), 503);
    EXPECT_EQ(std::string(run.failure->what()),
              "TransferFailure(TransferFailureKind.rejected, HTTP 503)");
    // Three attempts have two waits between them, the second twice the first; nothing is waited
    // after the last failure.
    EXPECT_EQ(run.waitsSeconds, (std::vector<int>{2, 4}));
    EXPECT_EQ(server.requestCount(), 3u);
  }
  {  // A Retry-After belongs to its own failure: a later cut connection waits the usual delay.
    TestHttpServer server;
    Reply cut = Reply::bytes(BodySource::pattern(5000));
    // The connection drops after 100 of the 5000 bytes, which makes the second attempt fail
    // without a Retry-After of its own.
    cut.dropAfter = 100;
    server.on("GET", "/file",
              std::vector<Reply>{Reply::withStatus(503).header("Retry-After", "7"), cut,
                                 Reply::text("ok")});
    const TransferRun run = download(server, dir / "c", policy);
    EXPECT_FALSE(run.failure);
    // The second wait is 4 and not 2, because the delay grows with the number of attempts,
    // including the one whose wait came from the header.
    EXPECT_EQ(run.waitsSeconds, (std::vector<int>{7, 4}));
  }
}

// A body of unknown size (no Content-Length) that ends early is cut short
// only if the server has more: a range from where it ended answered 206
// resumes the transfer; a server that answers it with the whole file (200)
// has no more to give, and the file stands as received.
TEST(TransferClient, ABodyOfUnknownSizeEndingEarlyResumesWhenTheServerHasMore) {
  test::TempDir dir;
  const std::string whole = BodySource::pattern(10000).all();
  Reply cutAt4000 = Reply::bytes(BodySource::text(whole.substr(0, 4000)));
  // Chunked encoding carries no Content-Length, so the client can't tell from the headers that
  // 6000 bytes are lacking.
  cutAt4000.chunked = true;
  for (const bool ranges : {true, false}) {
    SCOPED_TRACE(ranges ? "ranges" : "no ranges");
    TestHttpServer server;
    server.on("GET", "/file", [&](const test::RecordedRequest& r) {
      const std::string range = r.header("Range");
      if (range.empty() || !ranges) return cutAt4000;
      // Skips the six characters of "bytes="; stoul then stops at the dash, so "bytes=4000-" gives
      // 4000.
      const size_t from = std::stoul(range.substr(6));
      return Reply::text(whole.substr(from), 206, "application/octet-stream")
          .header("Content-Range", "bytes " + std::to_string(from) + "-9999/10000");
    });
    const auto file = dir / (ranges ? "resumed" : "as-received");
    const TransferRun run = download(server, file, TransferPolicy::forDownloads("browser", {}));
    EXPECT_FALSE(run.failure);
    const auto seen = server.requests();
    if (ranges) {
      EXPECT_EQ(readAll(file), whole);
      // The second and third requests both start at 4000, so nothing of the first 206 answer had
      // been added to the file when the last one was sent.
      ASSERT_EQ(seen.size(), 3u);
      EXPECT_EQ(seen[1].header("Range"), "bytes=4000-");
      EXPECT_EQ(seen[2].header("Range"), "bytes=4000-");
    } else {
      EXPECT_EQ(readAll(file), whole.substr(0, 4000));
      ASSERT_EQ(seen.size(), 2u);
      EXPECT_EQ(seen[1].header("Range"), "bytes=4000-");
    }
    EXPECT_FALSE(std::filesystem::exists(TransferClient::sideFile(file)));
  }
}

// Each case leaves one sign to judge by. The first body starts like a playlist under a neutral
// content type, the second has only its path ending in .m3u8, and the third is a media answer of
// three bytes, too short to hold the whole playlist marker, which must be accepted.
TEST(TransferClient, RefusesPlaylistsWhereMediaIsExpected) {
  test::TempDir dir;
  TestHttpServer server;
  server.on("GET", "/file",
            Reply::text("#EXTM3U\n#EXT-X-VERSION:3\n", 200, "application/octet-stream"));
  server.on("GET", "/list.m3u8", Reply::bytes(BodySource::pattern(100), "video/mp2t"));
  server.on("GET", "/short", Reply::bytes(BodySource::text("#EX"), "video/mp2t"));
  const TransferRun hls =
      download(server, dir / "a", TransferPolicy::forDownloads("vlc", {}), "/file", true);
  ASSERT_TRUE(hls.failure);
  EXPECT_EQ(hls.failure->kind(), TransferFailureKind::invalidResponse);
  EXPECT_EQ(hls.failure->message(), "The extension returned an HLS playlist");
  EXPECT_EQ(server.requests("/file").size(), 1u);
  const TransferRun path =
      download(server, dir / "b", TransferPolicy::forDownloads("vlc", {}), "/list.m3u8", true);
  ASSERT_TRUE(path.failure);
  EXPECT_EQ(path.failure->message(), "The extension returned a playlist or a non-media response");
  EXPECT_FALSE(
      download(server, dir / "c", TransferPolicy::forDownloads("vlc", {}), "/short", true).failure);
  EXPECT_EQ(readAll(dir / "c"), "#EX");
}

TEST(TransferClient, StallsAndCancellation) {
  test::TempDir dir;
  TestHttpServer server;
  Reply slow = Reply::bytes(BodySource::pattern(64 * 1024));
  slow.chunkSize = 1024;
  // The pause between chunks is ten times the 300 ms stall limit set below.
  slow.chunkDelay = 3s;
  server.on("GET", "/file", slow);
  TransferPolicy policy = TransferPolicy::forDownloads("browser", {});
  policy.stallTimeout = 300ms;
  // A single attempt makes the first failure the final one, so its kind is reported without
  // retries.
  policy.maxAttempts = 1;
  const TransferRun stalled = download(server, dir / "a", policy);
  ASSERT_TRUE(stalled.failure);
  EXPECT_EQ(stalled.failure->kind(), TransferFailureKind::stalled);
  EXPECT_EQ(stalled.failure->message(), "No bytes received before the stall deadline");

  CancelToken token;
  // Cancelled before the download starts, so the transfer has to notice a token that is already
  // set.
  token.cancel("user");
  const TransferRun cancelled = download(server, dir / "b", policy, "/file", false, token);
  ASSERT_TRUE(cancelled.failure);
  EXPECT_EQ(cancelled.failure->kind(), TransferFailureKind::cancelled);
  EXPECT_EQ(cancelled.failure->message(), "Transfer cancelled");

  server.on("GET", "/cut", [](const test::RecordedRequest&) {
    Reply r = Reply::bytes(BodySource::pattern(10000));
    r.dropAfter = 4000;
    return r;
  });
  const TransferRun cut = download(server, dir / "c", policy, "/cut");
  ASSERT_TRUE(cut.failure);
  EXPECT_EQ(cut.failure->kind(), TransferFailureKind::prematureClose);
}

// Byte counts are totals since the start, not amounts per call. The baseline is 8 MB in 8 s, or 1
// MB/s. From 8 s to 20 s only 2.4 MB arrive, or 200 KB/s, a fifth of it. The rate is just as low
// at 14 s, but only 6 s have been observed by then.
TEST(ThroughputMonitor, JudgesPersistentDegradation) {
  const auto t0 = std::chrono::steady_clock::time_point{};
  TransferPolicy vlc = TransferPolicy::forDownloads("vlc", {});
  ThroughputMonitor monitor(vlc, t0);
  EXPECT_FALSE(monitor.degraded(4'000'000, t0 + 4s));   // warming up
  EXPECT_FALSE(monitor.degraded(8'000'000, t0 + 8s));   // baseline 1 MB/s
  EXPECT_FALSE(monitor.degraded(9'200'000, t0 + 14s));  // window not full
  EXPECT_TRUE(monitor.degraded(10'400'000, t0 + 20s));  // 200 KB/s over 12 s

  ThroughputMonitor slow(vlc, t0);
  EXPECT_FALSE(slow.degraded(1'600'000, t0 + 8s));  // baseline 200 KB/s: never judged
  // Just 100 bytes in 22 s would be a collapse for a faster source; with so low a baseline it
  // still doesn't count.
  EXPECT_FALSE(slow.degraded(1'600'100, t0 + 30s));

  // Under the self-update policy, even one byte in 32 s after a fast start is not reported.
  ThroughputMonitor off(TransferPolicy::forSelfUpdate(), t0);
  EXPECT_FALSE(off.degraded(8'000'000, t0 + 8s));
  EXPECT_FALSE(off.degraded(8'000'001, t0 + 40s));
}

TEST(TransferClient, ChecksThePolicyAndHashesTheSource) {
  TransferClient client;
  TransferPolicy bad;
  bad.maxAttempts = 0;
  EXPECT_THROW(test::await(client.download("/tmp/x", {}, bad, "t", "http://h/x")),
               std::invalid_argument);
  // The expected text is the first 12 hex digits of the SHA-256 of "abc", so the given source name
  // is hashed and not the second argument.
  EXPECT_EQ(TransferClient::safeSource(std::string("abc"), "h"), "ba7816bf8f01");
}

}  // namespace
}  // namespace ombrix
