/*
 * Runs the network checks behind a source diagnosis against local servers and follows whole runs
 * of the service that combines them. The probe tests await one check at a time and compare its
 * code and status. The service tests start a run, collect its reports in a RunRecorder and pump
 * events until the stream closes. Time comes from a FakeClock, so a run reaches its time limit
 * only when a test advances the clock. Open connections and pending timers are counted to show
 * that nothing is left behind.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "base/async/clock.h"
#include "core/sources/source_diagnostic_probes.h"
#include "core/sources/source_diagnostic_service.h"
#include "fixtures/test_http_server.h"
#include "runtime/net/source_dns.h"
#include "runtime/telemetry/telemetry.h"
#include "support/diagnostic_loopback.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::RecordedRequest;
using test::Reply;
using test::TestHttpServer;
using Id = DiagnosticCheckId;
using Status = DiagnosticCheckStatus;

using test::dohAnswer;
using test::LoopbackNames;
using test::panelUrl;

TEST(SourceDiagnosticProbes, AnswersOfLoopbackServers) {
  // Host names in this test resolve through this object, so panel.test leads to the local servers.
  LoopbackNames names;
  test::TempDir dir;
  const test::TlsIdentity rightName = test::TlsIdentity::create(dir / "right", {"panel.test"});
  const test::TlsIdentity wrongName = test::TlsIdentity::create(dir / "wrong", {"other.example"});
  // Both authorities are trusted: only the name tells the two servers apart.
  const std::filesystem::path trusted = dir / "trusted.pem";
  {
    // The inner block closes the file, and so flushes it, before the probes are given its path.
    std::ofstream out(trusted);
    for (const auto& file : {rightName.caCertFile, wrongName.caCertFile})
      out << std::ifstream(file).rdbuf();
  }
  TestHttpServer plain;
  TestHttpServer::Options secureOptions;
  secureOptions.tls = rightName;
  TestHttpServer secure(secureOptions);
  TestHttpServer::Options otherOptions;
  otherOptions.tls = wrongName;
  TestHttpServer otherHost(otherOptions);

  // The reply must be in place before the probes run; the health check and the DNS query share
  // this plain server.
  plain.on("GET", "/api/health", Reply::json({{"ok", true}}));
  plain.on("GET", "/dns-query", [](const RecordedRequest& r) {
    EXPECT_EQ(r.header("Accept"), "application/dns-message");
    // DNS over HTTPS sends the query as base64url without padding, so an equals sign would break
    // the format.
    EXPECT_EQ(r.param("dns").find('='), std::string::npos);
    return dohAnswer(r, 0, 1);
  });
  // Response code 3 with no records is how DNS says that a name does not exist.
  plain.on("GET", "/nxdomain/dns-query",
           [](const RecordedRequest& r) { return dohAnswer(r, 3, 0); });
  // The header comes after two blank lines, which a playlist check has to skip.
  plain.on("GET", "/playlist.m3u", Reply::text("\n\n#EXTM3U\n#EXTINF:-1,One\nhttp://x/1\n"));
  plain.on("GET", "/page.html", Reply::text("<html><body>Welcome</body></html>", 200, "text/html"));
  // The status has spaces and capitals and the counts are strings; the check still has to arrive
  // at "active".
  plain.on(
      "GET", "/active/player_api.php",
      Reply::json({{"user_info",
                    {{"status", " ACTIVE "}, {"max_connections", "2"}, {"active_cons", "1"}}}}));
  plain.on("GET", "/expired/player_api.php",
           Reply::json({{"user_info", {{"status", "Expired"}, {"exp_date", "1700000000"}}}}));
  plain.on("GET", "/garbage/player_api.php", Reply::text("not json"));
  std::atomic<uint64_t> streamed{0};
  // The callback returns true every time, so the body has no end on the server side and the client
  // must stop reading. The header is sent only while the counter is 0, so a second request for
  // this path would get a body without it.
  plain.on("GET", "/endless.m3u", Reply::stream([&streamed](std::string& piece) {
             piece = streamed == 0 ? "#EXTM3U\n" : std::string(4096, '#');
             streamed += piece.size();
             return true;
           }));
  secure.on("GET", "/playlist.m3u", Reply::text("#EXTM3U\n"));
  otherHost.on("GET", "/playlist.m3u", Reply::text("#EXTM3U\n"));

  IoSourceDiagnosticProbes probes(
      names.settings(plain.url("/api/health"), plain.url("/dns-query"), trusted));
  auto m3u = [](std::string uri) { return SourceDiagnosticTarget{"m3u", std::move(uri), {}, {}}; };
  auto xtream = [](std::string uri) {
    return SourceDiagnosticTarget{"xtream", std::move(uri), {}, {}};
  };

  EXPECT_EQ(test::await(probes.ombrixService()).code, "ok");
  EXPECT_EQ(test::await(probes.systemDns("panel.test")).code, "ok");
  // A name without addresses and an empty name are told apart: the first was looked up, the second
  // is refused as invalid_host.
  EXPECT_EQ(test::await(probes.systemDns("nowhere.test")).code, "dns_no_answer");
  EXPECT_EQ(test::await(probes.systemDns("")).code, "invalid_host");
  EXPECT_EQ(test::await(probes.publicDns(DiagnosticDnsResolver::google, "panel.test")).code, "ok");
  {
    // Built without the trusted file, since this query goes over plain HTTP.
    SourceDiagnosticProbeSettings s =
        names.settings(plain.url("/api/health"), plain.url("/nxdomain/dns-query"));
    IoSourceDiagnosticProbes nxdomain(std::move(s));
    const DiagnosticProbeResult r =
        test::await(nxdomain.publicDns(DiagnosticDnsResolver::adguard, "panel.test"));
    // A public resolver that knows no address is a warning, not a failure.
    EXPECT_EQ(r.status, Status::warning);
    EXPECT_EQ(r.code, "dns_no_answer");
  }

  // Each row is one provider address with its expected verdict. accountStatus is empty where no
  // account was read, as for the playlists and for a panel reply that is not JSON; an expired
  // account is still returned along with its failure.
  const struct {
    const char* what;
    SourceDiagnosticTarget target;
    Status status;
    std::string code;
    std::optional<std::string> accountStatus;
  } providers[] = {
      {"playlist after blank lines",
       m3u(panelUrl(plain, "/playlist.m3u")),
       Status::passed,
       "ok",
       {}},
      {"a web page", m3u(panelUrl(plain, "/page.html")), Status::failed, "invalid_m3u", {}},
      {"an endless body", m3u(panelUrl(plain, "/endless.m3u")), Status::passed, "ok", {}},
      {"status in capitals", xtream(panelUrl(plain, "/active/player_api.php")), Status::passed,
       "ok", "active"},
      {"expired account", xtream(panelUrl(plain, "/expired/player_api.php")), Status::failed,
       "account_expired", "expired"},
      {"not JSON",
       xtream(panelUrl(plain, "/garbage/player_api.php")),
       Status::failed,
       "unexpected_response",
       {}},
      {"missing", m3u(panelUrl(plain, "/missing")), Status::failed, "http_404", {}},
      {"trusted certificate",
       m3u(panelUrl(secure, "/playlist.m3u", "https")),
       Status::passed,
       "ok",
       {}},
      {"certificate for another host",
       m3u(panelUrl(otherHost, "/playlist.m3u", "https")),
       Status::failed,
       "tls_failed",
       {}},
      {"plain HTTP addressed with https",
       m3u(panelUrl(plain, "/playlist.m3u", "https")),
       Status::failed,
       "tls_failed",
       {}},
  };
  for (const auto& c : providers) {
    const ProviderDiagnosticResult r = test::await(probes.provider(c.target));
    EXPECT_EQ(r.result.status, c.status) << c.what;
    EXPECT_EQ(r.result.code, c.code) << c.what;
    // Failures have to report a latency too.
    EXPECT_TRUE(r.result.latency) << c.what;
    EXPECT_EQ(r.account ? std::optional(r.account->status) : std::nullopt, c.accountStatus)
        << c.what;
    // Checked after every case, so a leaked connection is blamed on the probe that left it open,
    // including the one that cut the endless body.
    EXPECT_EQ(probes.openConnectionCount(), 0u) << c.what;
  }
  // The endless body was asked for its first 64 KiB and cut there.
  const auto endless = plain.requests("/endless.m3u");
  // One request also means that the probe did not try again after cutting the body.
  ASSERT_EQ(endless.size(), 1u);
  EXPECT_EQ(endless[0].header("range"), "bytes=0-65535");

  // A plain address is not_https, which differs from a failed handshake. A certificate for another
  // host and a server that speaks no TLS both give tls_certificate, although the TCP probe
  // succeeds. Without an address both probes stop at the lookup.
  const struct {
    const char* what;
    std::string uri;
    std::string tcp, tls;
  } connections[] = {
      {"plain port", panelUrl(plain, "/x"), "ok", "not_https"},
      {"trusted certificate", panelUrl(secure, "/x", "https"), "ok", "ok"},
      {"certificate for another host", panelUrl(otherHost, "/x", "https"), "ok", "tls_certificate"},
      {"plain HTTP addressed with https", panelUrl(plain, "/x", "https"), "ok", "tls_certificate"},
      {"no address", "https://nowhere.test/x", "dns_lookup_failed", "dns_lookup_failed"},
  };
  for (const auto& c : connections) {
    EXPECT_EQ(test::await(probes.tcp(c.uri)).code, c.tcp) << c.what;
    EXPECT_EQ(test::await(probes.tls(c.uri)).code, c.tls) << c.what;
    EXPECT_EQ(probes.openConnectionCount(), 0u) << c.what;
  }
  // The handshake named the host.
  EXPECT_EQ(secure.requests().empty() ? "panel.test" : secure.requests()[0].serverName,
            "panel.test");
}

TEST(SourceDiagnosticProbes, ServerErrorOverIpv4ThenSuccessOverIpv6) {
  LoopbackNames names;
  // The order matters: the IPv4 server that answers 503 is tried first, then ::1.
  names.addresses = {"127.0.0.1", "::1"};
  TestHttpServer v4;
  v4.on("GET", "/player_api.php", Reply::text("busy", 503));
  std::unique_ptr<TestHttpServer> v6;
  try {
    TestHttpServer::Options options;
    options.ipv6 = true;
    // An address carries a single port, so both servers have to listen on the same number for one
    // URL to reach either of them.
    options.port = v4.port();
    v6 = std::make_unique<TestHttpServer>(options);
  } catch (const std::exception&) {
    // A machine without IPv6 skips the test instead of failing it; GTEST_SKIP returns from the
    // test body.
    GTEST_SKIP() << "no IPv6 loopback";
  }
  if (v6->port() != v4.port()) GTEST_SKIP() << "port taken on ::1";
  v6->on("GET", "/player_api.php", Reply::json({{"user_info", {{"status", "Active"}}}}));
  IoSourceDiagnosticProbes probes(names.settings(v4.url("/api/health"), v4.url("/dns-query")));
  const ProviderDiagnosticResult r = test::await(
      probes.provider(SourceDiagnosticTarget{"xtream", panelUrl(v4, "/player_api.php"), {}, {}}));
  // The 503 from the first address is not the verdict, since the second address gave a usable
  // answer.
  EXPECT_EQ(r.result.code, "ok");
  ASSERT_TRUE(r.account);
  EXPECT_EQ(r.account->status, "active");
  // One request per server: the probe moves on to the next address instead of repeating the first.
  EXPECT_EQ(v4.requestCount(), 1u);
  EXPECT_EQ(v6->requestCount(), 1u);
}

// Collects a run's reports.
struct RunRecorder {
  std::vector<SourceDiagnosticReport> reports;
  bool done = false;
  // Declared last, so it is destroyed first, while the vector that the callbacks write to still
  // exists.
  state::StreamSubscription subscription;
  explicit RunRecorder(const SourceDiagnosticRun& run) {
    // The callbacks hold this, so a recorder must stay where it is for as long as it listens. An
    // error on the stream fails the test, because a run is expected to report trouble in its
    // reports and then close normally.
    subscription = run.stream.listen(state::StreamObserver<SourceDiagnosticReport>{
        [this](const SourceDiagnosticReport& r) { reports.push_back(r); },
        [](std::exception_ptr) { ADD_FAILURE() << "the stream carried an error"; },
        [this] { done = true; }});
  }
  // Needs at least one report: back() on an empty vector is undefined, so callers test for that
  // first.
  const DiagnosticCheck& last(Id id) const { return *reports.back().check(id); }
};

TEST(SourceDiagnosticService, ServersThatNeverAnswerEndAtTheTimeLimit) {
  LoopbackNames names;
  TestHttpServer server;
  // The wildcard route takes the health, DNS and panel requests alike and leaves them without a
  // reply.
  server.on("GET", "*", Reply::hanging());
  FakeClock clock;
  // Kept in a variable so that the test can still ask about connections and cancellation once the
  // run is over.
  auto probes = std::make_shared<IoSourceDiagnosticProbes>(
      names.settings(server.url("/api/health"), server.url("/dns-query")));
  SourceDiagnosticTarget target{
      "xtream", panelUrl(server, "/player_api.php?username=u&password=p"), {}, {}};
  SourceDiagnosticService service(probes, clock);
  const SourceDiagnosticRun run = service.start(target);
  RunRecorder recorder(run);
  // Waits for the four checks that need no HTTP reply from this server. Advancing the clock
  // earlier could end the run while they are still open. The empty test comes first because last()
  // needs a report.
  ASSERT_TRUE(test::processEventsUntil([&] {
    return !recorder.reports.empty() && recorder.last(Id::tcp).status == Status::passed &&
           recorder.last(Id::tls).code == "not_https" && recorder.last(Id::internet).code == "ok" &&
           recorder.last(Id::systemDns).code == "ok";
  }));
  // Everything that waits on the servers is still open.
  EXPECT_GT(probes->openConnectionCount(), 0u);
  // Fires the run's time limit without any real waiting.
  clock.advance(SourceDiagnosticService::kRunLimit);
  ASSERT_TRUE(test::processEventsUntil([&] { return recorder.done; }));
  const SourceDiagnosticReport& closing = recorder.reports.back();
  // Unfinished checks give no ground for blaming the source, so the verdict is inconclusive and
  // not a failure.
  EXPECT_EQ(closing.outcome, DiagnosticOutcome::inconclusive);
  EXPECT_TRUE(closing.finishedAt);
  // Checks that were open at the limit keep the status running in the closing report; they are not
  // turned into failures.
  for (Id id : {Id::ombrixService, Id::cloudflareDns, Id::googleDns, Id::adguardDns,
                Id::providerService, Id::account}) {
    EXPECT_EQ(closing.check(id)->status, Status::running) << toString(id);
    EXPECT_EQ(closing.check(id)->code, "running") << toString(id);
  }
  // Ending the run has to cancel the probes, which closes the connections to the hanging server.
  EXPECT_EQ(probes->openConnectionCount(), 0u);
  EXPECT_TRUE(probes->isCancelled());
  // Results that arrive afterwards are dropped.
  const size_t count = recorder.reports.size();
  // Gives late results a chance to arrive, so that the unchanged count means something.
  QCoreApplication::processEvents();
  EXPECT_EQ(recorder.reports.size(), count);
}

TEST(SourceDiagnosticService, RunsToAVerdictAndCancelsOnce) {
  LoopbackNames names;
  TestHttpServer server;
  server.on("GET", "/api/health", Reply::json({{"ok", true}}));
  server.on("GET", "/dns-query", [](const RecordedRequest& r) { return dohAnswer(r, 0, 1); });
  server.on("GET", "/playlist.m3u", Reply::text("#EXTM3U\n"));
  FakeClock clock;
  SourceDiagnosticTarget target{"m3u", panelUrl(server, "/playlist.m3u"), {}, {}};
  // With these counts in the target, the catalogue check is already ok in the first report, before
  // any network result.
  target.catalogue.movies = 1;
  target.catalogue.epgPrograms = 1;
  {
    SourceDiagnosticService service(std::make_shared<IoSourceDiagnosticProbes>(names.settings(
                                        server.url("/api/health"), server.url("/dns-query"))),
                                    clock);
    // The recorder subscribes after start, yet it must still receive the initial report.
    const SourceDiagnosticRun run = service.start(target);
    RunRecorder recorder(run);
    ASSERT_TRUE(test::processEventsUntil([&] { return recorder.done; }));
    // The initial report, one per network check, the verdict.
    ASSERT_EQ(recorder.reports.size(), 12u);
    EXPECT_EQ(recorder.reports.front().outcome, DiagnosticOutcome::running);
    EXPECT_EQ(recorder.reports.front().check(Id::catalogue)->code, "ok");
    EXPECT_EQ(recorder.reports.back().outcome, DiagnosticOutcome::healthy);
    // A playlist has no account and this address has no TLS. Neither check can pass, and the
    // source still counts as healthy.
    EXPECT_EQ(recorder.last(Id::account).code, "m3u_source");
    EXPECT_EQ(recorder.last(Id::tls).status, Status::unavailable);
    EXPECT_EQ(recorder.reports.back().connectionType, "ethernet");
    // Cancelling after the end does nothing.
    test::await(run.cancel());
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.reports.size(), 12u);
  }
  {
    // From here on the playlist request gets no answer, so the run cannot finish by itself before
    // it is cancelled.
    server.on("GET", "/playlist.m3u", Reply::hanging());
    SourceDiagnosticService service(std::make_shared<IoSourceDiagnosticProbes>(names.settings(
                                        server.url("/api/health"), server.url("/dns-query"))),
                                    clock);
    const SourceDiagnosticRun run = service.start(target);
    RunRecorder recorder(run);
    // Cancels only after a first report has come in, so the run is known to be under way.
    ASSERT_TRUE(test::processEventsUntil([&] { return !recorder.reports.empty(); }));
    // Cancelled twice on purpose: the second call must complete as well and must not add another
    // report.
    test::await(run.cancel());
    test::await(run.cancel());
    ASSERT_TRUE(test::processEventsUntil([&] { return recorder.done; }));
    size_t cancelled = 0;
    // The comparison is evaluated before the addition, so each cancelled report adds 1.
    for (const auto& r : recorder.reports) cancelled += r.outcome == DiagnosticOutcome::cancelled;
    EXPECT_EQ(cancelled, 1u);
    EXPECT_EQ(recorder.reports.back().outcome, DiagnosticOutcome::cancelled);
    // A timer left over from the run limit would otherwise fire later for a run that has ended.
    EXPECT_EQ(clock.pendingTimers(), 0u);
  }
}

TEST(SourceDiagnosticService, AnEscapingErrorEndsInconclusiveAndIsReportedRedacted) {
  LoopbackNames names;
  TestHttpServer server;
  server.on("GET", "*", Reply::text("#EXTM3U\n"));
  FakeClock clock;
  // Passed to the service by pointer, so it is declared before the service and outlives it.
  RecordingTelemetry telemetry;
  // A host that cannot be written as a DNS query (its last label is empty)
  // makes the public resolver probes throw.
  SourceDiagnosticTarget target{
      "m3u",
      "http://panel.test.:" + std::to_string(server.port()) + "/get.php?password=s3cret",
      {},
      {}};
  SourceDiagnosticService service(std::make_shared<IoSourceDiagnosticProbes>(names.settings(
                                      server.url("/api/health"), server.url("/dns-query"))),
                                  clock, &telemetry);
  const SourceDiagnosticRun run = service.start(target);
  RunRecorder recorder(run);
  ASSERT_TRUE(test::processEventsUntil([&] { return recorder.done; }));
  // The error ends the run with a verdict and a normal close; it does not reach the listener as a
  // stream error.
  EXPECT_EQ(recorder.reports.back().outcome, DiagnosticOutcome::inconclusive);
  const auto exceptions = telemetry.exceptions();
  // Three public resolvers are asked for the same bad name, but the run is reported once.
  ASSERT_EQ(exceptions.size(), 1u);
  const auto& report = exceptions[0];
  EXPECT_EQ(report.hint, "source diagnostic probe execution failed");
  EXPECT_EQ(report.tags.at("feature"), "source_diagnostic");
  EXPECT_EQ(report.tags.at("diagnostic.stage"), "run_probes");
  // The source type goes along as context, so reports can be sorted without the address.
  EXPECT_EQ(report.contexts.at("diagnostic").at("source_type"), "m3u");
  // The password is part of the target's address, and the reported text must not repeat it.
  EXPECT_EQ(report.errorText.find("s3cret"), std::string::npos);
}

}  // namespace
}  // namespace ombrix
