#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/http/http_headers.h"

namespace ombrix::http {

struct HttpRequest;

// The answer to a request: the final response after redirects.
struct HttpResponse {
  int status = 0;
  HttpHeaders headers;  // of the final response, in arrival order
  // The body (decoded when it was compressed). Empty when it went to a file
  // or to a chunk callback.
  std::string body;
  // Where the answer came from after redirects. May hold credentials: keep it
  // out of logs and messages.
  std::string effectiveUrl;
  int redirectCount = 0;
  int64_t bodyBytes = 0;  // decoded body bytes delivered (memory, file or callback)
  // Values interceptors attach (for instance "served from cache"); never sent.
  std::map<std::string, nlohmann::json> extras;
  // The request as the chain last saw it (headers and extras; without its
  // body). Set by HttpClient::send.
  std::shared_ptr<const HttpRequest> request;

  // The body parsed as JSON; throws FormatException when it is not JSON.
  nlohmann::json json() const;
};

}  // namespace ombrix::http
