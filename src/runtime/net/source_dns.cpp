/*
 * Decides how requests to source hosts are resolved and connected. SourceDnsPreferences keeps
 * registered hosts and chosen resolvers under its mutex, while the lookup functions sit in a
 * separate shared slot. The interceptor from installSourceDns consults both, looks the host up and
 * sends copies of the request through the same client, one address at a time. Requests pass
 * through untouched until overrides are installed, which initializeSourceDns does. A second
 * interceptor repeats GET and HEAD requests that ended in a 5xx status over IPv6, using its own
 * client.
 */
#include "runtime/net/source_dns.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <QUrl>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/async/async.h"
#include "base/text/ascii_text.h"
#include "runtime/net/dns_over_https.h"
#include "runtime/platform/key_value_store.h"

namespace ombrix {

namespace {

bool isIpv4(const std::string& address) {
  in_addr out{};
  return inet_pton(AF_INET, address.c_str(), &out) == 1;
}

bool isIpv6(const std::string& address) {
  in6_addr out{};
  return inet_pton(AF_INET6, address.c_str(), &out) == 1;
}

std::mutex& overridesMutex() {
  static std::mutex m;
  return m;
}
// Read or replace the slot while holding overridesMutex().
std::shared_ptr<const SourceDnsHttpOverrides>& overridesSlot() {
  static std::shared_ptr<const SourceDnsHttpOverrides> slot;
  return slot;
}

// Marks the attempts the interceptor sends itself. They pass through the same client, and without
// the mark each would start another lookup.
const char* kPinned = "sourceDns.pinned";

// True when no response came and the connection itself failed, the case in which another address
// may help. Other errors end the attempts at once.
bool isConnectFailure(const http::HttpException& error) {
  return !error.response() && (error.kind() == http::HttpErrorKind::connectionError ||
                               error.kind() == http::HttpErrorKind::connectionTimeout);
}

class SourceDnsInterceptor final : public http::HttpInterceptor {
 public:
  SourceDnsInterceptor(http::HttpClient& client, bool ipv6Only)
      : client_(client), ipv6Only_(ipv6Only) {}

  QCoro::Task<std::optional<http::HttpResponse>> onRequest(http::HttpRequest& request) override {
    // Returning no response lets the request continue as normal.
    if (request.extraFlag(kPinned)) co_return std::nullopt;
    auto overrides = SourceDnsHttpOverrides::current();
    if (!overrides) co_return std::nullopt;
    const QUrl url(QString::fromStdString(request.url));
    const std::string host = asciiLowered(url.host().toStdString());
    if (host.empty()) co_return std::nullopt;
    auto& prefs = SourceDnsPreferences::instance();
    std::optional<DiagnosticDnsResolver> resolver;
    // A resolver's own host is not looked up through a resolver, as that lookup would need the
    // very host it is resolving. If it is also a source host, the system lookup below serves it.
    if (!DnsOverHttpsEndpoints::current().isEndpointHost(host))
      resolver = prefs.resolverForHost(host);
    if (!resolver && !prefs.isSourceHost(host)) co_return std::nullopt;

    std::vector<std::string> found;
    try {
      if (resolver) {
        found = co_await overrides->lookup(*resolver, host);
      } else {
        found = co_await overrides->systemLookup(host);
      }
    } catch (const http::HttpException&) {
      throw;
    } catch (const std::exception& error) {
      throw http::HttpException(http::HttpErrorKind::connectionError, error.what());
    }
    if (found.empty())
      throw http::HttpException(http::HttpErrorKind::connectionError,
                                "Source DNS returned no address");
    const std::vector<std::string> addresses = orderSourceAddresses(found, ipv6Only_);
    if (addresses.empty())
      throw http::HttpException(http::HttpErrorKind::connectionError,
                                "No IPv6 address for " + host);

    const int port = url.port(url.scheme().toLower() == "https" ? 443 : 80);
    const auto limits = sourceConnectLimits(addresses.size());
    std::optional<http::HttpException> last;
    for (size_t i = 0; i < addresses.size(); ++i) {
      // Works on a copy, so the marker, the fixed address and the shorter timeout do not leak into
      // the original request or the next attempt.
      http::HttpRequest attempt = request;
      attempt.extras[kPinned] = true;
      // The entry has the form host:port:address. Brackets keep the colons of an IPv6 address
      // apart from the separators, and the URL itself keeps its host name.
      const std::string address = isIpv6(addresses[i]) ? "[" + addresses[i] + "]" : addresses[i];
      attempt.resolve = {host + ":" + std::to_string(port) + ":" + address};
      // The last attempt has no limit of its own and keeps the timeout of the request.
      if (limits[i]) attempt.timeouts.connect = *limits[i];
      try {
        http::HttpResponse response = co_await client_.send(attempt);
        co_return response;
      } catch (const http::HttpException& error) {
        if (!isConnectFailure(error)) throw;
        last = error;
      }
    }
    if (last) throw *last;
    throw http::HttpException(http::HttpErrorKind::connectionError, "Connection failed");
  }

