#include "core/api/backend_interceptors.h"

#include <algorithm>
#include <cctype>

#include <QDateTime>
#include <QLocale>

#include "core/lifecycle/app_lifecycle_tracker.h"
#include "core/logging/app_logger.h"
#include "core/logging/log_redaction.h"
#include "core/platform/app_info.h"

namespace ombrix {

using http::HttpErrorKind;
using http::HttpException;
using http::HttpRequest;
using http::HttpResponse;

bool isBackendRequest(const HttpRequest& request) { return !http::isAbsoluteUrl(request.url); }

// ---- server date

namespace {
ServerDateInterceptor::Sink& serverDateSink() {
  static ServerDateInterceptor::Sink sink;
  return sink;
}
}  // namespace

void ServerDateInterceptor::setSink(Sink sink) { serverDateSink() = std::move(sink); }

QCoro::Task<http::HttpInterceptor::Flow> ServerDateInterceptor::onResponse(
    const HttpRequest& request, HttpResponse& response) {
  if (!isBackendRequest(request)) co_return Flow::next;
  const auto date = response.headers.get("date");
  if (!date || !serverDateSink()) co_return Flow::next;
  const QDateTime parsed = QDateTime::fromString(QString::fromStdString(*date), Qt::RFC2822Date);
  if (!parsed.isValid()) co_return Flow::next;
  try {
    serverDateSink()(DateTime::fromMillisecondsSinceEpoch(parsed.toMSecsSinceEpoch(), true));
  } catch (...) {
  }
  co_return Flow::next;
}

// ---- time limits

QCoro::Task<std::optional<HttpResponse>> TimeoutInterceptor::onRequest(HttpRequest& request) {
  if (request.extraFlag(kExtraUseLongReceive)) {
    constexpr http::Millis kDefault{30'000}, kLong{600'000};
    if (!request.timeouts.receive || *request.timeouts.receive == kDefault) {
      request.timeouts.receive = kLong;
    }
    if (!request.timeouts.send || *request.timeouts.send == kDefault) request.timeouts.send = kLong;
  }
  co_return std::nullopt;
}

// ---- language

AcceptLanguageInterceptor::AcceptLanguageInterceptor(std::function<std::string()> localeName)
    : localeName_(std::move(localeName)) {
  if (!localeName_) localeName_ = [] { return QLocale::system().name().toStdString(); };
}

std::string AcceptLanguageInterceptor::languageCode(const std::string& localeName) {
  std::string code = localeName.substr(0, localeName.find_first_of("_-.@"));
  std::transform(code.begin(), code.end(), code.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (code == "iw") return "he";
  if (code == "in") return "id";
  if (code == "ji") return "yi";
  if (code == "c" || code == "posix") return "en";
  return code;
}

QCoro::Task<std::optional<HttpResponse>> AcceptLanguageInterceptor::onRequest(HttpRequest& request) {
  const std::string code = languageCode(localeName_());
  if (!code.empty()) request.headers.set("Accept-Language", code);
  co_return std::nullopt;
}

// ---- application version

const std::string& AppVersionInterceptor::versionText() {
  static const std::string text = [] {
    try {
      const std::string version = AppInfo::version().toStdString();
      const std::string build = AppInfo::buildNumber().trimmed().toStdString();
      return build.empty() ? version : version + "+" + build;
    } catch (...) {
      return std::string();
    }
  }();
  return text;
}

QCoro::Task<std::optional<HttpResponse>> AppVersionInterceptor::onRequest(HttpRequest& request) {
  if (!versionText().empty()) request.headers.set("X-App-Version", versionText());
  co_return std::nullopt;
}

// ---- telemetry

TelemetryInterceptor::TelemetryInterceptor(Telemetry& telemetry, Clock& clock)
    : telemetry_(telemetry), clock_(clock) {}

std::string TelemetryInterceptor::describe(const HttpRequest& request) {
  return redactLogText(request.method + " " + http::appendQuery(request.url, request.query));
}

int64_t TelemetryInterceptor::elapsedMs(const HttpRequest& request) const {
  auto it = request.extras.find(kExtraRequestStartMs);
  if (it == request.extras.end() || !it->second.is_number_integer()) return 0;
  return clock_.now().millisecondsSinceEpoch() - it->second.get<int64_t>();
}

QCoro::Task<std::optional<HttpResponse>> TelemetryInterceptor::onRequest(HttpRequest& request) {
  request.extras[kExtraRequestStartMs] = clock_.now().millisecondsSinceEpoch();
  const std::string what = describe(request);
  telemetry_.breadcrumb("http", what);
  AppLogger::instance().debug("http", "→ " + what);
  co_return std::nullopt;
}

QCoro::Task<http::HttpInterceptor::Flow> TelemetryInterceptor::onResponse(
    const HttpRequest& request, HttpResponse& response) {
  const std::string what = describe(request);
  telemetry_.breadcrumb("http", what + " → " + std::to_string(response.status));
  AppLogger::instance().debug("http", what + " " + std::to_string(response.status) + " " +
                                          std::to_string(elapsedMs(request)) + "ms");
  co_return Flow::next;
}

QCoro::Task<std::optional<HttpResponse>> TelemetryInterceptor::onError(const HttpRequest& request,
                                                                       HttpException& error) {
  const std::string what = describe(request);
  const std::string outcome =
      error.response() ? std::to_string(error.status()) : std::string(http::toString(error.kind()));
  telemetry_.breadcrumb("http", what + " → " + outcome);
  AppLogger::instance().warning(
      "http", redactLogText(what + " failed: " + http::toString(error.kind()) + " " +
                            std::to_string(elapsedMs(request)) + "ms " + error.what()));
  co_return std::nullopt;
}

// ---- lifecycle counter

NetworkErrorInterceptor::NetworkErrorInterceptor() { (void)AppLifecycleTracker::instance(); }

QCoro::Task<std::optional<HttpResponse>> NetworkErrorInterceptor::onRequest(HttpRequest& request) {
  request.extras[kExtraLifecycleVersion] = AppLifecycleTracker::instance().lifecycleVersion();
  co_return std::nullopt;
}

// ---- retry

RetryInterceptor::RetryInterceptor(http::HttpClient& client, Clock& clock)
    : client_(client), clock_(clock) {}

QCoro::Task<std::optional<HttpResponse>> RetryInterceptor::onError(const HttpRequest& request,
                                                                   HttpException& error) {
  const auto kind = error.kind();
  const bool network = kind == HttpErrorKind::connectionError ||
                       kind == HttpErrorKind::connectionTimeout ||
                       kind == HttpErrorKind::receiveTimeout || kind == HttpErrorKind::sendTimeout;
  std::string method = request.method;
  std::transform(method.begin(), method.end(), method.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const bool idempotent = method == "GET" || method == "HEAD" || method == "OPTIONS";
  if (!network || !idempotent || request.extraFlag(kExtraRetried)) co_return std::nullopt;
  HttpRequest again = request;
  again.extras[kExtraRetried] = true;
  co_await clock_.delay(http::Millis(200));
  try {
    HttpResponse response = co_await client_.send(std::move(again));
    co_return response;
  } catch (...) {
    co_return std::nullopt;  // the first failure goes on
  }
}

}  // namespace ombrix
