/*
 * Resolves host names by sending DNS wire-format messages over HTTPS. The lookup coroutine builds
 * a query for each address type, sends it as a URL parameter, collects the body in chunks under a
 * size cap and parses the answer into address texts. Query and parser share a fixed id, and an
 * answer with another id is dropped. A failed query is remembered while the other type is still
 * tried, so an error reaches the caller when neither yields an address.
 */
#include "runtime/net/dns_over_https.h"

#include <arpa/inet.h>

#include <QByteArray>

#include <algorithm>
#include <memory>

#include "base/errors/errors.h"
#include "runtime/http/http_client.h"

namespace ombrix {

namespace {

constexpr uint16_t kQueryId = 0x4F4D;
constexpr size_t kMaxAnswerBytes = 65535;

void putU16(std::string& out, uint16_t value) {
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value & 0xFF);
}

uint16_t u16(std::string_view m, size_t at) {
  return static_cast<uint16_t>((static_cast<uint8_t>(m[at]) << 8) |
                               static_cast<uint8_t>(m[at + 1]));
}

// Offset just past the name at `at`, or none when it cannot be skipped.
std::optional<size_t> skipName(std::string_view m, size_t at) {
  while (true) {
    if (at >= m.size()) return std::nullopt;
    const uint8_t b = static_cast<uint8_t>(m[at]);
    // A compression pointer takes two bytes and ends the name. It is not followed, so a pointer
    // loop cannot trap the parser.
    if (b >= 0xC0) {
      if (at + 2 > m.size()) return std::nullopt;
      return at + 2;
    }
    if (b >= 0x40) return std::nullopt;
    if (b == 0) return at + 1;
    at += 1 + b;
  }
}

}  // namespace

std::string sourceDnsQuery(std::string_view host, uint16_t type) {
  std::string name(host);
  // A fully qualified "host." would otherwise end in an empty label and be refused below. One dot
  // is removed, so "host.." still throws.
  if (!name.empty() && name.back() == '.') name.pop_back();
  std::string out;
  putU16(out, kQueryId);
  // Flags with recursion desired, then the section counts: one question and no answer, authority
  // or additional records.
  putU16(out, 0x0100);
  putU16(out, 1);
  putU16(out, 0);
  putU16(out, 0);
  putU16(out, 0);
  size_t start = 0;
  while (true) {
    const size_t dot = name.find('.', start);
    const std::string_view label = std::string_view(name).substr(
        start, dot == std::string::npos ? std::string::npos : dot - start);
    if (label.empty() || label.size() > 63)
      throw FormatException("Invalid DNS hostname: " + std::string(host));
    // Each label is preceded by its length, so "a.bc" is written as 1 "a" 2 "bc", and the zero
    // byte after the loop ends the name.
    out += static_cast<char>(label.size());
    out += label;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  out += '\0';
  putU16(out, type);
  putU16(out, 1);
  return out;
}

std::string sourceDnsQueryParameter(std::string_view host, uint16_t type) {
  const std::string query = sourceDnsQuery(host, type);
  return QByteArray(query.data(), static_cast<qsizetype>(query.size()))
      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
      .toStdString();
}

std::vector<std::string> parseSourceDnsAnswer(std::string_view m) {
  if (m.size() < 12 || u16(m, 0) != kQueryId) return {};
  // The top bit of byte 2 marks a response; the low four bits of byte 3 are the error code.
  if (!(static_cast<uint8_t>(m[2]) & 0x80) || (static_cast<uint8_t>(m[3]) & 0x0F) != 0) return {};
  const uint16_t questions = u16(m, 4);
  const uint16_t answers = u16(m, 6);
  size_t at = 12;
  for (uint16_t i = 0; i < questions; ++i) {
    auto next = skipName(m, at);
    // Type and class, four bytes, follow each question name.
    if (!next || *next + 4 > m.size()) return {};
    at = *next + 4;
  }
  std::vector<std::string> out;
  for (uint16_t i = 0; i < answers; ++i) {
    auto next = skipName(m, at);
    // Ten fixed bytes follow a record's name: type, class, a four-byte TTL and the data length,
    // hence the length at offset 8.
    if (!next || *next + 10 > m.size()) return {};
    const uint16_t type = u16(m, *next);
    const uint16_t length = u16(m, *next + 8);
    const size_t data = *next + 10;
    // A record cut short discards the addresses gathered so far too, not just itself.
    if (data + length > m.size()) return {};
    char text[INET6_ADDRSTRLEN] = {};
    // The length tests keep inet_ntop from reading beyond the record's data. Other record types,
    // such as CNAME, are stepped over by their length.
    if ((type == 1 && length == 4 && inet_ntop(AF_INET, m.data() + data, text, sizeof text)) ||
        (type == 28 && length == 16 && inet_ntop(AF_INET6, m.data() + data, text, sizeof text)))
      out.emplace_back(text);
    at = data + length;
  }
  return out;
}

QCoro::Task<std::vector<std::string>> lookupSourceDnsOverHttps(DiagnosticDnsResolver resolver,
                                                               std::string host) {
  // A copy, so both queries use the same endpoints even if the shared object changes while this
  // coroutine is suspended.
  const DnsOverHttpsEndpoints endpoints = DnsOverHttpsEndpoints::current();
  http::HttpClientOptions options;
  options.connectTimeout = std::chrono::seconds(3);
  http::HttpClient client(options);
  std::vector<std::string> addresses;
  std::string lastError;
  for (uint16_t type : {uint16_t{1}, uint16_t{28}}) {
    try {
      http::HttpRequest request = http::HttpRequest::get(
          endpoints.forResolver(resolver) + "?dns=" + sourceDnsQueryParameter(host, type));
      request.header("accept", "application/dns-message");
      request.timeouts.connect = std::chrono::seconds(3);
      request.timeouts.receive = std::chrono::seconds(5);
      // Accepts every status, so one other than 200 is passed over below rather than reported as
      // an error; lastError then stays as it was.
      request.validateStatus = [](int) { return true; };
      request.caFile = endpoints.caFile;
      auto body = std::make_shared<std::string>();
      request.responseType = http::ResponseType::stream;
      request.onChunk = [body](std::string_view chunk) {
        // Tested before appending, so the buffer never grows past the cap.
        if (body->size() + chunk.size() > kMaxAnswerBytes)
          throw FormatException("DNS answer too large");
        body->append(chunk);
      };
      const http::HttpResponse response = co_await client.send(request);
      if (response.status == 200) {
        for (std::string& address : parseSourceDnsAnswer(*body)) addresses.push_back(address);
      }
    } catch (const std::exception& error) {
      lastError = error.what();
    }
  }
  client.close();
  if (addresses.empty())
    throw SocketException("Selected DNS returned no address: " + host + " (" + lastError + ")");
  // Drops repeats but keeps the first occurrence, which preserves IPv4 before IPv6.
  std::vector<std::string> unique;
  for (std::string& address : addresses)
    if (std::find(unique.begin(), unique.end(), address) == unique.end())
      unique.push_back(std::move(address));
  co_return unique;
}

}  // namespace ombrix
