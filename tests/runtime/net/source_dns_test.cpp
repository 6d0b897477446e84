/*
 * Exercises name lookup for source hosts, from the bytes of a DNS message up to whole HTTP
 * requests. Hand-built answers go through the parser directly, or through a local DNS-over-HTTPS
 * server that stands in for the public resolvers. The request tests replace the lookups with
 * tables, register a host and then see which address, Host header and TLS server name reach a
 * local server. Resolver endpoints, preferences and overrides are process-wide, so the helpers and
 * tests reset them around their work.
 */
#include <gtest/gtest.h>

#include <QByteArray>

#include "base/errors/errors.h"
#include "fixtures/test_http_server.h"
#include "runtime/http/http_client.h"
#include "runtime/net/dns_over_https.h"
#include "runtime/net/source_dns.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::RecordedRequest;
using test::Reply;
using test::TestHttpServer;

// Takes ints so that values above 127 can be written in braces without a narrowing error.
// Appending one char at a time also keeps zero bytes, which a C string would end at.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// A DNS answer message: the question copied from `query`, then `records`.
struct Record {
  // DNS record type number: 1 is A, 5 is CNAME and 28 is AAAA. answerFor writes just its low byte,
  // so it must stay below 256.
  uint16_t type;
  // Raw record data, at most 255 bytes because answerFor puts the length into a single byte.
  std::string data;
};
// The default id equals the one sourceDnsQuery writes, so a plain call gives a matching answer.
// The other arguments each spoil or flag one header field.
std::string answerFor(const std::string& query, const std::vector<Record>& records, int id = 0x4F4D,
                      int rcode = 0, bool truncated = false) {
  // The header is patched in place and the question stays as it was, so the query must hold at
  // least the 12 header bytes.
  std::string m = query;
  m[0] = char(id >> 8);
  m[1] = char(id & 0xFF);
  // 0x81 marks a response with recursion desired; 0x02 is the truncation flag.
  m[2] = char(0x81 | (truncated ? 0x02 : 0));
  // 0x80 means recursion is available and the low four bits carry the response code, so rcode 3
  // gives 0x83.
  m[3] = char(0x80 | rcode);
  m[6] = 0;
  m[7] = char(records.size());
  for (const Record& r : records) {
    // 0xC0 0x0C is a compression pointer to offset 12, where the question's name starts right
    // after the header. Then follow type, class 1 (IN), a TTL of 60 seconds and the data length,
    // two bytes each except the four-byte TTL. An A record thus takes 12 + 4 = 16 bytes.
    m += bytes({0xC0, 0x0C, 0, r.type, 0, 1, 0, 0, 0, 60, 0, int(r.data.size())});
    m += r.data;
  }
  return m;
}
const std::string kV4a = bytes({10, 0, 0, 1});
const std::string kV4b = bytes({10, 0, 0, 2});
const std::string kV6 = bytes({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
// The label "cdn" followed by a pointer to the question's name, so for panel.test the alias reads
// cdn.panel.test.
const std::string kCname = bytes({3, 'c', 'd', 'n', 0xC0, 0x0C});

TEST(DnsOverHttps, QueryIsByteExact) {
  // Id, flags with recursion desired, one question and three zero counts, then the labels 1 'a' 1
  // 'b' with their closing zero, then type 1 and class 1.
  const std::string expected =
      bytes({0x4F, 0x4D, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
             0x00, 0x01, 0x61, 0x01, 0x62, 0x00, 0x00, 0x01, 0x00, 0x01});
  EXPECT_EQ(sourceDnsQuery("a.b", 1), expected);
  // A trailing dot marks the root and must not add an empty label.
  EXPECT_EQ(sourceDnsQuery("a.b.", 1), expected);
  EXPECT_EQ(sourceDnsQueryParameter("a.b", 1), "T00BAAABAAAAAAAAAWEBYgAAAQAB");
  EXPECT_THROW(sourceDnsQuery("a..b", 1), FormatException);
  // A DNS label holds at most 63 bytes, so 64 is the first length to be refused.
  EXPECT_THROW(sourceDnsQuery(std::string(64, 'x') + ".b", 28), FormatException);
}

TEST(DnsOverHttps, ParsesAnswers) {
  const std::string q = sourceDnsQuery("panel.test", 1);
  // The CNAME is stepped over and only the address behind it is returned.
  EXPECT_EQ(parseSourceDnsAnswer(answerFor(q, {{5, kCname}, {1, kV4a}})),
            std::vector<std::string>{"10.0.0.1"});
  // A set truncation flag does not discard the addresses that did arrive, and one answer may mix
  // both families.
  EXPECT_EQ(parseSourceDnsAnswer(answerFor(q, {{1, kV4a}, {28, kV6}}, 0x4F4D, 0, true)),
            (std::vector<std::string>{"10.0.0.1", "2001:db8::1"}));
  EXPECT_TRUE(parseSourceDnsAnswer(answerFor(q, {{1, kV4a}}, 0x1234)).empty());
  EXPECT_TRUE(parseSourceDnsAnswer(answerFor(q, {{1, kV4a}}, 0x4F4D, 3)).empty());
  std::string cut = answerFor(q, {{1, kV4a}, {1, kV4b}});
  // Leaves two of the last address's four bytes. The first record is still whole, yet the entire
  // answer is refused.
  cut.resize(cut.size() - 2);
  EXPECT_TRUE(parseSourceDnsAnswer(cut).empty());
  // One byte short of a DNS header.
  EXPECT_TRUE(parseSourceDnsAnswer(q.substr(0, 11)).empty());
}

// A DoH responder: answers A and AAAA queries by a function of the type.
struct Responder {
  TestHttpServer server;
  // Must be set before the first lookup, since calling an empty std::function throws. Tests swap
  // it between lookups.
  std::function<Reply(uint16_t type, const std::string& query)> answer;
  Responder() {
    // The handler captures this, so a Responder has to stay where it was built.
    server.on("GET", "/dns-query", [this](const RecordedRequest& r) {
      const QByteArray raw =
          QByteArray::fromBase64(QByteArray::fromStdString(r.param("dns")),
                                 QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
      const std::string query = raw.toStdString();
      // A query ends with two type bytes and two class bytes, so the third byte from the end is
      // the low byte of the type: 1 for A, 28 for AAAA.
      const uint16_t type = uint16_t(uint8_t(query[query.size() - 3]));
      return answer(type, query);
    });
    auto& endpoints = DnsOverHttpsEndpoints::current();
    // All three resolvers lead to this one server, so a test may pick any of them.
    endpoints.cloudflare = endpoints.google = endpoints.adguard = server.url("/dns-query");
  }
  // Puts the default endpoints back, or later tests would ask a server that is gone.
  ~Responder() { DnsOverHttpsEndpoints::current() = DnsOverHttpsEndpoints(); }
};

Reply message(const std::string& m) {
  return Reply::bytes(test::BodySource::text(m), "application/dns-message");
}

TEST(DnsOverHttps, LooksUpBothFamiliesAndSurvivesOneFailing) {
  Responder doh;
  doh.answer = [](uint16_t type, const std::string& q) {
    // The address is repeated on purpose: the result must list it once. The AAAA query gets a 503,
    // which must not spoil the lookup.
    if (type == 1) return message(answerFor(q, {{5, kCname}, {1, kV4a}, {1, kV4a}}));
    return Reply::withStatus(503);
  };
  EXPECT_EQ(test::await(lookupSourceDnsOverHttps(DiagnosticDnsResolver::google, "panel.test")),
            std::vector<std::string>{"10.0.0.1"});
  const auto seen = doh.server.requests("/dns-query");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].header("accept"), "application/dns-message");
  // The A query is sent first, the AAAA query second.
  EXPECT_EQ(seen[0].query, "dns=" + sourceDnsQueryParameter("panel.test", 1));

  doh.answer = [](uint16_t type, const std::string& q) {
    // The A reply carries a foreign id and no records, so it counts for nothing and the AAAA reply
    // has to suffice.
    return type == 28 ? message(answerFor(q, {{28, kV6}})) : message(answerFor(q, {}, 0x1111));
  };
  EXPECT_EQ(test::await(lookupSourceDnsOverHttps(DiagnosticDnsResolver::adguard, "panel.test")),
            std::vector<std::string>{"2001:db8::1"});

  doh.answer = [](uint16_t, const std::string&) { return Reply::withStatus(500); };
  try {
    test::await(lookupSourceDnsOverHttps(DiagnosticDnsResolver::cloudflare, "panel.test"));
    // Reached just when nothing was thrown.
    FAIL();
  } catch (const SocketException& e) {
    EXPECT_EQ(std::string(e.what()), "Selected DNS returned no address: panel.test ()");
  }
}

TEST(SourceDns, AddressOrderAndConnectLimits) {
  const std::vector<std::string> answer = {"2001:db8::a", "10.0.0.1", "2001:db8::b", "10.0.0.2"};
  // Without the IPv6-only flag IPv4 comes first, and each family keeps its own order from the
  // answer.
  EXPECT_EQ(orderSourceAddresses(answer, false),
            (std::vector<std::string>{"10.0.0.1", "10.0.0.2", "2001:db8::a", "2001:db8::b"}));
  EXPECT_EQ(orderSourceAddresses(answer, true),
            (std::vector<std::string>{"2001:db8::a", "2001:db8::b"}));
  // Earlier addresses get three seconds so that a dead one cannot hold up the rest. The last has
  // no limit of its own, as nothing is left to try after it.
  const auto limits = sourceConnectLimits(4);
  ASSERT_EQ(limits.size(), 4u);
  EXPECT_EQ(limits[0], 3000ms);
  EXPECT_EQ(limits[2], 3000ms);
  EXPECT_EQ(limits[3], std::nullopt);
}

TEST(SourceDnsPreferences, LoadsSelectionsAndRegistersHosts) {
  auto& prefs = SourceDnsPreferences::instance();
  prefs.resetForTesting();
  prefs.loadFromText(R"({"s1":{"host":"Panel.Test","resolver":"google"},
                         "s2":{"host":"panel.test","resolver":"adguard"},
                         "s3":{"host":"x.test","resolver":"quad9"},
                         "s4":{"resolver":"google"}})");
  // s1 and s2 name the same host in different case. A choice belongs to the lower-cased host, so
  // the later adguard also replaces google for s1.
  EXPECT_EQ(prefs.getForSource("s1"), DiagnosticDnsResolver::adguard);
  EXPECT_EQ(prefs.resolverForHost("PANEL.test"), DiagnosticDnsResolver::adguard);
  // An unknown resolver name or an entry without a host is dropped without failing the whole load.
  EXPECT_EQ(prefs.getForSource("s3"), std::nullopt);
  EXPECT_EQ(prefs.getForSource("s4"), std::nullopt);
  EXPECT_EQ(prefs.nativeMapJson(), R"({"panel.test":"adguard"})");
  // The port and path are cut off and the case is folded, even though the text has no scheme.
  prefs.registerSourceHost("Example.ORG:8080/path/get.php");
  EXPECT_TRUE(prefs.isSourceHost("example.org"));
  prefs.resetForTesting();
}