 private:
  // Held by reference, so the client must outlive any request that runs through this interceptor.
  http::HttpClient& client_;
  bool ipv6Only_;
};

// A 5xx status can arrive as a response or as an error that carries one, so both hooks lead to the
// same retry. The first outcome stands unless the repeat succeeds.
class SourceIpv6FallbackInterceptor final : public http::HttpInterceptor {
 public:
  QCoro::Task<Flow> onResponse(const http::HttpRequest& request,
                               http::HttpResponse& response) override {
    if (!shouldRetry(request, response.status)) co_return Flow::next;
    std::optional<http::HttpResponse> repeated = co_await retry(request);
    if (repeated) response = std::move(*repeated);
    co_return Flow::next;
  }

  QCoro::Task<std::optional<http::HttpResponse>> onError(const http::HttpRequest& request,
                                                         http::HttpException& error) override {
    if (!error.response() || !shouldRetry(request, error.response()->status))
      co_return std::nullopt;
    co_return co_await retry(request);
  }

 private:
  static bool shouldRetry(const http::HttpRequest& request, int status) {
    // Limited to methods that do not change server state, since the server may already have acted
    // on the first request.
    if (request.method != "GET" && request.method != "HEAD") return false;
    if (status < 500 || status > 599) return false;
    const std::string host = QUrl(QString::fromStdString(request.url)).host().toStdString();
    return SourceDnsPreferences::instance().isSourceHost(host);
  }

  // The new client gets the DNS interceptor but is not given this fallback here, so a repeat that
  // fails does not set off another one.
  static QCoro::Task<std::optional<http::HttpResponse>> retry(const http::HttpRequest& request) {
    http::HttpClient client;
    installSourceDns(client, true);
    http::HttpRequest again = request;
    // The request may carry the marker and address of an earlier attempt. Left in place, they
    // would make the new interceptor skip its IPv6 lookup and reuse the old address.
    again.extras.erase(kPinned);
    again.resolve.clear();
    again.ipVersion = http::IpVersion::v6;
    std::optional<http::HttpResponse> out;
    try {
      http::HttpResponse response = co_await client.send(again);
      if (response.status >= 200 && response.status <= 299) out = std::move(response);
    } catch (const std::exception&) {
      // A failed repeat leaves the first outcome in place.
    }
    co_return out;
  }
};

}  // namespace

SourceDnsPreferences& SourceDnsPreferences::instance() {
  static SourceDnsPreferences prefs;
  return prefs;
}

void SourceDnsPreferences::load(const KeyValueStore& store) {
  {
    std::lock_guard lock(mutex_);
    if (loaded_) return;
  }
  // The store is read after the lock is released. Another thread may load in between, so
  // loadFromText checks loaded_ again and the first one wins.
  loadFromText(store.get(kPreferenceKey));
}

void SourceDnsPreferences::loadFromText(const std::optional<std::string>& value) {
  std::lock_guard lock(mutex_);
  if (loaded_) return;
  if (value) {
    // With exceptions turned off, malformed text gives a discarded value and is treated like an
    // empty selection.
    const nlohmann::json json = nlohmann::json::parse(*value, nullptr, false);
    if (!json.is_discarded() && json.is_object()) {
      for (const auto& [sourceId, entry] : json.items()) {
        if (!entry.is_object()) continue;
        auto host = entry.find("host");
        auto name = entry.find("resolver");
        if (host == entry.end() || !host->is_string() || name == entry.end() || !name->is_string())
          continue;
        auto resolver = diagnosticDnsResolverFromName(name->get<std::string>());
        if (!resolver) continue;
        const std::string h = asciiLowered(host->get<std::string>());
        selections_[sourceId] = SourceDnsSelection{sourceId, h, *resolver};
        resolverByHost_[h] = *resolver;
      }
      // Sources that share a host must share its resolver, and the last entry read wins: if A
      // picks google and B then picks adguard for the same host, both end up with adguard.
      for (auto& [id, selection] : selections_)
        selection.resolver = resolverByHost_[selection.host];
    }
  }
  // Set even when nothing usable was found, so later loads do nothing until a reset.
  loaded_ = true;
}

std::optional<DiagnosticDnsResolver> SourceDnsPreferences::getForSource(
    const std::string& sourceId) const {
  std::lock_guard lock(mutex_);
  auto it = selections_.find(sourceId);
  if (it == selections_.end()) return std::nullopt;
  return it->second.resolver;
}

void SourceDnsPreferences::registerSourceHost(std::string_view url) {
  std::string text(url);
  if (text.find("://") == std::string::npos) text = "https://" + text;
  const QUrl parsed(QString::fromStdString(text), QUrl::TolerantMode);
  const std::string host = asciiLowered(parsed.host().toStdString());
  if (!parsed.isValid() || host.empty()) return;
  std::lock_guard lock(mutex_);
  sourceHosts_.insert(host);
}

bool SourceDnsPreferences::isSourceHost(std::string_view host) const {
  std::lock_guard lock(mutex_);
  return sourceHosts_.count(asciiLowered(host)) > 0;
}

std::optional<DiagnosticDnsResolver> SourceDnsPreferences::resolverForHost(
    std::string_view host) const {
  std::lock_guard lock(mutex_);
  auto it = resolverByHost_.find(asciiLowered(host));
  if (it == resolverByHost_.end()) return std::nullopt;
  return it->second;
}

// Gives a JSON object from host to resolver name, "{}" when no host has a resolver.
std::string SourceDnsPreferences::nativeMapJson() const {
  std::lock_guard lock(mutex_);
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [host, resolver] : resolverByHost_) out[host] = toString(resolver);
  return out.dump();
}

