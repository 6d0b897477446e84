#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "base/async/clock.h"
#include "runtime/http/http_client.h"

namespace ombrix {

class Telemetry;

struct BackendClientOptions {
  // "http://127.0.0.1:8787/api" by default (ApiConfig::baseUrl()).
  std::string baseUrl;
  Clock* clock = nullptr;          // default: the system clock
  Telemetry* telemetry = nullptr;  // default: Telemetry::instance() at each call
  // Locale name for "Accept-Language" ("pt_BR"); default: the system locale.
  std::function<std::string()> localeName;
  // The token renewal used on 401; default: sharedTokenRefresh().
  std::function<QCoro::Task<bool>()> refresh;
};

// The one client of the product's backend: base address, time limits,
// default headers and the chain, in this order: server date, time limits,
// language, app version, telemetry, lifecycle counter, bearer and account
// guard, health accounting, response cache (when on), one network retry of
// idempotent requests.
//
// Call it with paths relative to the base ("/auth/login"); failures are
// http::HttpException (turn them into ApiError for screens).
// Thread affinity: the UI thread.
class BackendClient {
 public:
  static constexpr size_t kBackgroundJsonBytes = 131072;

  explicit BackendClient(const BackendClientOptions& options = {});
  ~BackendClient();

  http::HttpClient& http() { return *http_; }
  const std::string& baseUrl() const { return http_->options().baseUrl; }

  QCoro::Task<http::HttpResponse> send(http::HttpRequest request);
  QCoro::Task<http::HttpResponse> get(std::string path);
  QCoro::Task<http::HttpResponse> post(std::string path, nlohmann::json body = nullptr);
  QCoro::Task<http::HttpResponse> put(std::string path, nlohmann::json body = nullptr);
  QCoro::Task<http::HttpResponse> del(std::string path, nlohmann::json body = nullptr);

  // The response body as JSON; bodies of 131072 bytes or more (by
  // "content-length", else by size) are decoded on a worker thread.
  // Throws FormatException for a body that is not JSON.
  static QCoro::Task<nlohmann::json> json(http::HttpResponse response);
  static bool decodesInBackground(const http::HttpResponse& response);

 private:
  std::unique_ptr<http::HttpClient> http_;
};

// Per-request time limits of the backend's calls.
struct ApiTimeouts {
  static constexpr http::Millis kLongRunning{600'000};
  // A long server-side operation (a synchronisation the request waits for):
  // the receive and send limits of this one request rise from 30 s to 600 s
  // (limits the request sets itself stay).
  static void longRunning(http::HttpRequest& request);
};

// The device name shown to the backend: none on this platform.
QCoro::Task<std::string> getDeviceName();

}  // namespace ombrix
