#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <QCoro/QCoroTask>

#include "runtime/net/diagnostic_dns_resolver.h"

namespace ombrix {

// A failure to connect or resolve at the socket level (the texts of the DNS
// layer: "Source DNS returned no address", "Selected DNS returned no address: …").
class SocketException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The RFC 8484 query message for `host` and `type` (1 = A, 28 = AAAA), id
// 0x4F4D. Throws FormatException "Invalid DNS hostname: <host>" for a label
// that is empty or longer than 63 bytes.
std::string sourceDnsQuery(std::string_view host, uint16_t type);

// The query in the "dns" parameter form: URL-safe Base64 without padding.
std::string sourceDnsQueryParameter(std::string_view host, uint16_t type);

// The IPv4 and IPv6 addresses (text form) of an answer's answer section, in
// their order; empty for anything not accepted (other id, no response bit,
// error code, a record running past the end).
std::vector<std::string> parseSourceDnsAnswer(std::string_view message);

// Resolves `host` with the resolver's DNS-over-HTTPS endpoint: an A query,
// then an AAAA query; IPv4 before IPv6, each address once. Throws
// SocketException "Selected DNS returned no address: <host> (<last error>)".
QCoro::Task<std::vector<std::string>> lookupSourceDnsOverHttps(DiagnosticDnsResolver resolver,
                                                               std::string host);

}  // namespace ombrix
