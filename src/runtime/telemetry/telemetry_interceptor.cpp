/*
 * Turns each backend request into paired telemetry breadcrumbs and log lines, and measures how
 * long it took. onRequest stores the start time in the request's own extras, and onResponse or
 * onError reads it back from there, so the interceptor keeps no state per request. All three build
 * their text through requestLine, which keeps the wording and the masking the same in both
 * outputs. None of them answers a request or replaces an error.
 */
#include "runtime/telemetry/telemetry_interceptor.h"

#include "base/async/clock.h"
#include "runtime/http/http_exception.h"
#include "runtime/logging/app_logger.h"
#include "runtime/logging/log_redaction.h"
#include "runtime/telemetry/telemetry.h"

namespace ombrix {

namespace {

constexpr const char* kArrow = "\u2192";

// Integer division drops the fraction: 1,999 microseconds count as 1 ms.
int64_t nowMs(const Clock& clock) { return clock.now().microsecondsSinceEpoch() / 1000; }

// The method and the path as the caller gave it, without a query; an Xtream
// stream path has its account segments masked (breadcrumbs are not redacted
// by the logger).
std::string requestLine(const http::HttpRequest& request) {
  std::string path = request.url;
  // Cutting at the first "?" or "#" drops the fragment as well: "/x?a=1#b" becomes "/x".
  if (const auto q = path.find_first_of("?#"); q != std::string::npos) path.resize(q);
  return redactLogText(request.method + " " + path);
}

}  // namespace

TelemetryInterceptor::TelemetryInterceptor(Clock& clock, AppLogger& logger, Telemetry* telemetry)
    : clock_(clock), logger_(logger), telemetry_(telemetry) {}

Telemetry& TelemetryInterceptor::telemetry() const {
  return telemetry_ ? *telemetry_ : Telemetry::instance();
}

std::optional<int64_t> TelemetryInterceptor::elapsedMs(const http::HttpRequest& request) const {
  // Without an integer start value there is no duration, and the callers then leave "ms" out of
  // the log data instead of logging a false one.
  const auto it = request.extras.find(kStartExtra);
  if (it == request.extras.end() || !it->second.is_number_integer()) return std::nullopt;
  return nowMs(clock_) - it->second.get<int64_t>();
}

QCoro::Task<std::optional<http::HttpResponse>> TelemetryInterceptor::onRequest(
    http::HttpRequest& request) {
  // Overwrites an earlier start, so a request object that passes here again is timed from its
  // latest pass.
  request.extras[kStartExtra] = nowMs(clock_);
  const std::string message = requestLine(request);
  telemetry().breadcrumb("http", message);
  logger_.debug("http", message);
  co_return std::nullopt;
}

QCoro::Task<http::HttpInterceptor::Flow> TelemetryInterceptor::onResponse(
    const http::HttpRequest& request, http::HttpResponse& response) {
  const auto ms = elapsedMs(request);
  const std::string message =
      requestLine(request) + " " + kArrow + " " + std::to_string(response.status);
  telemetry().breadcrumb("http", message);
  nlohmann::ordered_json data = {{"status", response.status}};
  if (ms) data["ms"] = *ms;
  logger_.debug("http", message, std::move(data));
  co_return Flow::next;
}

QCoro::Task<std::optional<http::HttpResponse>> TelemetryInterceptor::onError(
    const http::HttpRequest& request, http::HttpException& error) {
  const auto ms = elapsedMs(request);
  const std::string kind = http::toString(error.kind());
  // The status is used only when a response exists and its status is not 0, so a 503 ends in "→
  // 503"; otherwise the failure kind stands in.
  const std::string outcome =
      error.response() && error.status() != 0 ? std::to_string(error.status()) : kind;
  const std::string message = requestLine(request) + " " + kArrow + " " + outcome;
  // Masked here because the same text also goes into the breadcrumb, which the logger doesn't
  // redact.
  const std::string reason = redactLogText(error.what());
  telemetry().breadcrumb("http", message, {{"message", reason}});
  nlohmann::ordered_json data = {{"type", kind}};
  if (ms) data["ms"] = *ms;
  data["message"] = reason;
  logger_.warning("http", message, std::move(data));
  co_return std::nullopt;
}

}  // namespace ombrix
