#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/time/date_time.h"

namespace ombrix {

// The state of one check of a diagnostic. `pending` serves views of a run
// that has not started; the probes and the service never produce it.
enum class DiagnosticCheckStatus { pending, running, passed, warning, failed, unavailable };

// The twelve checks, in the order of every report and of the screen.
enum class DiagnosticCheckId {
  internet,
  ombrixService,
  systemDns,
  cloudflareDns,
  googleDns,
  adguardDns,
  tcp,
  tls,
  providerService,
  account,
  catalogue,
  epg,
};
inline constexpr std::array<DiagnosticCheckId, 12> kDiagnosticCheckIds = {
    DiagnosticCheckId::internet,
    DiagnosticCheckId::ombrixService,
    DiagnosticCheckId::systemDns,
    DiagnosticCheckId::cloudflareDns,
    DiagnosticCheckId::googleDns,
    DiagnosticCheckId::adguardDns,
    DiagnosticCheckId::tcp,
    DiagnosticCheckId::tls,
    DiagnosticCheckId::providerService,
    DiagnosticCheckId::account,
    DiagnosticCheckId::catalogue,
    DiagnosticCheckId::epg};

// The verdict of a run; `notRun` serves views before a first run.
enum class DiagnosticOutcome {
  notRun,
  running,
  healthy,
  networkIssue,
  dnsIssue,
  providerIssue,
  tlsIssue,
  accountIssue,
  localCatalogueIssue,
  inconclusive,
  cancelled,
};

// The value names ("passed", "ombrixService", "dnsIssue").
const char* toString(DiagnosticCheckStatus status);
const char* toString(DiagnosticCheckId id);
const char* toString(DiagnosticOutcome outcome);
// The id of a check in the share text ("ombrix_service", "system_dns").
const char* shareIdOf(DiagnosticCheckId id);

using DiagnosticLatency = std::chrono::microseconds;

// What one probe found: "ok" or a short failure code, and the time it took
// (none for results decided before any measurement).
struct DiagnosticProbeResult {
  DiagnosticCheckStatus status = DiagnosticCheckStatus::pending;
  std::string code;
  std::optional<DiagnosticLatency> latency;
  friend bool operator==(const DiagnosticProbeResult&, const DiagnosticProbeResult&) = default;
};

struct DiagnosticConnectionResult {
  std::string connectionType;  // "ethernet", "wifi", "mobile", "vpn", "other", "offline", "unknown"
  DiagnosticProbeResult result;
};

// The provider account as the diagnostic sees it.
struct DiagnosticAccount {
  std::string status = "unknown";  // "active", "expired", "disabled", "banned" or "unknown"
  std::optional<DateTime> expiresAt;
  int64_t activeConnections = 0;
  int64_t maxConnections = 0;
  bool isHealthy() const;
  friend bool operator==(const DiagnosticAccount&, const DiagnosticAccount&) = default;
};

struct ProviderDiagnosticResult {
  DiagnosticProbeResult result;
  std::optional<DiagnosticAccount> account;
};

// The source's data on this device.
struct DiagnosticCatalogue {
  int64_t movies = 0;
  int64_t series = 0;
  int64_t live = 0;
  // What the provider listed at the last sync of each type.
  std::optional<int64_t> providerMovies;
  std::optional<int64_t> providerSeries;
  std::optional<int64_t> providerLive;
  int64_t epgPrograms = 0;
  std::optional<DateTime> lastSyncedAt;

  bool allProviderCountsKnown() const { return providerMovies && providerSeries && providerLive; }
  friend bool operator==(const DiagnosticCatalogue&, const DiagnosticCatalogue&) = default;
};

// What one run tests. `uri` gives the host, port and scheme of the network
// probes and is the address the provider probe requests; for an Xtream
// source it holds the account's credentials in its query (never log it).
// `accountUri`: for a playlist that is a panel's export address, the player
// API address of the same account.
struct SourceDiagnosticTarget {
  std::string sourceType;  // "xtream" or "m3u"
  std::string uri;
  std::optional<std::string> accountUri;
  DiagnosticCatalogue catalogue;
  bool isXtream() const { return sourceType == "xtream"; }
  friend bool operator==(const SourceDiagnosticTarget&, const SourceDiagnosticTarget&) = default;
};

// One line of a report.
struct DiagnosticCheck {
  DiagnosticCheckId id = DiagnosticCheckId::internet;
  DiagnosticCheckStatus status = DiagnosticCheckStatus::pending;
  std::string code;
  std::optional<DiagnosticLatency> latency;
  friend bool operator==(const DiagnosticCheck&, const DiagnosticCheck&) = default;
};

// One complete state of a diagnostic run. Immutable: a run publishes a new
// report for every change.
struct SourceDiagnosticReport {
  DateTime startedAt;
  std::optional<DateTime> finishedAt;
  std::string sourceType;
  std::optional<std::string> connectionType;
  DiagnosticOutcome outcome = DiagnosticOutcome::notRun;
  std::vector<DiagnosticCheck> checks;
  std::optional<DiagnosticAccount> account;
  std::optional<DiagnosticCatalogue> catalogue;

  struct Changes {
    std::optional<DiagnosticAccount> account;
    std::optional<std::vector<DiagnosticCheck>> checks;
    std::optional<std::string> connectionType;
    std::optional<DateTime> finishedAt;
    std::optional<DiagnosticOutcome> outcome;
  };
  // A copy with the given fields replaced; an omitted one keeps its value.
  SourceDiagnosticReport copyWith(Changes changes) const;
  // The first check with that id.
  const DiagnosticCheck* check(DiagnosticCheckId id) const;

  // The plain-text form for support: fixed English "key=value" lines, each
  // non-empty value of `redactedValues` (in order) replaced by "[redacted]"
  // wherever it occurs. `appVersion` is "<version>+<build>". Never fails.
  std::string toShareText(const std::string& appVersion,
                          const std::vector<std::string>& redactedValues,
                          bool includeAccount) const;
};

}  // namespace ombrix