// Installs overrides whose lookups answer from a table.
struct Routing {
  // The answers, read anew at each lookup, so a test can change them after installing.
  std::vector<std::string> system, resolver;
  std::vector<std::string> asked;
  Routing() {
    SourceDnsPreferences::instance().resetForTesting();
    SourceDnsHttpOverrides o;
    // The host is taken by value, so the coroutine owns its copy. The asked list records which
    // route was used and for which host.
    o.systemLookup = [this](std::string host) -> QCoro::Task<std::vector<std::string>> {
      asked.push_back("system:" + host);
      std::vector<std::string> copy = system;
      co_return copy;
    };
    o.lookup = [this](DiagnosticDnsResolver r,
                      std::string host) -> QCoro::Task<std::vector<std::string>> {
      asked.push_back(std::string(toString(r)) + ":" + host);
      std::vector<std::string> copy = resolver;
      co_return copy;
    };
    SourceDnsHttpOverrides::install(std::make_shared<const SourceDnsHttpOverrides>(o));
  }
  ~Routing() {
    // The installed lambdas point into this object, so they are removed before its members are
    // destroyed.
    SourceDnsHttpOverrides::install(nullptr);
    SourceDnsPreferences::instance().resetForTesting();
  }
};

TEST(SourceDns, RequestsToSourceHostsConnectToTheChosenAddress) {
  Routing routing;
  TestHttpServer server;
  server.on("GET", "/ping", Reply::text("pong"));
  // 127.0.0.2 refuses at once (nothing listens there), then 127.0.0.1 answers.
  routing.system = {"::1", "127.0.0.2", "127.0.0.1"};
  SourceDnsPreferences::instance().registerSourceHost("http://panel.test");
  http::HttpClient client;
  installSourceDns(client);
  const std::string url = "http://panel.test:" + std::to_string(server.port()) + "/ping";
  EXPECT_EQ(test::await(client.get(url)).body, "pong");
  EXPECT_EQ(routing.asked, std::vector<std::string>{"system:panel.test"});
  // Connecting to a chosen address must not leak into the request: the server still sees the host
  // name.
  EXPECT_EQ(server.requests()[0].header("Host"), "panel.test:" + std::to_string(server.port()));

  // A host that is not a source host is left alone (it would not resolve).
  EXPECT_THROW(test::await(client.get("http://unknown.invalid/ping")), http::HttpException);
  EXPECT_EQ(routing.asked.size(), 1u);

  // No address at all.
  routing.system = {};
  try {
    test::await(client.get(url));
    FAIL();
  } catch (const http::HttpException& e) {
    EXPECT_EQ(std::string(e.what()), "Source DNS returned no address");
  }
}

