#pragma once

#include <exception>
#include <optional>
#include <string>

#include <QString>

#include "runtime/http/http_exception.h"

namespace ombrix {

class AppLocalizations;

// What went wrong with a backend call, in the few kinds screens and retry
// logic act on.
enum class ApiErrorKind {
  network,
  timeout,
  server,
  maintenance,
  client,
  auth,
  rateLimited,
  unknown,
  cancelled
};

// "ApiErrorKind.rateLimited".
std::string toString(ApiErrorKind kind);

// One failed backend call. Immutable; also thrown as an exception by callers
// that turn failures into ApiErrors.
class ApiError : public std::exception {
 public:
  ApiError(ApiErrorKind kind, std::optional<int> status, std::optional<std::string> message,
           std::optional<int> retryAfter, std::optional<http::HttpException> cause);

  // Total: every HTTP failure maps to exactly one kind.
  static ApiError fromHttpException(const http::HttpException& failure,
                                    const class Clock* clock = nullptr);

  ApiErrorKind kind() const { return kind_; }
  const std::optional<int>& status() const { return status_; }
  // The server's own text (a JSON body's "error" member).
  const std::optional<std::string>& message() const { return message_; }
  // Seconds to wait before trying again ("retry-after").
  const std::optional<int>& retryAfter() const { return retryAfter_; }
  const std::optional<http::HttpException>& cause() const { return cause_; }

  bool isRetryable() const;
  // "ApiError(kind: ApiErrorKind.auth, status: 401, msg: null, retryAfter: null)".
  std::string toString() const;
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  ApiErrorKind kind_;
  std::optional<int> status_;
  std::optional<std::string> message_;
  std::optional<int> retryAfter_;
  std::optional<http::HttpException> cause_;
  std::string text_;
};

// A "retry-after" value in seconds: a whole number as it stands (negative
// kept); an ISO 8601 date as the seconds from now until then, within 0..3600.
std::optional<int> parseRetryAfter(const std::optional<std::string>& text,
                                   const class Clock& clock);

// The one sentence a screen shows for an error; empty for a cancelled request.
// Never throws.
QString humanizeError(const std::exception_ptr& error, const AppLocalizations& l10n);
QString humanizeError(const std::exception& error, const AppLocalizations& l10n);

}  // namespace ombrix
