#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/async/clock.h"
#include "base/time/date_time.h"
#include "runtime/http/http_client.h"
#include "runtime/http/http_interceptor.h"

namespace ombrix {

// Request extras of the backend chain (carried with a request, never sent).
inline constexpr const char* kExtraUseLongReceive = "useLongReceive";
inline constexpr const char* kExtraExpectedAccount = "ombrix_expected_account_id";
inline constexpr const char* kExtraAuthRetried = "ombrix_auth_retried";
inline constexpr const char* kExtraRetried = "_retryInterceptorRetried";
inline constexpr const char* kExtraLifecycleVersion = "appLifecycleVersion";
// Response extra set by the response cache on a reply served from its store.
inline constexpr const char* kExtraServedFromCache = "ombrix_served_from_cache";

// True for a request sent through the base address (not an absolute URL).
bool isBackendRequest(const http::HttpRequest& request);

// An HTTP-date (IMF-fixdate, RFC 850 or asctime form) in UTC; none otherwise.
std::optional<DateTime> parseHttpDate(std::string_view text);

// Hands the backend's "date" header to whoever keeps the server clock.
class ServerDateInterceptor final : public http::HttpInterceptor {
 public:
  using Sink = std::function<void(DateTime)>;
  // The process-wide receiver of server times (none by default).
  static void setSink(Sink sink);
  QCoro::Task<Flow> onResponse(const http::HttpRequest& request,
                               http::HttpResponse& response) override;
};

// "useLongReceive" stretches default send and receive limits to 600 s.
class TimeoutInterceptor final : public http::HttpInterceptor {
 public:
  QCoro::Task<std::optional<http::HttpResponse>> onRequest(http::HttpRequest& request) override;
};

// "Accept-Language": the language subtag of the current locale.
class AcceptLanguageInterceptor final : public http::HttpInterceptor {
 public:
  // `localeName` gives a locale name ("pt_BR", "fr-CA"); default: the system's.
  explicit AcceptLanguageInterceptor(std::function<std::string()> localeName = {});
  static std::string languageCode(const std::string& localeName);
  QCoro::Task<std::optional<http::HttpResponse>> onRequest(http::HttpRequest& request) override;

 private:
  std::function<std::string()> localeName_;
};

// "X-App-Version": version + "+" + build (the version alone without build).
class AppVersionInterceptor final : public http::HttpInterceptor {
 public:
  static const std::string& versionText();  // loaded once per process
  QCoro::Task<std::optional<http::HttpResponse>> onRequest(http::HttpRequest& request) override;
};

// Stamps each request with the application's lifecycle counter.
class NetworkErrorInterceptor final : public http::HttpInterceptor {
 public:
  NetworkErrorInterceptor();
  QCoro::Task<std::optional<http::HttpResponse>> onRequest(http::HttpRequest& request) override;
};

// Re-sends an idempotent request once, 200 ms after a network failure. When
// the second try fails, the first failure is what the caller sees. The
// client's owner calls `clientGone` before the client ends: a failure that
// waits for its second try then stays the caller's (the interceptor itself
// outlives the client while a request of it is in flight).
class RetryInterceptor final : public http::HttpInterceptor {
 public:
  RetryInterceptor(http::HttpClient& client, Clock& clock);
  QCoro::Task<std::optional<http::HttpResponse>> onError(const http::HttpRequest& request,
                                                         http::HttpException& error) override;
  void clientGone() { clientGone_ = true; }

 private:
  http::HttpClient& client_;
  Clock& clock_;
  bool clientGone_ = false;
};

}  // namespace ombrix
