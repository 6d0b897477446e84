/*
 * Builds the backend and web addresses from build settings unless a process-wide override is set.
 * A replaced base address is returned as given, without the scheme rule of baseUrlFor. A replaced
 * web host still has its scheme chosen by isLoopbackHost.
 */
#include "core/api/api_config.h"

#include <arpa/inet.h>

#ifndef OMBRIX_API_HOST
#define OMBRIX_API_HOST "127.0.0.1:8787"
#endif
#ifndef OMBRIX_WEB_HOST
#define OMBRIX_WEB_HOST "127.0.0.1:8787"
#endif
#ifndef OMBRIX_API_SCHEME
#define OMBRIX_API_SCHEME "http"
#endif

namespace ombrix {

namespace {
std::string& overrideUrl() {
  static std::string url;
  return url;
}
std::string& webHostOverride() {
  static std::string host;
  return host;
}
}  // namespace

bool ApiConfig::isLoopbackHost(const std::string& hostWithPort) {
  std::string host = hostWithPort;
  if (!host.empty() && host[0] == '[') {
    // Takes the address out of the brackets: "[::1]:8787" becomes "::1".
    host = host.substr(1, host.find(']') - 1);
  } else if (auto colon = host.rfind(':'); colon != std::string::npos && host.find(':') == colon) {
    // A port is cut off only when there is a single colon; a bare IPv6 address has several and
    // stays whole.
    host = host.substr(0, colon);
  }
  if (host == "localhost" || host == "::1") return true;
  in_addr address{};
  return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

std::string ApiConfig::baseUrlFor(const std::string& scheme, const std::string& host) {
  const std::string s = (scheme == "http" && isLoopbackHost(host)) ? "http" : "https";
  return s + "://" + host + "/api";
}

std::string ApiConfig::baseUrl() {
  if (!overrideUrl().empty()) return overrideUrl();
  return baseUrlFor(OMBRIX_API_SCHEME, OMBRIX_API_HOST);
}

std::string ApiConfig::webHost() {
  return webHostOverride().empty() ? std::string(OMBRIX_WEB_HOST) : webHostOverride();
}

void ApiConfig::setWebHost(std::string host) { webHostOverride() = std::move(host); }

std::string ApiConfig::webBaseUrl() {
  const std::string host = webHost();
  return (isLoopbackHost(host) ? "http://" : "https://") + host;
}

void ApiConfig::setBaseUrl(std::string url) { overrideUrl() = std::move(url); }

}  // namespace ombrix
