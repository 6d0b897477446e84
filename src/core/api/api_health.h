#pragma once

#include <functional>
#include <map>
#include <memory>

#include "base/async/clock.h"
#include "runtime/http/http_client.h"
#include "runtime/http/http_interceptor.h"

namespace ombrix {

// The process-wide opinion of whether the backend is reachable. Outage-like
// failures set the degraded flag; a real answer, or 30 s without a new
// failure, clears it.
//
// Thread affinity: the UI thread (the reset timer and listeners run there).
class ApiHealthTracker {
 public:
  static constexpr Millis kResetAfter{30'000};

  static ApiHealthTracker& instance();
  // A fresh tracker on `clock` (tests); listeners of the old one are dropped.
  static void resetForTesting(Clock& clock = Clock::system());

  bool isDegraded() const { return degraded_; }
  void recordFailure();
  void recordSuccess();

  // Called on every change of the flag with its new value.
  int addListener(std::function<void(bool)> listener);
  void removeListener(int id);

 private:
  explicit ApiHealthTracker(Clock& clock) : clock_(clock) {}
  void setDegraded(bool value);
  Clock& clock_;
  bool degraded_ = false;
  std::unique_ptr<ClockTimer> resetTimer_;
  int nextId_ = 0;
  std::map<int, std::function<void(bool)>> listeners_;
};

// Health accounting of the backend chain. Only requests to the backend's own
// base address count: absolute URLs (artwork, outside services) say nothing
// about the backend.
class ApiHealthInterceptor final : public http::HttpInterceptor {
 public:
  QCoro::Task<Flow> onResponse(const http::HttpRequest& request,
                               http::HttpResponse& response) override;
  QCoro::Task<std::optional<http::HttpResponse>> onError(const http::HttpRequest& request,
                                                         http::HttpException& error) override;
};

// A cheap reachability probe: GET "/health" with 3 s limits on its own client.
class HealthService {
 public:
  static QCoro::Task<bool> ping();
  // Drops the process-wide probe client (tests changing the base address).
  static void resetForTesting();
};

}  // namespace ombrix
