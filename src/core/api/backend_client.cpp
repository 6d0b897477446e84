/*
 * Builds the backend's HTTP client with its chain of interceptors and offers short calls over it.
 * The verb helpers shape a request and end in send, while json turns a finished response into a
 * value, on a worker when the body is large. The authentication and retry stages refer back to the
 * very client that holds them, so the client is made before them and the destructor warns the
 * retry stage before the client goes.
 */
#include "core/api/backend_client.h"

#include "base/async/async.h"
#include "core/api/api_config.h"
#include "core/api/api_health.h"
#include "core/api/auth_interceptor.h"
#include "core/api/backend_interceptors.h"
#include "core/api/cache_service.h"
#include "core/api/token_refresh.h"
#include "runtime/logging/app_logger.h"
#include "runtime/telemetry/telemetry_interceptor.h"

namespace ombrix {

BackendClient::BackendClient(const BackendClientOptions& options) {
  http::HttpClientOptions base;
  base.baseUrl = options.baseUrl.empty() ? ApiConfig::baseUrl() : options.baseUrl;
  base.connectTimeout = http::Millis(10'000);
  base.receiveTimeout = http::Millis(30'000);
  base.sendTimeout = http::Millis(30'000);
  base.headers = {{"Content-Type", "application/json"},
                  {"X-Ombrix-Profile-Access", "v1"},
                  {"Accept-Encoding", "gzip"},
                  {"X-Ombrix-Capabilities", "source-sharing-v1"}};
  base.maxConnectionsPerHost = 8;
  base.idleConnectionSeconds = 60;
  http_ = std::make_unique<http::HttpClient>(std::move(base));

  // The cache and retry stages keep this as a reference, so a clock passed in the options must
  // outlive them.
  Clock& clock = options.clock ? *options.clock : Clock::system();
  std::function<QCoro::Task<bool>()> refresh = options.refresh;
  if (!refresh) refresh = [] { return sharedTokenRefresh(); };

  http_->addInterceptor(std::make_shared<ServerDateInterceptor>());
  http_->addInterceptor(std::make_shared<TimeoutInterceptor>());
  http_->addInterceptor(std::make_shared<AcceptLanguageInterceptor>(options.localeName));
  http_->addInterceptor(std::make_shared<AppVersionInterceptor>());
  http_->addInterceptor(
      std::make_shared<TelemetryInterceptor>(clock, AppLogger::instance(), options.telemetry));
  http_->addInterceptor(std::make_shared<NetworkErrorInterceptor>());
  http_->addInterceptor(std::make_shared<AuthInterceptor>(*http_, std::move(refresh)));
  http_->addInterceptor(std::make_shared<ApiHealthInterceptor>());
  // The pointer is null while the cache store is off. CacheService::init must therefore have
  // succeeded before this constructor runs, or this client works without a cache for its whole
  // life.
  if (auto cache = CacheService::interceptor(http_->options().baseUrl, clock))
    http_->addInterceptor(std::move(cache));
  http_->addInterceptor(std::make_shared<RetryInterceptor>(*http_, clock));
}

BackendClient::~BackendClient() {
  // A retry still waiting must not reach the client after it has ended.
  for (const auto& stage : http_->interceptors()) {
    // The stages are held by shared pointers and can outlive http_. The flag makes a waiting
    // onError return before it touches its reference to the client.
    if (auto* retry = dynamic_cast<RetryInterceptor*>(stage.get())) retry->clientGone();
  }
}

QCoro::Task<http::HttpResponse> BackendClient::send(http::HttpRequest request) {
  return http_->send(std::move(request));
}

QCoro::Task<http::HttpResponse> BackendClient::get(std::string path) {
  return send(http::HttpRequest::get(std::move(path)));
}

namespace {
http::HttpRequest withBody(std::string method, std::string path, nlohmann::json body) {
  http::HttpRequest request;
  request.method = std::move(method);
  request.url = std::move(path);
  // A null body, the default of the callers, means that no body is set at all; a literal JSON null
  // cannot be sent this way.
  if (!body.is_null()) request.json(std::move(body));
  return request;
}
}  // namespace

QCoro::Task<http::HttpResponse> BackendClient::post(std::string path, nlohmann::json body) {
  return send(withBody("POST", std::move(path), std::move(body)));
}

QCoro::Task<http::HttpResponse> BackendClient::put(std::string path, nlohmann::json body) {
  return send(withBody("PUT", std::move(path), std::move(body)));
}

QCoro::Task<http::HttpResponse> BackendClient::del(std::string path, nlohmann::json body) {
  return send(withBody("DELETE", std::move(path), std::move(body)));
}

// A readable "content-length" wins over the real size: "131072" goes to the worker and "131071"
// does not, whatever the body holds. Text that is no number, or one too large, makes stoull throw,
// and the body's own size decides.
bool BackendClient::decodesInBackground(const http::HttpResponse& response) {
  size_t size = response.body.size();
  if (auto length = response.headers.get("content-length")) {
    try {
      size = static_cast<size_t>(std::stoull(*length));
    } catch (const std::exception&) {
    }
  }
  return size >= kBackgroundJsonBytes;
}

QCoro::Task<nlohmann::json> BackendClient::json(http::HttpResponse response) {
  if (!decodesInBackground(response)) co_return response.json();
  // The shared pointer lets the job be copied without copying the body and keeps the response
  // alive until the worker has finished with it.
  auto shared = std::make_shared<http::HttpResponse>(std::move(response));
  auto job = [shared] { return shared->json(); };
  nlohmann::json value = co_await runInBackground(std::move(job));
  co_return value;
}

// This only marks the request; TimeoutInterceptor::onRequest applies the limits, so the call has
// to come before the request is sent.
void ApiTimeouts::longRunning(http::HttpRequest& request) {
  request.extras[kExtraUseLongReceive] = true;
}

QCoro::Task<std::string> getDeviceName() { co_return std::string(); }

}  // namespace ombrix
