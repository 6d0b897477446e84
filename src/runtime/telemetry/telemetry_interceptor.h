#pragma once

#include "runtime/http/http_interceptor.h"

namespace ombrix {

class AppLogger;
class Clock;
class Telemetry;

// Leaves a breadcrumb of category "http" and a log line for every backend
// request: "GET /x" when it leaves, "GET /x → 200" (or the failure kind)
// when it ends. Only the path the caller gave is recorded, never its query.
// Passes everything on unchanged.
//
// The telemetry is looked up at each call (`Telemetry::instance()` unless one
// is given), since crash reporting starts after the first frame.
class TelemetryInterceptor final : public http::HttpInterceptor {
 public:
  static constexpr const char* kStartExtra = "_requestStartMs";

  explicit TelemetryInterceptor(Clock& clock, AppLogger& logger, Telemetry* telemetry = nullptr);

  QCoro::Task<std::optional<http::HttpResponse>> onRequest(http::HttpRequest& request) override;
  QCoro::Task<Flow> onResponse(const http::HttpRequest& request,
                               http::HttpResponse& response) override;
  QCoro::Task<std::optional<http::HttpResponse>> onError(const http::HttpRequest& request,
                                                         http::HttpException& error) override;

 private:
  Telemetry& telemetry() const;
  std::optional<int64_t> elapsedMs(const http::HttpRequest& request) const;

  Clock& clock_;
  AppLogger& logger_;
  Telemetry* telemetry_;
};

}  // namespace ombrix
