#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>

#include "runtime/http/http_exception.h"
#include "runtime/http/http_request.h"
#include "runtime/http/http_response.h"

namespace ombrix::http::detail {

using TransferResult = std::variant<HttpResponse, HttpException>;

struct EngineOptions {
  long maxConnectionsPerHost = 8;  // 0: no limit
  long idleConnectionSeconds = 60;
};

// One libcurl multi handle driven by a network thread of its own.
//
// Thread affinity: `start` and `cancel` may be called from any thread. The
// `done` callback runs exactly once, on the network thread, also when the
// engine is destroyed first (then with cancelled "client closed").
class CurlEngine {
 public:
  explicit CurlEngine(EngineOptions options);
  ~CurlEngine();
  CurlEngine(const CurlEngine&) = delete;
  CurlEngine& operator=(const CurlEngine&) = delete;

  // `request.url` is absolute and already carries the query; its timeouts are
  // final (unset = no limit). Returns an id for `cancel`.
  uint64_t start(HttpRequest request, std::function<void(TransferResult)> done);
  // Ends the transfer promptly with HttpErrorKind::cancelled and `reason`.
  // Unknown or finished ids are ignored.
  void cancel(uint64_t id, std::string reason);
  // Cancels every transfer with `reason`.
  void cancelAll(std::string reason);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ombrix::http::detail
