/*
 * Decides which address releases are fetched from and which artifact addresses are acceptable. The
 * address comes from the process-wide override when one is set, else from the build setting, which
 * is normalised on each call. Both paths drop trailing slashes, so callers can append a path that
 * starts with "/".
 */
#include "core/update/release_config.h"

#include <QUrl>

#include "core/api/api_config.h"

#ifndef OMBRIX_RELEASE_HOST
#define OMBRIX_RELEASE_HOST "127.0.0.1:8787"
#endif

namespace ombrix {

namespace {
std::string& overrideUrl() {
  static std::string url;
  return url;
}
}  // namespace

std::string ReleaseConfig::baseUrlFor(std::string_view setting) {
  std::string host(setting);
  std::string scheme;
  for (const char* prefix : {"https://", "http://"}) {
    const std::string_view p(prefix);
    if (host.rfind(p, 0) == 0) {
      scheme = std::string(p.substr(0, p.size() - 3));
      host = host.substr(p.size());
      break;
    }
  }
  while (!host.empty() && host.back() == '/') host.pop_back();
  const bool loopback = ApiConfig::isLoopbackHost(host);
  // A loopback host without a scheme is the local stand-in, which speaks http.
  const bool plain = loopback && scheme != "https";
  return (plain ? "http://" : "https://") + host;
}

std::string ReleaseConfig::baseUrl() {
  if (!overrideUrl().empty()) return overrideUrl();
  return baseUrlFor(OMBRIX_RELEASE_HOST);
}

void ReleaseConfig::setBaseUrl(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  // Stored without a scheme check or rewrite, unlike the build setting.
  overrideUrl() = std::move(url);
}

bool ReleaseConfig::isAllowedArtifactUrl(std::string_view url) {
  const QUrl parsed(QString::fromUtf8(url.data(), qsizetype(url.size())), QUrl::StrictMode);
  if (!parsed.isValid() || parsed.host().isEmpty()) return false;
  const QString scheme = parsed.scheme();
  if (scheme == QLatin1String("https")) return true;
  if (scheme != QLatin1String("http")) return false;
  return ApiConfig::isLoopbackHost(parsed.host().toStdString());
}

}  // namespace ombrix
