#pragma once

#include <functional>
#include <optional>
#include <string>

#include "runtime/http/http_client.h"
#include "runtime/http/http_interceptor.h"

namespace ombrix {

// Attaches the bearer token, renews the pair on 401 and re-sends once, and
// refuses a request prepared for one account from going out (or being
// re-sent) with another account's token: that request fails as cancelled
// with the reason "account_changed" and never reaches the wire.
class AuthInterceptor final : public http::HttpInterceptor {
 public:
  using Refresh = std::function<QCoro::Task<bool>()>;
  AuthInterceptor(http::HttpClient& client, Refresh refresh);

  // A 401 whose JSON body says {"error": "invalid pin"}: a wrong profile PIN,
  // not an expired sign-in.
  static bool isInvalidPinResponse(const http::HttpResponse& response);
  static bool carriesBearer(const http::HttpRequest& request);
  static http::HttpException accountChanged();

  QCoro::Task<std::optional<http::HttpResponse>> onRequest(http::HttpRequest& request) override;
  QCoro::Task<std::optional<http::HttpResponse>> onError(const http::HttpRequest& request,
                                                         http::HttpException& error) override;

 private:
  http::HttpClient& client_;
  Refresh refresh_;
};

}  // namespace ombrix
