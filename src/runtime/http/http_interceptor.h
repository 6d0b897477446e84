#pragma once

#include <optional>

#include <QCoro/QCoroTask>

#include "runtime/http/http_exception.h"
#include "runtime/http/http_request.h"
#include "runtime/http/http_response.h"

namespace ombrix::http {

// One stage of a client's chain. Every hook is a coroutine run on the thread
// that called HttpClient::send; a hook left alone passes its input on.
//
// Order: request hooks run in insertion order, then the transport, then the
// response hooks in insertion order; a failure (from the transport, a status
// refused by validateStatus, or a rejecting hook) runs the error hooks in
// insertion order, always starting from the first stage.
//
//  - onRequest may change the request; returning a response resolves the
//    request with it (no further stage runs, not even response hooks);
//    throwing an HttpException rejects it.
//  - onResponse may change the response; returning `stop` ends the chain with
//    it; throwing an HttpException rejects it.
//  - onError may replace the failure (assign to `error`); returning a response
//    resolves the request with it (for instance after re-sending through the
//    client); throwing an HttpException replaces the failure.
// Any other exception thrown by a hook becomes an HttpException of kind
// unknown with the same text (CancelledException becomes kind cancelled).
class HttpInterceptor {
 public:
  enum class Flow { next, stop };

  virtual ~HttpInterceptor() = default;

  virtual QCoro::Task<std::optional<HttpResponse>> onRequest(HttpRequest& request);
  virtual QCoro::Task<Flow> onResponse(const HttpRequest& request, HttpResponse& response);
  virtual QCoro::Task<std::optional<HttpResponse>> onError(const HttpRequest& request,
                                                           HttpException& error);
};

}  // namespace ombrix::http
