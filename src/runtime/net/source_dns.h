#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QCoro/QCoroTask>

#include "runtime/http/http_client.h"
#include "runtime/net/diagnostic_dns_resolver.h"

namespace ombrix {

class KeyValueStore;

struct SourceDnsSelection {
  std::string sourceId;
  std::string host;  // lower case
  DiagnosticDnsResolver resolver;
};

// Which resolver each source uses ("source_dns_v1") and which hosts belong to
// the user's sources. One per process. Thread-safe.
class SourceDnsPreferences {
 public:
  static constexpr const char* kPreferenceKey = "source_dns_v1";
  static SourceDnsPreferences& instance();

  // Reads the preference once per process; later calls return at once.
  void load(const KeyValueStore& store);
  void loadFromText(const std::optional<std::string>& value);

  std::optional<DiagnosticDnsResolver> getForSource(const std::string& sourceId) const;
  // Adds the host of a source URL ("https://" assumed without a scheme).
  void registerSourceHost(std::string_view url);
  bool isSourceHost(std::string_view host) const;
  std::optional<DiagnosticDnsResolver> resolverForHost(std::string_view host) const;
  // {"host": "resolver", …}
  std::string nativeMapJson() const;

  void resetForTesting();

 private:
  mutable std::mutex mutex_;
  std::map<std::string, SourceDnsSelection> selections_;
  std::map<std::string, DiagnosticDnsResolver> resolverByHost_;
  std::set<std::string> sourceHosts_;
  bool loaded_ = false;
};

// How connections to source hosts are made: the resolver lookups (DNS over
// HTTPS by default; the platform's lookup for hosts without a selection).
// Installed once per process by `initializeSourceDns`; replaceable in tests.
struct SourceDnsHttpOverrides {
  using Lookup =
      std::function<QCoro::Task<std::vector<std::string>>(DiagnosticDnsResolver, std::string host)>;
  using SystemLookup = std::function<QCoro::Task<std::vector<std::string>>(std::string host)>;
  Lookup lookup;
  SystemLookup systemLookup;

  static SourceDnsHttpOverrides defaults();
  // The installed overrides, or none before `initializeSourceDns`.
  static std::shared_ptr<const SourceDnsHttpOverrides> current();
  static void install(std::shared_ptr<const SourceDnsHttpOverrides> overrides);
};

// Installs the default overrides (once) and loads the preference.
void initializeSourceDns(const KeyValueStore& store);

// The platform's name lookup (any family), addresses as text.
QCoro::Task<std::vector<std::string>> systemSourceLookup(std::string host);

// The order connections are tried in: every IPv4 address first, then the
// rest, each group in answer order; with `ipv6Only` the IPv6 addresses only.
std::vector<std::string> orderSourceAddresses(const std::vector<std::string>& addresses,
                                              bool ipv6Only);

// The per-attempt connect limit: 3 s for every attempt but the last, which
// keeps the request's own limit (none here).
std::vector<std::optional<std::chrono::milliseconds>> sourceConnectLimits(size_t attempts);

// Routes the requests of `client` to source hosts through the chosen
// resolver: resolves the host, then tries the addresses in order (libcurl's
// resolve override, so Host and TLS name stay the URL's). Other hosts pass
// untouched. `ipv6Only` restricts every source host to IPv6 addresses.
void installSourceDns(http::HttpClient& client, bool ipv6Only = false);

// Repeats a GET or HEAD to a source host that ended in a 5xx once over IPv6
// only, and uses that answer when it is a success. At most one per client.
void installSourceIpv6Fallback(http::HttpClient& client);

}  // namespace ombrix
