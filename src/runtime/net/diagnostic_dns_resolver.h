#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ombrix {

// The public resolvers a source may be pinned to. The names are the stored
// and transmitted values.
enum class DiagnosticDnsResolver { cloudflare, google, adguard };

const char* toString(DiagnosticDnsResolver resolver);
std::optional<DiagnosticDnsResolver> diagnosticDnsResolverFromName(std::string_view name);

// Where each resolver answers DNS over HTTPS ("<endpoint>?dns=…"). Replaceable
// for tests and private deployments; `caFile` adds trust anchors.
struct DnsOverHttpsEndpoints {
  std::string cloudflare = "https://cloudflare-dns.com/dns-query";
  std::string google = "https://dns.google/dns-query";
  std::string adguard = "https://unfiltered.adguard-dns.com/dns-query";
  std::optional<std::filesystem::path> caFile;

  const std::string& forResolver(DiagnosticDnsResolver resolver) const;
  // Whether `host` (any case) is the host of one of the three endpoints.
  bool isEndpointHost(std::string_view host) const;

  static DnsOverHttpsEndpoints& current();
};

}  // namespace ombrix