void SourceDnsPreferences::resetForTesting() {
  std::lock_guard lock(mutex_);
  selections_.clear();
  resolverByHost_.clear();
  sourceHosts_.clear();
  loaded_ = false;
}

QCoro::Task<std::vector<std::string>> systemSourceLookup(std::string host) {
  auto job = [host]() {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Asking for one socket type avoids an entry per type for the same address; remaining repeats
    // are filtered below.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    std::vector<std::string> out;
    // A failed lookup gives an empty list instead of an exception, which the interceptor reports
    // as "Source DNS returned no address".
    if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0) return out;
    for (addrinfo* a = result; a; a = a->ai_next) {
      char text[INET6_ADDRSTRLEN] = {};
      const void* raw =
          a->ai_family == AF_INET
              ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr)
              : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr);
      if (inet_ntop(a->ai_family, raw, text, sizeof text) &&
          std::find(out.begin(), out.end(), text) == out.end())
        out.emplace_back(text);
    }
    freeaddrinfo(result);
    return out;
  };
  // getaddrinfo blocks its thread, so the job runs in the background while the coroutine waits.
  co_return co_await runInBackground(std::move(job));
}

SourceDnsHttpOverrides SourceDnsHttpOverrides::defaults() {
  SourceDnsHttpOverrides out;
  out.lookup = [](DiagnosticDnsResolver resolver, std::string host) {
    return lookupSourceDnsOverHttps(resolver, std::move(host));
  };
  out.systemLookup = [](std::string host) { return systemSourceLookup(std::move(host)); };
  return out;
}

// Returns a shared pointer, so a request in progress keeps its lookup functions alive even if
// install() replaces them.
std::shared_ptr<const SourceDnsHttpOverrides> SourceDnsHttpOverrides::current() {
  std::lock_guard lock(overridesMutex());
  return overridesSlot();
}

void SourceDnsHttpOverrides::install(std::shared_ptr<const SourceDnsHttpOverrides> overrides) {
  std::lock_guard lock(overridesMutex());
  overridesSlot() = std::move(overrides);
}

void initializeSourceDns(const KeyValueStore& store) {
  static std::once_flag once;
  // Overrides installed before the first call are kept; the defaults fill an empty slot.
  std::call_once(once, [] {
    if (!SourceDnsHttpOverrides::current())
      SourceDnsHttpOverrides::install(
          std::make_shared<const SourceDnsHttpOverrides>(SourceDnsHttpOverrides::defaults()));
  });
  SourceDnsPreferences::instance().load(store);
}

// Keeps the given order within each family: v6a, v4a, v6b becomes v4a, v6a, v6b. With ipv6Only the
// IPv4 entries are dropped, and the result may be empty.
std::vector<std::string> orderSourceAddresses(const std::vector<std::string>& addresses,
                                              bool ipv6Only) {
  std::vector<std::string> out;
  if (ipv6Only) {
    for (const auto& a : addresses)
      if (isIpv6(a)) out.push_back(a);
    return out;
  }
  for (const auto& a : addresses)
    if (isIpv4(a)) out.push_back(a);
  for (const auto& a : addresses)
    if (!isIpv4(a)) out.push_back(a);
  return out;
}

// Three attempts give 3 s, 3 s and no limit; a single attempt gives no limit. An early address
// that does not answer thus cannot hold up the others for long.
std::vector<std::optional<std::chrono::milliseconds>> sourceConnectLimits(size_t attempts) {
  std::vector<std::optional<std::chrono::milliseconds>> out(attempts, std::chrono::seconds(3));
  if (!out.empty()) out.back().reset();
  return out;
}

void installSourceDns(http::HttpClient& client, bool ipv6Only) {
  client.addInterceptor(std::make_shared<SourceDnsInterceptor>(client, ipv6Only));
}

void installSourceIpv6Fallback(http::HttpClient& client) {
  // Calling this again on the same client adds nothing, so a 5xx result is not repeated twice.
  for (const auto& existing : client.interceptors())
    if (std::dynamic_pointer_cast<SourceIpv6FallbackInterceptor>(existing)) return;
  client.addInterceptor(std::make_shared<SourceIpv6FallbackInterceptor>());
}

}  // namespace ombrix
