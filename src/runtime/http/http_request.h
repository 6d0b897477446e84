#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>
#include "base/text/percent_encoding.h"

#include <nlohmann/json.hpp>

#include "base/async/cancel_token.h"
#include "runtime/http/http_headers.h"

namespace ombrix::http {

using Millis = std::chrono::milliseconds;
using QueryParams = std::vector<std::pair<std::string, std::string>>;
using FormFields = std::vector<std::pair<std::string, std::string>>;

// Time limits of one request. An unset limit takes the client's default; a
// zero limit means "no limit".
//  - connect: from the start of the transfer until the connection (name
//    lookup, TCP and TLS handshake) is established; applies to every
//    connection a redirect opens.
//  - send: while the request body is being uploaded, the longest gap without
//    any body byte leaving.
//  - receive: once the request is fully sent, the longest gap without any
//    response byte (headers or body) arriving; so the first gap is the time to
//    the first byte of the answer.
struct HttpTimeouts {
  std::optional<Millis> connect;
  std::optional<Millis> send;
  std::optional<Millis> receive;
};

// The body of a request: nothing, raw bytes, a JSON value (sent as
// "application/json") or form fields (sent as "application/x-www-form-urlencoded").
struct RawBody {
  std::string bytes;
  std::string contentType;  // empty: no Content-Type is added
};
using HttpBody = std::variant<std::monostate, RawBody, nlohmann::json, FormFields>;

enum class IpVersion { any, v4, v6 };

// Where the body of an accepted response goes.
//  - bytes: into HttpResponse::body.
//  - stream: handed to HttpRequest::onChunk as it arrives (memory stays flat:
//    the transfer waits while the callback runs).
//  - file: written to HttpRequest::saveTo (created or truncated when the
//    accepted response starts; on failure it holds what arrived).
// The body of a response refused by validateStatus always goes to memory
// (at most 1 MiB of it in the stream and file modes) for the HttpException.
enum class ResponseType { bytes, stream, file };

struct HttpResponse;

// One HTTP request. A plain value: copy it, change it, send it again.
struct HttpRequest {
  std::string method = "GET";
  // An absolute "http://" or "https://" address, or a path appended to the
  // client's base address.
  std::string url;
  QueryParams query;  // appended to the URL, percent-encoded
  HttpHeaders headers;
  HttpBody body;
  HttpTimeouts timeouts;

  bool followRedirects = true;
  int maxRedirects = 5;

  ResponseType responseType = ResponseType::bytes;
  std::filesystem::path saveTo;  // ResponseType::file
  // ResponseType::stream: called on the client's network thread for every
  // piece of the accepted body, in order; must not block for long. Throwing
  // fails the request (kind unknown, the exception's text as message).
  std::function<void(std::string_view)> onChunk;
  // Called on the network thread once the final accepted response's status
  // and headers (and its effective URL) are known, before any body byte.
  // Throwing fails the request (kind unknown, the exception's text).
  std::function<void(const HttpResponse& head)> onHeaders;
  // Called on the network thread as the response body arrives: bytes
  // received so far on the wire and the announced total (-1 when unknown).
  std::function<void(int64_t received, int64_t total)> onProgress;

  // Name-resolution overrides, libcurl's forms: "host:port:address[,address]"
  // pins a host name to addresses; "host:port:connect-host:connect-port"
  // connects elsewhere while Host and TLS name stay those of the URL.
  std::vector<std::string> resolve;
  std::vector<std::string> connectTo;
  IpVersion ipVersion = IpVersion::any;

  bool decompress = true;                       // ask for and decode gzip, deflate, br, zstd
  std::optional<std::filesystem::path> caFile;  // extra trust anchors (tests, private CAs)
  bool verifyTls = true;

  std::optional<CancelToken> cancelToken;
  // Which statuses count as success; default: 200..299. Called on the
  // network thread: must be a pure function.
  std::function<bool(int status)> validateStatus;

  // Values carried with the request through the interceptor chain; never sent.
  std::map<std::string, nlohmann::json> extras;

  // Conveniences.
  static HttpRequest get(std::string url, QueryParams query = {});
  static HttpRequest post(std::string url, HttpBody body = {});
  HttpRequest& header(std::string name, std::string value);
  HttpRequest& json(nlohmann::json value);
  HttpRequest& form(FormFields fields);
  HttpRequest& bytes(std::string data, std::string contentType);

  bool extraFlag(const std::string& key) const;
  bool isAccepted(int status) const;
};

// RFC 3986 percent-encoding of one query component (unreserved characters
// stay, space becomes "%20").

using ombrix::percentEncode;  // RFC 3986, shared with the router
// "a=1&b=x%20y".
std::string encodeQuery(const QueryParams& params);
// `url` with `params` appended ("?" or "&" as needed; a "#fragment" stays last).
std::string appendQuery(std::string url, const QueryParams& params);
bool isAbsoluteUrl(std::string_view url);

}  // namespace ombrix::http
