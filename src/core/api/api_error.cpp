/*
 * Turns failed HTTP calls into ApiError values and errors of several types into one sentence for
 * the user. fromHttpException looks at the transport failure first and then at the status, taking
 * the server's text from serverMessage and the wait from parseRetryAfter. humanizeError converts a
 * raw HttpException the same way, so both error types end in _fromApiError and read alike on
 * screen.
 */
#include "core/api/api_error.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "base/async/clock.h"
#include "base/text/ascii_text.h"
#include "base/time/date_time.h"
#include "core/stremio/stremio_answer_too_large.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

// A body that is not JSON, such as a proxy's HTML page, makes parse throw; that is swallowed,
// because a missing message must not hide the failure being reported.
std::optional<std::string> serverMessage(const http::HttpResponse& response) {
  try {
    const auto body = nlohmann::json::parse(response.body);
    if (body.is_object()) {
      auto it = body.find("error");
      if (it != body.end() && it->is_string()) return it->get<std::string>();
    }
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

// Only the client kind shows the server's own text. The switch has no default, so a compiler can
// warn when a new kind lacks a case.
QString _fromApiError(const ApiError& error, const AppLocalizations& l10n) {
  switch (error.kind()) {
    case ApiErrorKind::network:
      return l10n.errorNetworkOffline();
    case ApiErrorKind::timeout:
      return l10n.errorRequestTimeout();
    case ApiErrorKind::server:
      return l10n.errorServerInternal();
    case ApiErrorKind::maintenance:
      return l10n.errorServerMaintenance();
    case ApiErrorKind::client: {
      if (error.message()) {
        QString text = QString::fromStdString(*error.message());
        // An empty text or one of 200 or more UTF-16 units gives way to the generic sentence.
        if (text.size() >= 1 && text.size() <= 199) return text;
      }
      return l10n.errorRequestRejected();
    }
    case ApiErrorKind::auth:
      return l10n.errorAuthExpired();
    case ApiErrorKind::rateLimited:
      return l10n.errorRateLimited();
    case ApiErrorKind::unknown:
      return l10n.errorGenericRetryHint();
    case ApiErrorKind::cancelled:
      return QString();
  }
  return l10n.errorGenericRetryHint();
}

std::string intOrNull(const std::optional<int>& v) { return v ? std::to_string(*v) : "null"; }

}  // namespace

std::string toString(ApiErrorKind kind) {
  // Indexed by the enum's integer value, so the order must match ApiErrorKind: rateLimited is 6
  // and names[6] is "rateLimited". A new kind needs its name at the same position.
  static const char* names[] = {"network", "timeout",     "server",  "maintenance", "client",
                                "auth",    "rateLimited", "unknown", "cancelled"};
  return std::string("ApiErrorKind.") + names[static_cast<int>(kind)];
}

ApiError::ApiError(ApiErrorKind kind, std::optional<int> status, std::optional<std::string> message,
                   std::optional<int> retryAfter, std::optional<http::HttpException> cause)
    : kind_(kind),
      status_(status),
      message_(std::move(message)),
      retryAfter_(retryAfter),
      // Kept as the cause, never thrown.
      // NOLINTNEXTLINE(bugprone-throw-keyword-missing)
      cause_(std::move(cause)) {
  // Built once and stored because what() hands out a pointer into text_, which must live as long
  // as the error. The body runs after the members that toString() reads are set.
  text_ = toString();
}

bool ApiError::isRetryable() const {
  switch (kind_) {
    case ApiErrorKind::network:
    case ApiErrorKind::timeout:
    case ApiErrorKind::server:
    case ApiErrorKind::maintenance:
    case ApiErrorKind::rateLimited:
      return true;
    default:
      return false;
  }
}

std::string ApiError::toString() const {
  // The namespace is spelled out because the member toString hides the free function.
  return "ApiError(kind: " + ombrix::toString(kind_) + ", status: " + intOrNull(status_) +
         ", msg: " + (message_ ? *message_ : std::string("null")) +
         ", retryAfter: " + intOrNull(retryAfter_) + ")";
}

std::optional<int> parseRetryAfter(const std::optional<std::string>& text, const Clock& clock) {
  if (!text) return std::nullopt;
  const std::string t = trimmedAscii(*text);
  if (t.empty()) return std::nullopt;
  long long value = 0;
  // from_chars accepts a leading minus but no plus, so a plus is skipped by hand.
  const char* first = t.data() + (t[0] == '+' ? 1 : 0);
  auto [end, ec] = std::from_chars(first, t.data() + t.size(), value);
  if (ec == std::errc() && end == t.data() + t.size() && first != end) {
    // A whole number wins over a date, so "20240301" counts as seconds. Values beyond int are
    // clamped: 3000000000 becomes 2147483647.
    return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
  }
  if (auto when = DateTime::tryParse(t)) {
    const int64_t micros = when->difference(clock.now()).count();
    const int64_t seconds = micros / 1'000'000;
    // A date already past gives 0, and one two hours ahead gives 3600. Part seconds are dropped.
    return static_cast<int>(std::clamp<int64_t>(seconds, 0, 3600));
  }
  return std::nullopt;
}

ApiError ApiError::fromHttpException(const http::HttpException& failure, const Clock* clock) {
  using http::HttpErrorKind;
  const Clock& c = clock ? *clock : Clock::system();
  const auto& response = failure.response();
  std::optional<int> status;
  std::optional<std::string> message;
  std::optional<int> retryAfter;
  if (response) {
    status = response->status;
    message = serverMessage(*response);
    retryAfter = parseRetryAfter(response->headers.get("retry-after"), c);
  }
  // These kinds are settled before the status is looked at, so a receive timeout stays a timeout
  // even if a response with a status came along.
  switch (failure.kind()) {
    case HttpErrorKind::connectionTimeout:
    case HttpErrorKind::sendTimeout:
    case HttpErrorKind::receiveTimeout:
      return ApiError(ApiErrorKind::timeout, status, std::nullopt, std::nullopt, failure);
    case HttpErrorKind::cancelled:
      return ApiError(ApiErrorKind::cancelled, std::nullopt, std::nullopt, std::nullopt, failure);
    case HttpErrorKind::connectionError:
      return ApiError(ApiErrorKind::network, std::nullopt, std::nullopt, std::nullopt, failure);
    default:
      break;
  }
  if (!status)
    return ApiError(ApiErrorKind::unknown, std::nullopt, std::nullopt, std::nullopt, failure);
  const int s = *status;
  // The order matters from here on: 503 has to be tested before the general 5xx line. The wait is
  // passed on only for 429 and 503, so a 503 with "retry-after: 30" becomes maintenance with 30,
  // while a 500 drops the value.
  if (s == 401 || s == 403) return ApiError(ApiErrorKind::auth, s, message, std::nullopt, failure);
  if (s == 429) return ApiError(ApiErrorKind::rateLimited, s, message, retryAfter, failure);
  if (s == 503) return ApiError(ApiErrorKind::maintenance, s, message, retryAfter, failure);
  if (s >= 500) return ApiError(ApiErrorKind::server, s, message, std::nullopt, failure);
  if (s < 400) return ApiError(ApiErrorKind::unknown, s, std::nullopt, std::nullopt, failure);
  return ApiError(ApiErrorKind::client, s, message, std::nullopt, failure);
}

QString humanizeError(const std::exception& error, const AppLocalizations& l10n) {
  try {
    if (auto* api = dynamic_cast<const ApiError*>(&error)) return _fromApiError(*api, l10n);
    if (auto* http = dynamic_cast<const http::HttpException*>(&error)) {
      return _fromApiError(ApiError::fromHttpException(*http), l10n);
    }
    if (dynamic_cast<const StremioAnswerTooLarge*>(&error)) {
      return l10n.stremioAddonAnswerTooLarge();
    }
    // A plain exception raised by our own code carries a sentence meant for
    // the user ("No profile selected"); every other type gets the generic hint.
    if (typeid(error) == typeid(std::runtime_error) || typeid(error) == typeid(std::exception)) {
      std::string text = error.what();
      static const std::string prefix = "Exception: ";
      // "Exception: No profile selected" becomes "No profile selected"; the bare prefix leaves
      // nothing and falls through to the hint.
      if (text.rfind(prefix, 0) == 0) text = text.substr(prefix.size());
      if (!text.empty()) return QString::fromStdString(text);
    }
    return l10n.errorGenericRetryHint();
  } catch (...) {
    return QString();
  }
}

QString humanizeError(const std::exception_ptr& error, const AppLocalizations& l10n) {
  // Rethrowing a null exception_ptr is undefined behaviour, so it is caught here first.
  if (!error) return l10n.errorGenericRetryHint();
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return humanizeError(e, l10n);
  } catch (...) {
    return l10n.errorGenericRetryHint();
  }
}

}  // namespace ombrix
