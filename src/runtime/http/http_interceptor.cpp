/*
 * Default hooks that change nothing: nullopt sends the request or failure on to the next stage,
 * and Flow::next keeps the response loop going.
 */
#include "runtime/http/http_interceptor.h"

namespace ombrix::http {

QCoro::Task<std::optional<HttpResponse>> HttpInterceptor::onRequest(HttpRequest&) {
  co_return std::nullopt;
}

QCoro::Task<HttpInterceptor::Flow> HttpInterceptor::onResponse(const HttpRequest&, HttpResponse&) {
  co_return Flow::next;
}

QCoro::Task<std::optional<HttpResponse>> HttpInterceptor::onError(const HttpRequest&,
                                                                  HttpException&) {
  co_return std::nullopt;
}

}  // namespace ombrix::http
