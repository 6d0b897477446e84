#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/http/http_interceptor.h"
#include "core/http/http_request.h"

namespace ombrix {

// The on-disk HTTP response cache of the backend client. Successful GET
// answers of the backend are kept under a key made of the signed-in account
// and the request path (never a token or a source credential); when the
// network fails, the kept answer is served, marked as served from the cache.
//
// Thread affinity: the UI thread.
class CacheService {
 public:
  // Turns the cache on in `directory` (off until called).
  static void configure(std::filesystem::path directory);
  static void disableForTesting();
  // The cache stage, or null when the cache is off.
  static std::shared_ptr<http::HttpInterceptor> interceptor();
  // Request options that bypass the cache (always sent, never stored).
  static void noCache(http::HttpRequest& request);
  // Empties the whole cache; failures are logged.
  static QCoro::Task<void> clear();
};

}  // namespace ombrix
