/*
 * Tracks whether the backend seems reachable and offers a separate probe. ApiHealthInterceptor
 * feeds the outcome of backend requests to the single ApiHealthTracker, which tells its listeners
 * when the flag flips. HealthService::ping uses its own client without that interceptor and
 * reports only through its return value.
 */
#include "core/api/api_health.h"

#include "core/api/api_config.h"
#include "core/api/backend_interceptors.h"

namespace ombrix {

using http::HttpErrorKind;

namespace {
std::unique_ptr<ApiHealthTracker>& trackerSlot() {
  static std::unique_ptr<ApiHealthTracker> slot;
  return slot;
}
std::unique_ptr<http::HttpClient>& healthClientSlot() {
  static std::unique_ptr<http::HttpClient> slot;
  return slot;
}
}  // namespace

ApiHealthTracker& ApiHealthTracker::instance() {
  if (!trackerSlot()) trackerSlot().reset(new ApiHealthTracker(Clock::system()));
  return *trackerSlot();
}

void ApiHealthTracker::resetForTesting(Clock& clock) {
  trackerSlot().reset(new ApiHealthTracker(clock));
}

void ApiHealthTracker::setDegraded(bool value) {
  if (degraded_ == value) return;
  degraded_ = value;
  // Works on a copy, so a listener may add or remove listeners during the loop; one removed
  // meanwhile is still called this time.
  auto copy = listeners_;
  for (auto& [id, listener] : copy) listener(value);
}

void ApiHealthTracker::recordFailure() {
  setDegraded(true);
  // A fired one-shot timer stays in the slot until the next failure or
  // success replaces it: destroying it inside its own callback is not safe.
  resetTimer_ = clock_.schedule(kResetAfter, [this] { setDegraded(false); });
}

void ApiHealthTracker::recordSuccess() {
  resetTimer_.reset();
  setDegraded(false);
}

int ApiHealthTracker::addListener(std::function<void(bool)> listener) {
  listeners_[++nextId_] = std::move(listener);
  return nextId_;
}

void ApiHealthTracker::removeListener(int id) { listeners_.erase(id); }

QCoro::Task<http::HttpInterceptor::Flow> ApiHealthInterceptor::onResponse(
    const http::HttpRequest& request, http::HttpResponse& response) {
  // An answer served from the cache does not show that the backend is up, so it must not clear the
  // flag.
  if (isBackendRequest(request) && !response.extras.count(kExtraServedFromCache)) {
    ApiHealthTracker::instance().recordSuccess();
  }
  co_return Flow::next;
}

QCoro::Task<std::optional<http::HttpResponse>> ApiHealthInterceptor::onError(
    const http::HttpRequest& request, http::HttpException& error) {
  if (!isBackendRequest(request)) co_return std::nullopt;
  // Without a response the status counts as 0, which matches no range below, and the kind alone
  // decides. A 404 or 401 changes nothing here.
  const int status = error.response() ? error.status() : 0;
  const auto kind = error.kind();
  if ((status >= 500 && status <= 599) || status == 408 ||
      kind == HttpErrorKind::connectionTimeout || kind == HttpErrorKind::receiveTimeout ||
      kind == HttpErrorKind::sendTimeout || kind == HttpErrorKind::connectionError) {
    ApiHealthTracker::instance().recordFailure();
  }
  co_return std::nullopt;
}

QCoro::Task<bool> HealthService::ping() {
  // The client is built on the first ping and keeps the base address of that moment; a later
  // setBaseUrl has no effect on it until resetForTesting.
  if (!healthClientSlot()) {
    http::HttpClientOptions options;
    options.baseUrl = ApiConfig::baseUrl();
    options.connectTimeout = http::Millis(3000);
    options.receiveTimeout = http::Millis(3000);
    healthClientSlot() = std::make_unique<http::HttpClient>(std::move(options));
    healthClientSlot()->addInterceptor(std::make_shared<AppVersionInterceptor>());
  }
  try {
    http::HttpRequest request = http::HttpRequest::get("/health");
    request.validateStatus = [](int) { return true; };
    const http::HttpResponse response = co_await healthClientSlot()->send(std::move(request));
    co_return response.status >= 200 && response.status <= 299;
  } catch (...) {
    co_return false;
  }
}

void HealthService::resetForTesting() { healthClientSlot().reset(); }

}  // namespace ombrix
