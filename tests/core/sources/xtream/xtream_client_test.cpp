/*
 * Exercises the Xtream provider client against local servers: address building, retries, list and
 * account reading, downloads to a file and catch-up probing. Tests about waits or dates pass a
 * fake clock to the client, so simulated time moves when the test advances it. Download tests use
 * a temporary directory and check that failures leave it empty. Parsing of credentials and account
 * data is tested without a server.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "base/async/clock.h"
#include "base/crypto/digest.h"
#include "base/errors/errors.h"
#include "core/sources/xtream/xtream_client.h"
#include "core/sync/sync_error_texts.h"
#include "fixtures/test_http_server.h"
#include "runtime/http/http_exception.h"
#include "support/test_support.h"
#include "xtream_panel.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::Reply;
using test::TestHttpServer;

TEST(XtreamClient, ApiUrlEncodesCredentialsButNotTheAction) {
  // The slash at the end of the host must not double up in the path. The action is appended as it
  // is, because callers add further parameters to it, as category_id here.
  XtreamClient client("http://panel:8080/", "a b", "p&w");
  EXPECT_EQ(client.apiURL("get_vod_streams&category_id=3"),
            "http://panel:8080/player_api.php?username=a%20b&password=p%26w&action="
            "get_vod_streams&category_id=3");
  // A slash and a plus have to be encoded too; a bare plus in a query is commonly read as a space.
  XtreamClient plain("http://panel", "u/+", "x");
  EXPECT_EQ(plain.apiURL("get_live_streams"),
            "http://panel/player_api.php?username=u%2F%2B&password=x&action=get_live_streams");
}

// Runs getWithRetry against `replies` and reports the requests made and the
// failure, advancing the fake clock through every wait.
struct RetryRun {
  // Counted by the server, so it includes the first attempt and not just the repeats.
  size_t requests = 0;
  std::optional<SyncFailure> failure;
  std::vector<std::chrono::milliseconds> waits;
};

RetryRun runRetries(std::vector<Reply> replies) {
  TestHttpServer server;
  // Replies are given out in order. A list with a single reply serves the repeated attempts as
  // well, which the 503 case relies on.
  server.on("GET", "/player_api.php", std::move(replies));
  FakeClock clock;
  XtreamClient client(server.baseUrl(), "u", "p", std::nullopt, clock);
  RetryRun run;
  bool done = false;
  // The lambda is kept in a local variable because the coroutine uses its captures until it
  // finishes. It catches the failure itself, so done is set on both outcomes and the loop below
  // can end.
  auto body = [&]() -> QCoro::Task<void> {
    try {
      co_await client.getListStrict("get_live_streams");
    } catch (const SyncFailure& f) {
      run.failure = f;
    }
    done = true;
  };
  auto task = body();
  // The steps the test is ready to walk through. Three waits are the most it simulates, which also
  // bounds the loop.
  const std::vector<std::chrono::milliseconds> expected = {1000ms, 2000ms, 4000ms};
  while (!done && run.waits.size() < expected.size()) {
    // Network replies need real event processing, while the retry waits sit on the fake clock.
    // This runs events until the request has finished or a wait has been registered; the 10
    // seconds are a real time limit.
    const bool moved =
        test::processEventsUntil([&] { return done || clock.pendingTimers() > 0; }, 10s);
    EXPECT_TRUE(moved);
    // Without a pending timer there is nothing to advance, so a stalled run leaves the loop here.
    if (done || !moved) break;
    const auto step = expected[run.waits.size()];
    const size_t before = server.requestCount();
    // Each wait is walked in two parts, 999 ms and then 1 ms for the first one, and the number of
    // requests must not have changed in between.
    clock.advance(step - 1ms);
    EXPECT_EQ(server.requestCount(), before) << "waited less than " << step.count() << " ms";
    clock.advance(1ms);
    run.waits.push_back(step);
  }
  test::await(std::move(task));
  // Read after the task has ended, so the last attempt is included.
  run.requests = server.requestCount();
  return run;
}

TEST(XtreamClient, RetriesServerErrorsOnlyWithGrowingWaits) {
  const RetryRun notFound = runRetries({Reply::withStatus(404)});
  EXPECT_EQ(notFound.requests, 1u);
  ASSERT_TRUE(notFound.failure);
  EXPECT_EQ(notFound.failure->httpStatus(), 404);
  EXPECT_EQ(notFound.failure->details(), "Provider returned HTTP 404");

  const RetryRun unavailable = runRetries({Reply::withStatus(503)});
  // Three attempts have two waits between them, 1000 ms and 2000 ms. The third failure is final,
  // so the 4000 ms step is not reached.
  EXPECT_EQ(unavailable.requests, 3u);
  EXPECT_EQ(unavailable.waits, (std::vector<std::chrono::milliseconds>{1000ms, 2000ms}));
  EXPECT_EQ(unavailable.failure->message(), "Provider returned an unexpected HTTP status.");

  const RetryRun limited = runRetries({Reply::text("slow down", 429).header("Retry-After", "30")});
  EXPECT_EQ(limited.requests, 1u);
  // The header asks for 30 seconds but the usable wait is 10, while the raw header text is kept
  // beside it. The request is not repeated here; the caller gets the wait instead.
  EXPECT_EQ(limited.failure->retryAfter(), 10s);
  EXPECT_EQ(limited.failure->retryAfterHeader(), "30");

  // A success on the second attempt must clear the way: the earlier 503 does not surface.
  const RetryRun recovered = runRetries({Reply::withStatus(503), Reply::json({1, 2})});
  EXPECT_EQ(recovered.requests, 2u);
  EXPECT_FALSE(recovered.failure);
}

TEST(XtreamClient, ListsMustBeListsAndOddAnswersAreEmpty) {
  TestHttpServer server;
  // Answers each action with a shape the caller does not expect. Lists of streams must fail on it,
  // while series info and the data table fall back to an empty value.
  server.on("GET", "/player_api.php", [](const test::RecordedRequest& r) {
    const std::string action = r.param("action");
    if (action == "get_live_streams") return Reply::json({{"error", "x"}});
    if (action == "get_series_info") return Reply::json({1, 2});
    if (action == "get_simple_data_table") return Reply::json({{"other", 1}});
    return Reply::text("[1]");  // not declared as JSON: arrives as text
  });
  XtreamClient client(server.baseUrl(), "u", "p");
  try {
    test::await(client.getAllLiveStreams());
    FAIL();
  } catch (const SyncFailure& f) {
    EXPECT_EQ(f.message(),
              "Xtream endpoint \"get_live_streams\" returned an object instead of a list.");
  }
  // The body would parse as a list, but it is declared as text, and that is enough for the strict
  // call to refuse it.
  EXPECT_THROW(test::await(client.getListStrict("get_vod_streams")), SyncFailure);
  EXPECT_EQ(test::await(client.getSeriesInfo("5")), nlohmann::json::object());
  EXPECT_EQ(test::await(client.getSimpleDataTable("7")), nlohmann::json::array());
}

TEST(XtreamClient, AuthenticationChecksTheAccount) {
  struct Case {
    nlohmann::json info;
    std::string error;
  };
  // An empty error marks a usable account. The login flag is checked first, then the status, and
  // the flag may be a number or a text.
  const std::vector<Case> cases = {
      {{{"auth", 0}}, "Authentication failed. Check your username and password."},
      {{{"auth", "1"}, {"status", "Expired"}}, "Account is expired on the provider."},
      {{{"auth", 1}, {"status", "Banned"}}, "Account is banned on the provider."},
      {{{"auth", 1}, {"status", "Active"}}, ""},
  };
  for (const Case& c : cases) {
    // A new server for each row, so the account answer of one row cannot reach the next.
    TestHttpServer server;
    server.json("/player_api.php", {{"user_info", c.info}});
    XtreamClient client(server.baseUrl(), "u", "p");
    if (c.error.empty()) {
      EXPECT_TRUE(test::await(client.getAccountInfo()).isActive());
    } else {
      try {
        test::await(client.authenticate());
        ADD_FAILURE() << c.error;
      } catch (const SyncFailure& f) {
        EXPECT_EQ(f.message(), c.error);
      }
    }
    // With true, the same answers pass for each row, even the refused login, so the argument
    // switches the account check off.
    EXPECT_NO_THROW(test::await(client.authenticate(true)));
  }
  TestHttpServer server;
  // A list where the account object should be is a failure and not an account with default values.
  server.json("/player_api.php", nlohmann::json::array());
  XtreamClient client(server.baseUrl(), "u", "p");
  EXPECT_THROW(test::await(client.authenticate()), SyncFailure);
}

TEST(XtreamClient, ReadsTheStandInPanelAccountAndLists) {
  tools::XtreamPanelOptions options;
  // Both values contain characters with a meaning in a URL, so the login works just when the
  // client's encoding and the panel's decoding agree.
  options.username = "a b";
  options.password = "p&w/?#";
  options.liveCount = 1000;
  tools::XtreamPanel panel(options);
  XtreamClient client(panel.baseUrl(), options.username, options.password);
  const XtreamAccountInfo info = test::await(client.getAccountInfo());
  EXPECT_TRUE(info.isActive());
  EXPECT_EQ(info.maxConnections, 2);  // sent as the text "2"
  EXPECT_FALSE(info.isTrial);
  ASSERT_TRUE(info.expiry);
  const nlohmann::json lives = test::await(client.getAllLiveStreams());
  ASSERT_EQ(lives.size(), 1000u);
  // Stream ids start at 1, so the last of the 1000 entries, at index 999, has id 1000.
  EXPECT_EQ(lives[999]["stream_id"], 1000);
}

TEST(XtreamClient, SpoolsDownloadsWithDigestAndLeavesNothingOnFailure) {
  tools::XtreamPanelOptions options;
  options.liveCount = 20000;
  tools::XtreamPanel panel(options);
  test::TempDir dir;
  XtreamClient client(panel.baseUrl(), "demo", "demo");
  const std::string url = client.apiURL("get_live_streams");
  int64_t lastReceived = 0;
  // The progress callback keeps the latest byte count, which after the download must equal the
  // size of the file.
  const XtreamSpool spool = test::await(client.fetchToTempFile(
      url, std::nullopt, [&](int64_t received, int64_t) { lastReceived = received; }, dir.path()));
  EXPECT_EQ(spool.file.extension(), ".spool");
  EXPECT_EQ(int64_t(std::filesystem::file_size(spool.file)), lastReceived);
  EXPECT_EQ(uint64_t(lastReceived), panel.listSize("get_live_streams"));
  // The digest of the pieces as they came is the digest of the whole file.
  std::ifstream spooled(spool.file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(spooled)), {});
  EXPECT_EQ(spool.sha256, sha256Hex(bytes));
  // The caller owns the finished file. It has to go now, or the checks for an empty directory
  // further down would find it.
  std::filesystem::remove(spool.file);

  // Cancelled mid-body: neither ".part" nor ".spool" stays, the cancellation passes unchanged.
  CancelToken token;
  panel.server().on("GET", "/slow", [](const test::RecordedRequest&) {
    // 4 MiB in pieces of 16 KiB makes 256 pieces with a pause of 20 ms, so the download is still
    // running when the callback cancels it just after 64 KiB.
    Reply reply = Reply::bytes(test::BodySource::pattern(4 << 20));
    reply.chunkSize = 16 * 1024;
    reply.chunkDelay = 20ms;
    return reply;
  });
  auto cancelling = [&](int64_t received, int64_t) {
    if (received > 64 * 1024) token.cancel("sync cancelled");
  };
  try {
    test::await(client.fetchToTempFile(panel.baseUrl() + "/slow", token, cancelling, dir.path()));
    FAIL();
  } catch (const http::HttpException& e) {
    // A cancellation keeps its HTTP type and is not turned into a SyncFailure, so callers can tell
    // a stopped sync from a provider problem.
    EXPECT_EQ(e.kind(), http::HttpErrorKind::cancelled);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  // A 503 raises the provider failure and leaves nothing either.
  panel.fail("get_live_streams", Reply::withStatus(503));
  EXPECT_THROW(test::await(client.fetchToTempFile(url, std::nullopt, {}, dir.path())), SyncFailure);
  // Cut mid-body: a mapped transport failure, nothing left.
  panel.cutAfter("get_live_streams", 1000);
  try {
    test::await(client.fetchToTempFile(url, std::nullopt, {}, dir.path()));
    FAIL();
  } catch (const SyncFailure& f) {
    EXPECT_EQ(f.origin(), "provider");
    // "demo" is both the username and the password, so one search covers the two.
    EXPECT_EQ(std::string(f.what()).find("demo"), std::string::npos);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// With a growing spool, a reader on another thread reads the list while it
// downloads, byte for byte; a download cut off ends the reader with an error
// and leaves no file.
TEST(XtreamClient, AGrowingSpoolIsReadWhileItsDownloadRuns) {
  tools::XtreamPanel panel;
  test::TempDir dir;
  XtreamClient client(panel.baseUrl(), "demo", "demo");
  // Kept in memory as a whole, so that what the reader collected can be compared with it at the
  // end.
  const std::string body = test::BodySource::pattern(3 << 20).all();
  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "cut off" : "complete");
    Reply reply = Reply::text(body, 200, "application/json");
    // The 3 MiB body goes out in 48 pieces with 20 ms pauses, close to a second in total. That
    // gives the reader time to start while data is still arriving.
    reply.chunkSize = 64 * 1024;
    reply.chunkDelay = 20ms;
    if (cut) reply.dropAfter = 2 << 20;
    panel.server().on("GET", "/growing", reply);
    // Shared by the download, which feeds it, and the reader thread. Each pass gets its own,
    // because it ends either completed or failed.
    auto growing = std::make_shared<GrowingSpool>();
    // Written by the progress callback and read by the reader thread during the download, hence
    // atomic. The plain variables after it belong to the reader until it has been joined.
    std::atomic<int64_t> received{0};
    int64_t receivedAtFirstRead = -1;
    std::string read;
    std::exception_ptr readFailure;
    std::thread reader([&] {
      GrowingSpool::Reader spool(growing, {});
      try {
        while (auto chunk = spool.next()) {
          // Notes how far the download was when the first chunk could be read; -1 means that none
          // has been read yet.
          if (receivedAtFirstRead < 0) receivedAtFirstRead = received.load();
          read += *chunk;
        }
      } catch (...) {
        // An exception leaving a thread function would end the program, so it is stored and
        // checked after the join.
        readFailure = std::current_exception();
      }
    });
    std::optional<XtreamSpool> spool;
    try {
      spool = test::await(client.fetchToTempFile(
          panel.baseUrl() + "/growing", std::nullopt,
          [&](int64_t bytes, int64_t) { received = bytes; }, dir.path(), kMaxListDownloadBytes,
          growing));
    } catch (const SyncFailure&) {
    }
    // Must come before the assertions: ASSERT_TRUE returns on failure, and destroying a thread
    // that is still joinable ends the program. The join also makes the reader's results readable
    // here.
    reader.join();
    if (cut) {
      EXPECT_FALSE(spool);
      EXPECT_TRUE(readFailure);
      EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    } else {
      ASSERT_TRUE(spool);
      EXPECT_FALSE(readFailure);
      EXPECT_EQ(read.size(), body.size());
      // Compared as a condition, so a mismatch does not print 3 MiB of text.
      EXPECT_TRUE(read == body);
      EXPECT_GE(receivedAtFirstRead, 0);
      // Proves the overlap: the first chunk was read before the whole body had been received.
      EXPECT_LT(receivedAtFirstRead, static_cast<int64_t>(body.size()));
      // The cut-off pass comes next and expects an empty directory.
      std::filesystem::remove(spool->file);
    }
  }
}

TEST(XtreamClient, ErrorTextsNeverCarryCredentials) {
  // A refused connection: the transport error must not echo the URL.
  XtreamClient client("http://127.0.0.1:9", "secret-user", "secret-pass");
  try {
    test::await(client.getListStrict("get_live_streams&category_id=1"));
    FAIL();
  } catch (const SyncFailure& f) {
    // Looks at each text a user or a log could get from the failure, including the formatted ones
    // in two languages. Both credentials start with "secret", so one search finds either.
    for (const std::string& text :
         {std::string(f.what()), f.message(), f.details().value_or(""),
          formatSyncErrorMessage(f, "en"), formatSyncErrorMessage(f, "fr")}) {
      EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    }
  }
}

TEST(XtreamCredentials, FromBackendAnswer) {
  const auto direct = XtreamCredentials::fromJson(
      {{"xtream_host", "http://h"}, {"xtream_username", "u"}, {"xtream_password", "p"}});
  EXPECT_EQ(direct, (XtreamCredentials{"http://h", "u", "p", ""}));
  // An empty host counts as missing, so host, username and password are taken from the url. The
  // url itself is kept whole, with the extra parameter.
  const auto fromUrl = XtreamCredentials::fromJson(
      {{"xtream_host", ""}, {"url", "http://h:8080/get.php?username=a&password=b&x=1"}});
  EXPECT_EQ(fromUrl, (XtreamCredentials{"http://h:8080", "a", "b",
                                        "http://h:8080/get.php?username=a&password=b&x=1"}));
  // Missing keys give blank credentials without an error, but a url of the wrong type throws.
  EXPECT_EQ(XtreamCredentials::fromJson(nlohmann::json::object()), XtreamCredentials{});
  EXPECT_THROW(XtreamCredentials::fromJson({{"url", 3}}), TypeError);
}

TEST(XtreamAccountInfo, FieldRules) {
  // Expiry may come as text or as a number and must give the same instant. The trial flag ignores
  // letter case, yet the number 2 does not count as true. A numeric status becomes the text "1".
  const auto a = XtreamAccountInfo::fromJson(
      {{"user_info", {{"exp_date", "1700000000"}, {"is_trial", "TRUE"}, {"status", 1}}}});
  const auto b = XtreamAccountInfo::fromJson(
      {{"user_info", {{"exp_date", 1700000000}, {"is_trial", 2}, {"max_connections", "x"}}}});
  EXPECT_EQ(a.expiry->microsecondsSinceEpoch(), b.expiry->microsecondsSinceEpoch());
  EXPECT_TRUE(a.isTrial);
  EXPECT_FALSE(b.isTrial);
  EXPECT_EQ(a.status, "1");
  // A missing status reads as "unknown" and an unreadable connection limit as 0, so one odd field
  // does not lose the account.
  EXPECT_EQ(b.status, "unknown");
  EXPECT_EQ(b.maxConnections, 0);
  // Instants no calendar holds read as absent, like unreadable ones.
  for (const nlohmann::json& none :
       {nlohmann::json("0"), nlohmann::json(nullptr), nlohmann::json("unlimited"),
        nlohmann::json("9223372036854775807"), nlohmann::json(INT64_MAX),
        nlohmann::json(8'640'000'000'001)})
    EXPECT_FALSE(XtreamAccountInfo::fromJson({{"user_info", {{"exp_date", none}}}}).expiry);
  // Tolerance ends at the container: a user_info that is not an object throws.
  EXPECT_THROW(XtreamAccountInfo::fromJson({{"user_info", "x"}}), TypeError);
}

}  // namespace
}  // namespace ombrix

namespace ombrix {
namespace {

TEST(XtreamCatchup, ProbeJudgesMediaByStatusTypeAndBytes) {
  test::TestHttpServer server;
  // The body "xx" is no media data, so the declared video type is what makes this answer
  // acceptable.
  server.on("GET", "/ts", test::Reply::text("xx", 206, "video/mp2t"));
  server.on("GET", "/html", test::Reply::text("<html>", 200, "text/html"));
  server.on("GET", "/sync", [](const test::RecordedRequest&) {
    // 0x47 is the sync byte that starts an MPEG transport stream packet. It is joined to "abc"
    // separately because in one literal the hex escape would take in those letters as further
    // digits.
    test::Reply r =
        test::Reply::bytes(test::BodySource::text(std::string(1, char(0x47)) + "abc"), "");
    // With no content type, the first byte is the remaining sign that this is media.
    r.contentType = "";
    return r;
  });
  server.on("GET", "/missing", test::Reply::withStatus(404));
  EXPECT_TRUE(test::await(XtreamClient::probeCatchupURL(server.url("/ts"))));
  EXPECT_FALSE(test::await(XtreamClient::probeCatchupURL(server.url("/html"))));
  EXPECT_TRUE(test::await(XtreamClient::probeCatchupURL(server.url("/sync"))));
  EXPECT_FALSE(test::await(XtreamClient::probeCatchupURL(server.url("/missing"))));
  EXPECT_EQ(server.requests("/ts")[0].header("Range"), "bytes=0-1023");
}

TEST(XtreamCatchup, DetectionSkipsFutureListingsAndProbesThePanel) {
  // Fixes now at 1700000000. The first listing ended 6400 seconds earlier and can be replayed; the
  // second starts 100000000 seconds later and has to be skipped.
  FakeClock clock(DateTime::fromSecondsSinceEpoch(1700000000).toLocal());
  tools::XtreamPanelOptions options;
  options.clock = &clock;  // the listing lies inside channel 1's archive
  tools::XtreamPanel panel(options);
  XtreamClient client(panel.baseUrl(), "demo", "demo", std::nullopt, clock);
  const nlohmann::json listings = {
      {{"start_timestamp", "1699990000"}, {"stop_timestamp", "1699993600"}},
      {{"start_timestamp", "1800000000"}, {"stop_timestamp", "1800003600"}}};
  EXPECT_EQ(test::await(client.detectCatchupURLMode("1", listings)), "xtream_path");
  const auto seen = panel.server().requests();
  ASSERT_EQ(seen.size(), 1u);
  // The listing runs from 1699990000 to 1699993600, which is 3600 seconds, so the address asks for
  // 60 minutes. rfind with position 0 tests that the path starts this way.
  EXPECT_EQ(seen[0].path.rfind("/timeshift/demo/demo/60/", 0), 0u);

  // Only the streaming form answers: "streaming_php".
  panel.fail("timeshift", test::Reply::withStatus(404));
  panel.fail("timeshift", test::Reply::withStatus(404));
  EXPECT_EQ(test::await(client.detectCatchupURLMode("1", listings)), "streaming_php");
  // Nothing usable: no probe at all.
  panel.server().clearRequests();
  // The start lies ahead of the clock and the end is not a number, so no address can be built from
  // this listing.
  const nlohmann::json future = {{{"start_timestamp", "1800000000"}, {"stop_timestamp", "x"}}};
  // "xtream_path" is also the answer when nothing was probed, so this result alone does not show
  // that the panel supports it.
  EXPECT_EQ(test::await(client.detectCatchupURLMode("1", future)), "xtream_path");
  EXPECT_EQ(panel.server().requestCount(), 0u);
}

}  // namespace
}  // namespace ombrix
