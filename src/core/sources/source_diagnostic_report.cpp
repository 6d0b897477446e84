/*
 * Turns the enums of a diagnostic run into fixed text and renders a finished or partial report as
 * "key=value" lines that can be shared. The toString functions give the camelCase names, while
 * shareIdOf gives the snake_case keys of the shared text and falls back to toString where both
 * agree. toShareText builds all lines first and redacts last, so redaction also covers text that
 * came from checks, account and version. Nothing here changes an existing report: copyWith works
 * on a copy and the other methods only read.
 */
#include "core/sources/source_diagnostic_report.h"

#include "base/text/ascii_text.h"

namespace ombrix {

const char* toString(DiagnosticCheckStatus status) {
  switch (status) {
    case DiagnosticCheckStatus::pending:
      return "pending";
    case DiagnosticCheckStatus::running:
      return "running";
    case DiagnosticCheckStatus::passed:
      return "passed";
    case DiagnosticCheckStatus::warning:
      return "warning";
    case DiagnosticCheckStatus::failed:
      return "failed";
    case DiagnosticCheckStatus::unavailable:
      return "unavailable";
  }
  // Reached only by a value that matches no case. With no default label in the switch, compilers
  // can warn when a new enumerator is not handled.
  return "pending";
}

const char* toString(DiagnosticCheckId id) {
  switch (id) {
    case DiagnosticCheckId::internet:
      return "internet";
    case DiagnosticCheckId::ombrixService:
      return "ombrixService";
    case DiagnosticCheckId::systemDns:
      return "systemDns";
    case DiagnosticCheckId::cloudflareDns:
      return "cloudflareDns";
    case DiagnosticCheckId::googleDns:
      return "googleDns";
    case DiagnosticCheckId::adguardDns:
      return "adguardDns";
    case DiagnosticCheckId::tcp:
      return "tcp";
    case DiagnosticCheckId::tls:
      return "tls";
    case DiagnosticCheckId::providerService:
      return "providerService";
    case DiagnosticCheckId::account:
      return "account";
    case DiagnosticCheckId::catalogue:
      return "catalogue";
    case DiagnosticCheckId::epg:
      return "epg";
  }
  return "internet";
}

const char* shareIdOf(DiagnosticCheckId id) {
  switch (id) {
    case DiagnosticCheckId::ombrixService:
      return "ombrix_service";
    case DiagnosticCheckId::systemDns:
      return "system_dns";
    case DiagnosticCheckId::cloudflareDns:
      return "cloudflare_dns";
    case DiagnosticCheckId::googleDns:
      return "google_dns";
    case DiagnosticCheckId::adguardDns:
      return "adguard_dns";
    case DiagnosticCheckId::providerService:
      return "provider_service";
    // Ids that land here have one-word names, such as "tcp" or "epg", which read the same in both
    // styles. A new id of several words needs its own case, or its camelCase name ends up in the
    // shared text.
    default:
      return toString(id);
  }
}

const char* toString(DiagnosticOutcome outcome) {
  switch (outcome) {
    case DiagnosticOutcome::notRun:
      return "notRun";
    case DiagnosticOutcome::running:
      return "running";
    case DiagnosticOutcome::healthy:
      return "healthy";
    case DiagnosticOutcome::networkIssue:
      return "networkIssue";
    case DiagnosticOutcome::dnsIssue:
      return "dnsIssue";
    case DiagnosticOutcome::providerIssue:
      return "providerIssue";
    case DiagnosticOutcome::tlsIssue:
      return "tlsIssue";
    case DiagnosticOutcome::accountIssue:
      return "accountIssue";
    case DiagnosticOutcome::localCatalogueIssue:
      return "localCatalogueIssue";
    case DiagnosticOutcome::inconclusive:
      return "inconclusive";
    case DiagnosticOutcome::cancelled:
      return "cancelled";
  }
  return "notRun";
}

// Letter case is ignored, so "Active" counts as healthy; any status other than that one word does
// not.
bool DiagnosticAccount::isHealthy() const { return asciiLowered(status) == "active"; }

// An unset change keeps the current value, so this can replace an account, connection type or
// finish time but cannot clear one. The checks are replaced as a whole list, not merged by id.
SourceDiagnosticReport SourceDiagnosticReport::copyWith(Changes changes) const {
  SourceDiagnosticReport out = *this;
  if (changes.account) out.account = std::move(changes.account);
  if (changes.checks) out.checks = std::move(*changes.checks);
  if (changes.connectionType) out.connectionType = std::move(changes.connectionType);
  if (changes.finishedAt) out.finishedAt = changes.finishedAt;
  if (changes.outcome) out.outcome = *changes.outcome;
  return out;
}

// Returns the first match, or null if the report has no such check. The pointer refers into this
// report's own list, so it must not outlive the report or a replacement of its checks.
const DiagnosticCheck* SourceDiagnosticReport::check(DiagnosticCheckId id) const {
  for (const DiagnosticCheck& c : checks)
    if (c.id == id) return &c;
  return nullptr;
}

namespace {

// Converting to UTC first keeps the text independent of the time zone the value was in.
std::string utcStamp(const DateTime& at) { return at.toUtc().toIso8601String(); }

}  // namespace

std::string SourceDiagnosticReport::toShareText(const std::string& appVersion,
                                                const std::vector<std::string>& redactedValues,
                                                bool includeAccount) const {
  std::vector<std::string> lines;
  lines.emplace_back("Ombrix Doctor");
  lines.push_back("version=" + appVersion);
  lines.emplace_back("platform=linux");
  // A run that has not finished is stamped with its start time.
  lines.push_back("timestamp=" + utcStamp(finishedAt.value_or(startedAt)));
  lines.push_back("source_type=" + sourceType);
  lines.push_back("connection=" + connectionType.value_or("unknown"));
  lines.push_back(std::string("outcome=") + toString(outcome));
  for (const DiagnosticCheck& c : checks) {
    // The count is divided by 1000 before the "ms" label, so 12345 prints as "12ms"; a check
    // without a latency prints "na".
    const std::string latencyText =
        c.latency ? std::to_string(c.latency->count() / 1000) + "ms" : std::string("na");
    // A passed system DNS check with code "ok" and that latency gives "system_dns=passed,ok,12ms".
    lines.push_back(std::string(shareIdOf(c.id)) + "=" + toString(c.status) + "," + c.code + "," +
                    latencyText);
  }
  if (includeAccount && account) {
    lines.push_back("account_status=" + account->status);
    lines.push_back("connections=" + std::to_string(account->activeConnections) + "/" +
                    std::to_string(account->maxConnections));
    if (account->expiresAt) lines.push_back("account_expiration=" + utcStamp(*account->expiresAt));
  }
  if (catalogue) {
    lines.push_back("catalogue_movies=" + std::to_string(catalogue->movies));
    lines.push_back("catalogue_series=" + std::to_string(catalogue->series));
    lines.push_back("catalogue_live=" + std::to_string(catalogue->live));
    // Provider counts are left out when absent, which keeps an unknown count distinct from a real
    // 0.
    if (catalogue->providerMovies)
      lines.push_back("provider_movies=" + std::to_string(*catalogue->providerMovies));
    if (catalogue->providerSeries)
      lines.push_back("provider_series=" + std::to_string(*catalogue->providerSeries));
    if (catalogue->providerLive)
      lines.push_back("provider_live=" + std::to_string(*catalogue->providerLive));
    lines.push_back("epg_programs=" + std::to_string(catalogue->epgPrograms));
  }

  // Newlines go between lines only, so the text does not end with one.
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text += '\n';
    text += lines[i];
  }
  static const std::string kRedacted = "[redacted]";
  // Values are applied in list order, each to the text left by the one before, and matching is
  // case-sensitive.
  for (const std::string& value : redactedValues) {
    // An empty value would match at every position without moving `from` forward, and the loop
    // below would never end.
    if (value.empty()) continue;
    std::string out;
    size_t from = 0;
    // Copies the stretch before each match, then the marker, and resumes behind the match. For
    // "a=xy,b=xy" and "xy", matches at 2 and 7 give "a=[redacted],b=[redacted]". The search runs
    // on the old text, so an inserted marker is not rescanned for the same value.
    for (size_t at = text.find(value); at != std::string::npos; at = text.find(value, from)) {
      out.append(text, from, at - from);
      out += kRedacted;
      from = at + value.size();
    }
    // Adds the tail after the last match, or the whole text if nothing matched.
    out.append(text, from, std::string::npos);
    text = std::move(out);
  }
  return text;
}

}  // namespace ombrix
