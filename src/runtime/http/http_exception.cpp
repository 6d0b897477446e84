/*
 * Builds the failures that HttpClient::send throws, names their kinds, and parses response bodies
 * as JSON, reporting malformed text by exception.
 */
#include "runtime/http/http_exception.h"

#include "base/errors/errors.h"

namespace ombrix::http {

const char* toString(HttpErrorKind kind) {
  switch (kind) {
    case HttpErrorKind::connectionTimeout:
      return "connectionTimeout";
    case HttpErrorKind::sendTimeout:
      return "sendTimeout";
    case HttpErrorKind::receiveTimeout:
      return "receiveTimeout";
    case HttpErrorKind::badResponse:
      return "badResponse";
    case HttpErrorKind::cancelled:
      return "cancelled";
    case HttpErrorKind::connectionError:
      return "connectionError";
    case HttpErrorKind::badCertificate:
      return "badCertificate";
    case HttpErrorKind::unknown:
      return "unknown";
  }
  return "unknown";
}

HttpException::HttpException(HttpErrorKind kind, const std::string& message,
                             std::optional<HttpResponse> response)
    : std::runtime_error(message), kind_(kind), response_(std::move(response)) {}

HttpException HttpException::cancelled(const std::string& reason) {
  // An empty reason still gives what() a text: for "" what() is "cancelled" while reason() stays
  // empty.
  HttpException e(HttpErrorKind::cancelled, reason.empty() ? "cancelled" : reason);
  e.reason_ = reason;
  return e;
}

nlohmann::json HttpResponse::json() const {
  // The false argument makes parse return a discarded value instead of throwing, so a malformed or
  // empty body surfaces as FormatException rather than a library error.
  auto parsed = nlohmann::json::parse(body, nullptr, false);
  if (parsed.is_discarded()) throw FormatException("Response body is not valid JSON");
  return parsed;
}

}  // namespace ombrix::http
