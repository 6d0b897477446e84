#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/sources/source_diagnostic_report.h"
#include "runtime/net/diagnostic_dns_resolver.h"

namespace ombrix {

namespace http {
class HttpClient;
}

// Where and how the probes reach out. `defaults()` reads the process's
// settings; tests point every address at loopback servers.
struct SourceDiagnosticProbeSettings {
  // GET target of the service check: the backend's scheme and authority
  // followed by "/api/health".
  std::string healthUrl;
  DnsOverHttpsEndpoints publicResolvers;
  // Extra trust anchors for every TLS connection of the probes (private CAs).
  std::optional<std::filesystem::path> caFile;
  // The device's connection kinds (see currentConnectionKinds); may throw.
  std::function<std::set<std::string>()> connectionKinds;
  // The platform's name lookup (any family), addresses as text.
  std::function<QCoro::Task<std::vector<std::string>>(std::string host)> systemLookup;

  static SourceDiagnosticProbeSettings defaults();
};

// The network measurements of one diagnostic run: network access, the
// product's backend, system and public DNS, TCP, TLS and the provider's own
// answer. Every failure a network can produce is a result with a code; what
// propagates is a host that cannot be written as a DNS query or a fault of
// the program.
//
// All probes may run at once. One probe set serves one run; after `cancel`
// it is spent (open sockets and clients are aborted at once; a pending
// system lookup ends by its own 20-second limit).
//
// Thread affinity: the UI thread.
class IoSourceDiagnosticProbes {
 public:
  static constexpr std::chrono::milliseconds kConnectLimit{3000};
  static constexpr std::chrono::milliseconds kReceiveLimit{5000};
  static constexpr std::chrono::milliseconds kLookupLimit{20000};
  static constexpr std::chrono::milliseconds kProviderConnectLimit{30000};
  static constexpr size_t kBodyLimit = 65536;

  explicit IoSourceDiagnosticProbes(
      SourceDiagnosticProbeSettings settings = SourceDiagnosticProbeSettings::defaults());
  ~IoSourceDiagnosticProbes();
  IoSourceDiagnosticProbes(const IoSourceDiagnosticProbes&) = delete;
  IoSourceDiagnosticProbes& operator=(const IoSourceDiagnosticProbes&) = delete;

  QCoro::Task<DiagnosticConnectionResult> connection();
  QCoro::Task<DiagnosticProbeResult> ombrixService();
  QCoro::Task<DiagnosticProbeResult> systemDns(std::string host);
  QCoro::Task<DiagnosticProbeResult> publicDns(DiagnosticDnsResolver resolver, std::string host);
  QCoro::Task<DiagnosticProbeResult> tcp(std::string uri);
  QCoro::Task<DiagnosticProbeResult> tls(std::string uri);
  QCoro::Task<ProviderDiagnosticResult> provider(SourceDiagnosticTarget target);
  QCoro::Task<void> cancel();

  bool isCancelled() const;
  // Sockets and provider clients open right now (none after `cancel`).
  size_t openConnectionCount() const;

  // One DNS query message (RFC 1035) for the A record of `host`: a random
  // identifier, recursion desired, one question. Throws FormatException
  // "Invalid DNS hostname" for an empty label or one over 63 bytes, and
  // FormatException for a character outside ASCII.
  static std::string dnsQuery(std::string_view host);
  // The explicit port, else 443 for "https" and 80 otherwise.
  static int portOf(std::string_view uri);
  // Trimmed and lower case; "active", "expired", "disabled", "banned" stay,
  // anything else is "unknown".
  static std::string canonicalAccountStatus(std::string_view text);
  // The first of ethernet, wifi, mobile, vpn present, else "other".
  static std::string connectionTypeOf(const std::set<std::string>& kinds);

  struct State;

 private:
  QCoro::Task<std::optional<std::string>> addressFor(std::string host);
  std::shared_ptr<State> state_;
};

}  // namespace ombrix
