/*
 * Translates a resolver choice to its stored name and back, and to the endpoint URL that serves
 * it. The endpoints live in one process-wide object that current() hands out by reference, so a
 * replaced URL is seen by later lookups.
 */
#include "runtime/net/diagnostic_dns_resolver.h"

#include <QUrl>

namespace ombrix {

const char* toString(DiagnosticDnsResolver resolver) {
  switch (resolver) {
    case DiagnosticDnsResolver::cloudflare:
      return "cloudflare";
    case DiagnosticDnsResolver::google:
      return "google";
    case DiagnosticDnsResolver::adguard:
      return "adguard";
  }
  return "cloudflare";
}

// The match is exact and case-sensitive. An unknown name gives no value, so a caller can tell it
// from a real choice.
std::optional<DiagnosticDnsResolver> diagnosticDnsResolverFromName(std::string_view name) {
  if (name == "cloudflare") return DiagnosticDnsResolver::cloudflare;
  if (name == "google") return DiagnosticDnsResolver::google;
  if (name == "adguard") return DiagnosticDnsResolver::adguard;
  return std::nullopt;
}

const std::string& DnsOverHttpsEndpoints::forResolver(DiagnosticDnsResolver resolver) const {
  switch (resolver) {
    case DiagnosticDnsResolver::google:
      return google;
    case DiagnosticDnsResolver::adguard:
      return adguard;
    case DiagnosticDnsResolver::cloudflare:
      break;
  }
  return cloudflare;
}

bool DnsOverHttpsEndpoints::isEndpointHost(std::string_view host) const {
  const QString wanted = QString::fromUtf8(host.data(), static_cast<qsizetype>(host.size()));
  for (const std::string* url : {&cloudflare, &google, &adguard}) {
    // Compares just the host part of each endpoint URL, so port and path play no role.
    if (QUrl(QString::fromStdString(*url)).host().compare(wanted, Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

DnsOverHttpsEndpoints& DnsOverHttpsEndpoints::current() {
  static DnsOverHttpsEndpoints endpoints;
  return endpoints;
}

}  // namespace ombrix