TEST(SourceDns, SelectedResolverServesHttpsWithTheRightServerName) {
  Routing routing;
  test::TempDir dir;
  TestHttpServer::Options options;
  options.tls = test::TlsIdentity::create(dir.path(), {"panel.test"});
  TestHttpServer server(options);
  server.on("GET", "/ping", Reply::text("secure"));
  SourceDnsPreferences::instance().loadFromText(
      R"({"s1":{"host":"panel.test","resolver":"cloudflare"}})");
  // Only the resolver's table is filled. Falling back to the system lookup would find no address.
  routing.resolver = {"127.0.0.1"};
  http::HttpClient client;
  installSourceDns(client);
  http::HttpRequest request =
      http::HttpRequest::get("https://panel.test:" + std::to_string(server.port()) + "/ping");
  request.caFile = options.tls->caCertFile;
  EXPECT_EQ(test::await(client.send(request)).body, "secure");
  EXPECT_EQ(routing.asked, std::vector<std::string>{"cloudflare:panel.test"});
  // The TLS server name is the host from the URL, not the address connected to.
  EXPECT_EQ(server.requests()[0].serverName, "panel.test");
}

TEST(SourceIpv6Fallback, RepeatsServerErrorsOverIpv6Once) {
  Routing routing;
  TestHttpServer v4;
  v4.on("*", "/x", Reply::text("down", 503));
  TestHttpServer::Options options;
  options.ipv6 = true;
  // Both servers share one port, so the same URL reaches either of them depending on the address
  // family alone.
  options.port = v4.port();
  TestHttpServer v6(options);
  ASSERT_EQ(v6.port(), v4.port());
  v6.on("*", "/x", Reply::text("up"));
  routing.system = {"127.0.0.1", "::1"};
  SourceDnsPreferences::instance().registerSourceHost("panel.test");
  http::HttpClient client;
  installSourceDns(client);
  installSourceIpv6Fallback(client);
  // Installing twice must not stack: if each of the three calls added an interceptor, the count
  // would be 3.
  installSourceIpv6Fallback(client);
  EXPECT_EQ(client.interceptors().size(), 2u);
  const std::string url = "http://panel.test:" + std::to_string(v4.port()) + "/x";
  EXPECT_EQ(test::await(client.get(url)).body, "up");
  // One 503 over IPv4, then one repeat over IPv6.
  EXPECT_EQ(v4.requestCount(), 1u);
  EXPECT_EQ(v6.requestCount(), 1u);

  // POST is never repeated; a repeat that fails leaves the first outcome.
  EXPECT_THROW(test::await(client.post(url, {})), http::HttpException);
  EXPECT_EQ(v6.requestCount(), 1u);
  v6.on("*", "/x", Reply::text("missing", 404));
  try {
    test::await(client.get(url));
    FAIL();
  } catch (const http::HttpException& e) {
    // The repeat ended in 404, but the caller gets the 503 of the first attempt.
    EXPECT_EQ(e.status(), 503);
  }
}

}  // namespace
}  // namespace ombrix
