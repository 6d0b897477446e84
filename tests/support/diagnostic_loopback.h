#pragma once

// Loopback stand-ins for the source diagnostic: a host name that resolves to
// loopback for the probes and the per-source DNS layer alike, and a
// DNS-over-HTTPS responder.

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QByteArray>

#include "core/sources/source_diagnostic_probes.h"
#include "fixtures/test_http_server.h"
#include "runtime/net/source_dns.h"

namespace ombrix::test {

// "panel.test" resolves to `addresses` while this lives (other names to
// nothing); the per-source DNS preferences start empty and end empty.
struct LoopbackNames {
  std::vector<std::string> addresses{"127.0.0.1"};
  LoopbackNames() {
    SourceDnsPreferences::instance().resetForTesting();
    SourceDnsHttpOverrides o;
    o.systemLookup = [this](std::string host) { return lookup(std::move(host)); };
    o.lookup = [this](DiagnosticDnsResolver, std::string host) { return lookup(std::move(host)); };
    SourceDnsHttpOverrides::install(std::make_shared<const SourceDnsHttpOverrides>(o));
  }
  ~LoopbackNames() {
    SourceDnsHttpOverrides::install(nullptr);
    SourceDnsPreferences::instance().resetForTesting();
  }
  LoopbackNames(const LoopbackNames&) = delete;
  LoopbackNames& operator=(const LoopbackNames&) = delete;

  QCoro::Task<std::vector<std::string>> lookup(std::string host) {
    std::vector<std::string> out;
    if (host == "panel.test") out = addresses;
    co_return out;
  }
  // Probe settings over loopback: the service check at `healthUrl`, the
  // three public resolvers at `dohUrl`, a wired connection.
  SourceDiagnosticProbeSettings settings(std::string healthUrl, std::string dohUrl,
                                         std::optional<std::filesystem::path> caFile = {}) {
    SourceDiagnosticProbeSettings s;
    s.healthUrl = std::move(healthUrl);
    s.publicResolvers.cloudflare = dohUrl;
    s.publicResolvers.google = dohUrl;
    s.publicResolvers.adguard = dohUrl;
    s.caFile = std::move(caFile);
    s.connectionKinds = [] { return std::set<std::string>{"ethernet"}; };
    s.systemLookup = [this](std::string host) { return lookup(std::move(host)); };
    return s;
  }
};

// A DNS-over-HTTPS answer to the query in "dns": the question copied, the
// response code `rcode` and `answers` as the answer count.
inline Reply dohAnswer(const RecordedRequest& request, int rcode, int answers) {
  const QByteArray query = QByteArray::fromBase64(QByteArray::fromStdString(request.param("dns")),
                                                  QByteArray::Base64UrlEncoding);
  std::string m = query.toStdString();
  if (m.size() < 12) return Reply::withStatus(400);
  m[2] = char(0x81);
  m[3] = char(0x80 | rcode);
  m[7] = char(answers);
  return Reply::bytes(BodySource::text(m), "application/dns-message");
}

// "<scheme>://panel.test:<port><path>" for a loopback server.
inline std::string panelUrl(const TestHttpServer& server, const std::string& path,
                            const char* scheme = "http") {
  return std::string(scheme) + "://panel.test:" + std::to_string(server.port()) + path;
}

}  // namespace ombrix::test
