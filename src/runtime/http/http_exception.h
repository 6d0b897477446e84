#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "runtime/http/http_request.h"
#include "runtime/http/http_response.h"

namespace ombrix::http {

enum class HttpErrorKind {
  connectionTimeout,
  sendTimeout,
  receiveTimeout,
  badResponse,  // a status refused by validateStatus (by default outside 2xx)
  cancelled,    // the request's CancelToken fired (or the client closed)
  connectionError,
  badCertificate,
  unknown,
};

const char* toString(HttpErrorKind kind);

// The one failure type of HttpClient::send.
//
// what() never holds the request's URL (it may carry credentials): callers add
// redacted context themselves. badResponse carries the response (status,
// headers, body); cancelled carries the token's reason (also the what() text).
class HttpException : public std::runtime_error {
 public:
  HttpException(HttpErrorKind kind, const std::string& message,
                std::optional<HttpResponse> response = std::nullopt);
  static HttpException cancelled(const std::string& reason);

  HttpErrorKind kind() const { return kind_; }
  const std::optional<HttpResponse>& response() const { return response_; }
  int status() const { return response_ ? response_->status : 0; }
  const std::string& reason() const { return reason_; }  // cancelled only
  // The request as the chain last saw it (after the request stages; its URL
  // as given, before the base address). Set by HttpClient::send.
  const HttpRequest* request() const { return request_.get(); }
  void setRequest(std::shared_ptr<const HttpRequest> r) { request_ = std::move(r); }
  int curlCode() const { return curlCode_; }
  void setCurlCode(int code) { curlCode_ = code; }

 private:
  HttpErrorKind kind_;
  std::optional<HttpResponse> response_;
  std::string reason_;
  std::shared_ptr<const HttpRequest> request_;
  int curlCode_ = 0;
};

}  // namespace ombrix::http
