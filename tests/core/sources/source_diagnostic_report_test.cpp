/*
 * Pins down the text a diagnostic report is shared as, the single verdict drawn from its checks,
 * and the pure helper rules of the network probes; nothing here opens a connection. Share text
 * cases fill a report by hand and compare exact strings. Verdict cases start from a report with
 * every check passed and alter copies of it, so one shared base serves the whole table. Probe
 * cases call static functions directly with literal input and compare the returned bytes, numbers
 * or words.
 */
#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "core/sources/source_diagnostic_probes.h"
#include "core/sources/source_diagnostic_service.h"

namespace ombrix {
namespace {

using Id = DiagnosticCheckId;
using Status = DiagnosticCheckStatus;
using Outcome = DiagnosticOutcome;
using std::chrono::microseconds;

// Leaving the latency out makes the share text print "na" for the check, which differs from a
// measured time below one millisecond, printed as "0ms".
DiagnosticCheck check(Id id, Status status, std::string code,
                      std::optional<microseconds> latency = std::nullopt) {
  return DiagnosticCheck{id, status, std::move(code), latency};
}

// A finished report with every check passed and local data present.
SourceDiagnosticReport healthyReport() {
  SourceDiagnosticTarget target;
  target.sourceType = "xtream";
  target.catalogue.movies = 3;
  target.catalogue.epgPrograms = 10;
  // The list of checks comes from initialReport, so the loop below only rewrites status and code
  // and adds no check of its own. A default start time is enough because the verdict cases compare
  // no times.
  SourceDiagnosticReport report = SourceDiagnosticService::initialReport(target, DateTime());
  for (DiagnosticCheck& c : report.checks) {
    c.status = Status::passed;
    c.code = "ok";
  }
  return report;
}

// Takes the report by value, so the caller's report stays untouched and calls can be nested to
// alter several checks. An id that the report does not contain changes nothing and raises no
// error, so a case naming one would silently judge the unaltered report.
SourceDiagnosticReport with(SourceDiagnosticReport report, Id id, Status status,
                            std::string code = "x") {
  for (DiagnosticCheck& c : report.checks) {
    if (c.id != id) continue;
    c.status = status;
    // Moving the code relies on an id occurring at most once in a report; a second match would get
    // a moved-from string.
    c.code = std::move(code);
  }
  return report;
}

TEST(SourceDiagnosticShareText, EveryKindOfLineInOrder) {
  SourceDiagnosticReport report;
  report.startedAt = DateTime::utc(2025, 3, 14, 9, 0, 0);
  // The finish time lies 589000 microseconds after 09:26:53 and well after the start at 09:00:00.
  // The expected timestamp ends in 53.589Z, which shows that the finish time is the one printed.
  report.finishedAt = DateTime::fromMicrosecondsSinceEpoch(
      DateTime::utc(2025, 3, 14, 9, 26, 53).microsecondsSinceEpoch() + 589000);
  report.sourceType = "xtream";
  report.connectionType = "wifi";
  report.outcome = Outcome::dnsIssue;
  // Latencies are cut down to whole milliseconds, not rounded: 12345 microseconds become 12ms and
  // 999 become 0ms. The checks are printed in the order of this list.
  report.checks = {check(Id::internet, Status::passed, "ok", microseconds(12'345)),
                   check(Id::ombrixService, Status::failed, "http_503", microseconds(999)),
                   check(Id::tcp, Status::passed, "ok", microseconds(38'000)),
                   check(Id::tls, Status::unavailable, "not_https"),
                   check(Id::providerService, Status::running, "running"),
                   check(Id::epg, Status::warning, "epg_empty")};
  // The extra 123456 microseconds reach below the millisecond, so the expiration is printed with
  // six decimals, while the timestamp above, with nothing below the millisecond, has three.
  report.account =
      DiagnosticAccount{"active",
                        DateTime::fromMicrosecondsSinceEpoch(
                            DateTime::utc(2026, 1, 2, 3, 4, 5).microsecondsSinceEpoch() + 123456),
                        1, 2};
  DiagnosticCatalogue local;
  local.movies = 120;
  local.series = 4;
  local.live = 1500;
  local.providerMovies = 130;
  local.providerLive = 1600;
  local.epgPrograms = 42000;
  // The expected text has no line for the sync time, so the comparison also fails if one is ever
  // added.
  local.lastSyncedAt = DateTime::utc(2025, 3, 1);
  report.catalogue = local;

  // Comparing the whole string fixes the order of the lines, the wording of each key and the
  // missing newline at the end.
  EXPECT_EQ(report.toShareText("1.4.0+77", {}, true),
            "Ombrix Doctor\n"
            "version=1.4.0+77\n"
            "platform=linux\n"
            "timestamp=2025-03-14T09:26:53.589Z\n"
            "source_type=xtream\n"
            "connection=wifi\n"
            "outcome=dnsIssue\n"
            "internet=passed,ok,12ms\n"
            "ombrix_service=failed,http_503,0ms\n"
            "tcp=passed,ok,38ms\n"
            "tls=unavailable,not_https,na\n"
            "provider_service=running,running,na\n"
            "epg=warning,epg_empty,na\n"
            "account_status=active\n"
            "connections=1/2\n"
            "account_expiration=2026-01-02T03:04:05.123456Z\n"
            "catalogue_movies=120\n"
            "catalogue_series=4\n"
            "catalogue_live=1500\n"
            "provider_movies=130\n"
            "provider_live=1600\n"
            "epg_programs=42000");
}

TEST(SourceDiagnosticShareText, OptionalPartsAndRedaction) {
  SourceDiagnosticReport report;
  report.startedAt = DateTime::utc(2025, 1, 1, 8, 0, 0);
  report.sourceType = "m3u";
  report.outcome = Outcome::inconclusive;
  // With no expiration the account_expiration line is left out altogether, whereas zero
  // connections still print as "0/0".
  report.account = DiagnosticAccount{"expired", std::nullopt, 0, 0};
  // No finishedAt: stamped with startedAt; no connection: "unknown"; no
  // checks: the outcome line is followed by the account lines.
  EXPECT_EQ(report.toShareText("1+1", {}, true),
            "Ombrix Doctor\nversion=1+1\nplatform=linux\ntimestamp=2025-01-01T08:00:00.000Z\n"
            "source_type=m3u\nconnection=unknown\noutcome=inconclusive\n"
            "account_status=expired\nconnections=0/0");
  // Without includeAccount no account line is written.
  EXPECT_EQ(report.toShareText("1+1", {}, false).find("account"), std::string::npos);

  // Redaction: every occurrence, in list order, keys included; an empty
  // value changes nothing; the first of two nested values wins.
  EXPECT_EQ(report.toShareText("1+1", {"", "account", "acc"}, true).find("account"),
            std::string::npos);
  // The longer value is replaced first, so "expi" finds nothing left to match and the status is
  // hidden whole.
  const std::string nested = report.toShareText("1+1", {"expired", "expi"}, true);
  EXPECT_NE(nested.find("account_status=[redacted]"), std::string::npos);
  // In this order "expi" turns "expired" into "[redacted]red", after which "expired" no longer
  // matches and its tail stays visible. A value that contains another one therefore has to come
  // first in the list to be hidden whole.
  const std::string inner = report.toShareText("1+1", {"expi", "expired"}, true);
  EXPECT_NE(inner.find("account_status=[redacted]red"), std::string::npos);
}

// Rows are tried from the top and the first match decides. Several cases also break a check that
// belongs to a lower row, so swapping rows makes them fail: case 1 fails tls as well, yet must
// give networkIssue and not tlsIssue.
TEST(SourceDiagnosticVerdict, FirstMatchingRowInOrder) {
  const SourceDiagnosticReport ok = healthyReport();
  SourceDiagnosticReport expired = ok;
  expired.account = DiagnosticAccount{"Expired", std::nullopt, 0, 0};
  // A failed tls check sits below the account row. If "ACTIVE" were compared with regard to case,
  // this report would give accountIssue instead of tlsIssue.
  SourceDiagnosticReport activeAccount = with(ok, Id::tls, Status::failed);
  activeAccount.account = DiagnosticAccount{"ACTIVE", std::nullopt, 0, 0};
  // Fails the service and all four resolvers but leaves the internet check passed, so row 1 cannot
  // match and row 2 has to. With one public resolver still passing, a failed system resolver is a
  // dnsIssue instead, as case 3 shows.
  auto allDnsDown = [&] {
    SourceDiagnosticReport r = with(ok, Id::ombrixService, Status::failed);
    for (Id id : {Id::systemDns, Id::cloudflareDns, Id::googleDns, Id::adguardDns})
      r = with(r, id, Status::failed);
    return r;
  };
  // The code of a check can matter as much as its status: a failed provider check gives
  // accountIssue with "http_403" but providerIssue with "http_500". The row text is printed when a
  // case fails.
  const struct {
    const char* row;
    SourceDiagnosticReport report;
    Outcome outcome;
  } cases[] = {
      {"1 internet and service failed",
       with(with(with(ok, Id::internet, Status::failed), Id::ombrixService, Status::failed),
            Id::tls, Status::failed),
       Outcome::networkIssue},
      {"2 service and every resolver failed", allDnsDown(), Outcome::networkIssue},
      {"3 system DNS failed, a public one passed",
       with(with(ok, Id::systemDns, Status::failed), Id::tcp, Status::failed), Outcome::dnsIssue},
      {"4 account not active", with(expired, Id::tls, Status::failed), Outcome::accountIssue},
      {"5 provider refused", with(ok, Id::providerService, Status::failed, "http_403"),
       Outcome::accountIssue},
      {"6 tls failed", with(with(ok, Id::tls, Status::failed), Id::tcp, Status::failed),
       Outcome::tlsIssue},
      {"7 tcp failed", with(with(ok, Id::tcp, Status::failed), Id::catalogue, Status::warning),
       Outcome::providerIssue},
      {"8 provider failed", with(ok, Id::providerService, Status::failed, "http_500"),
       Outcome::providerIssue},
      {"9 catalogue empty",
       with(with(ok, Id::catalogue, Status::warning), Id::internet, Status::failed),
       Outcome::localCatalogueIssue},
      {"10 guide empty", with(ok, Id::epg, Status::warning), Outcome::localCatalogueIssue},
      {"11 another check failed", with(ok, Id::internet, Status::failed), Outcome::inconclusive},
      {"12 otherwise (public resolvers, warnings and unavailable do not count)",
       with(with(with(ok, Id::googleDns, Status::failed), Id::tls, Status::unavailable),
            Id::adguardDns, Status::warning),
       Outcome::healthy},
      {"an active account in capitals is no account issue", activeAccount, Outcome::tlsIssue},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SourceDiagnosticService::classify(c.report), c.outcome) << c.row;
}

TEST(SourceDiagnosticProbes, DnsQueryLayout) {
  const std::string query = IoSourceDiagnosticProbes::dnsQuery("panel.example.com");
  // The length is given explicitly because the bytes contain zeros, at which a plain C string
  // would end. The 33 bytes are 10 of header, 6 + 8 + 4 for the labels with their length bytes, 1
  // terminator and 4 for type and class. The literal is split after \x07 and \x03 because the "e"
  // and "c" that follow are hex digits and would be read as part of the escape.
  const std::string expected(
      "\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00"
      "\x05panel\x07"
      "example\x03"
      "com\x00\x00\x01\x00\x01",
      33);
  // The two extra bytes are the query id, which is left out of the comparison. Stopping here on a
  // wrong size keeps the indexing and substr below within the string.
  ASSERT_EQ(query.size(), 2 + expected.size());
  EXPECT_EQ(query.substr(2), expected);
  // The id is read with the high byte first. The casts keep a byte of 0x80 or above from turning
  // negative where char is signed.
  const int id = (uint8_t(query[0]) << 8) | uint8_t(query[1]);
  EXPECT_LE(id, 65534);

  // One name for each broken rule: a label of 64 characters, an empty label in the middle, an
  // empty label after a trailing dot, and a character outside ASCII.
  for (const std::string& bad : {std::string(64, 'a') + ".example", std::string("a..b"),
                                 std::string("panel.example."), std::string("pänel.example")}) {
    // A try block instead of EXPECT_THROW lets the message be checked too; ADD_FAILURE is reached
    // only when a bad name is accepted.
    try {
      IoSourceDiagnosticProbes::dnsQuery(bad);
      ADD_FAILURE() << bad;
    } catch (const FormatException& e) {
      EXPECT_STREQ(e.what(), "Invalid DNS hostname") << bad;
    }
  }
  // 63 characters is the longest label allowed, so this is the accepted side of the limit that the
  // 64-character name above crosses.
  EXPECT_NO_THROW(IoSourceDiagnosticProbes::dnsQuery(std::string(63, 'a') + ".example"));
}

TEST(SourceDiagnosticProbes, SmallRules) {
  // The scheme supplies the port only when the address names none; an explicit 8443 wins over the
  // 443 of https.
  EXPECT_EQ(IoSourceDiagnosticProbes::portOf("https://panel.example/x"), 443);
  EXPECT_EQ(IoSourceDiagnosticProbes::portOf("http://panel.example/x"), 80);
  EXPECT_EQ(IoSourceDiagnosticProbes::portOf("https://panel.example:8443/x"), 8443);
  // The status is trimmed and lowercased before it is looked up, and a word that is not recognised
  // becomes "unknown" instead of being passed through.
  EXPECT_EQ(IoSourceDiagnosticProbes::canonicalAccountStatus(" ACTIVE "), "active");
  EXPECT_EQ(IoSourceDiagnosticProbes::canonicalAccountStatus("Banned"), "banned");
  EXPECT_EQ(IoSourceDiagnosticProbes::canonicalAccountStatus("trial"), "unknown");
  // Ethernet wins although wifi is listed first, so the result follows a ranking and not the order
  // of the list.
  EXPECT_EQ(IoSourceDiagnosticProbes::connectionTypeOf({"wifi", "ethernet"}), "ethernet");
  EXPECT_EQ(IoSourceDiagnosticProbes::connectionTypeOf({"bluetooth"}), "other");
}

}  // namespace
}  // namespace ombrix
