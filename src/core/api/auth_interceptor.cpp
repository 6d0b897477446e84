/*
 * Puts the access token on backend requests and answers a 401 by renewing the token pair and
 * sending the request a second time. onRequest compares the stored token with the account the
 * request was prepared for before it sets the header; onError reads that header back to learn
 * whose request failed. Each access token read from storage is checked against the request again,
 * because the signed-in account can change while a coroutine is suspended. An extra on the re-sent
 * copy stops a further round.
 */
#include "core/api/auth_interceptor.h"

#include <nlohmann/json.hpp>

#include "base/text/substring.h"
#include "core/api/backend_interceptors.h"
#include "core/api/token_refresh.h"
#include "core/preferences/token_storage.h"
#include "core/startup/startup_cache.h"

namespace ombrix {

using http::HttpException;
using http::HttpRequest;
using http::HttpResponse;

namespace {

// A request without the extra is bound to no account, so it matches whatever token there is, even
// none. An extra that is not a string matches nothing: a malformed binding blocks the request
// instead of lifting the check.
bool _matchesExpectedAccount(const HttpRequest& request, const std::optional<std::string>& token) {
  auto it = request.extras.find(kExtraExpectedAccount);
  if (it == request.extras.end()) return true;
  if (!it->second.is_string()) return false;
  // When no owner can be read, the empty optional differs from every string, so a bound request is
  // refused.
  return accountOwnerFromAccessToken(token) == it->second.get<std::string>();
}

}  // namespace

AuthInterceptor::AuthInterceptor(http::HttpClient& client, Refresh refresh)
    : client_(client), refresh_(std::move(refresh)) {}

HttpException AuthInterceptor::accountChanged() {
  return HttpException::cancelled("account_changed");
}

bool AuthInterceptor::isInvalidPinResponse(const HttpResponse& response) {
  if (response.status != 401) return false;
  try {
    const auto body = nlohmann::json::parse(response.body);
    // The default is a JSON null, so a missing "error" or one of another type compares unequal
    // instead of throwing.
    return body.is_object() && body.value("error", nlohmann::json()) == "invalid pin";
  } catch (const std::exception&) {
    return false;
  }
}

// Paths are matched anywhere in the url: "/auth/login" goes out without a token, while
// "/auth/device/confirm/AB12" and "/auth/logout-all" carry one.
bool AuthInterceptor::carriesBearer(const HttpRequest& request) {
  if (!isBackendRequest(request)) return false;
  const std::string& path = request.url;
  // A shared list's preview is public: read alike signed in or out.
  if (hasSubstring(path, "/public/lists/shared/")) return false;
  if (!hasSubstring(path, "/auth/")) return true;
  return hasSubstring(path, "/device/confirm/") || hasSubstring(path, "/auth/logout-all");
}

QCoro::Task<std::optional<HttpResponse>> AuthInterceptor::onRequest(HttpRequest& request) {
  if (!carriesBearer(request)) co_return std::nullopt;
  const std::optional<std::string> token = co_await TokenStorage::getAccessToken();
  if (!_matchesExpectedAccount(request, token)) throw accountChanged();
  // With no stored token an unbound request still goes out, only without the header.
  if (token) request.headers.set("Authorization", "Bearer " + *token);
  co_return std::nullopt;
}

QCoro::Task<std::optional<HttpResponse>> AuthInterceptor::onError(const HttpRequest& request,
                                                                  HttpException& error) {
  // Narrower than carriesBearer: the "/auth/" paths that do carry a token are left out here too,
  // so their 401 reaches the caller without a renewal.
  if (!error.response() || error.status() != 401 || !isBackendRequest(request) ||
      hasSubstring(request.url, "/auth/") || isInvalidPinResponse(*error.response()) ||
      request.extraFlag(kExtraAuthRetried)) {
    co_return std::nullopt;
  }
  std::optional<std::string> requestToken;
  if (auto header = request.headers.get("Authorization");
      header && header->rfind("Bearer ", 0) == 0) {
    // Seven is the length of "Bearer " with its space.
    requestToken = header->substr(7);
  }
  const auto requestOwner = accountOwnerFromAccessToken(requestToken);
  // A missing token passes, so being signed out is not taken for a change of account. A request
  // whose own owner cannot be read is held only to its expected account.
  auto belongs = [&](const std::optional<std::string>& t) {
    if (!t) return true;
    if (!_matchesExpectedAccount(request, t)) return false;
    return !requestOwner || accountOwnerFromAccessToken(t) == requestOwner;
  };

  const std::optional<std::string> current = co_await TokenStorage::getAccessToken();
  if (!belongs(current)) throw accountChanged();
  // A refresh that ended while this request was out has already replaced the
  // token it was sent with: it goes again with the new one, without a second
  // refresh.
  const bool renewedWhileOut = requestToken && current && current != requestToken && requestOwner &&
                               accountOwnerFromAccessToken(current) == requestOwner;
  bool refreshed = false;
  std::optional<std::string> renewed = current;
  if (!renewedWhileOut) {
    // The token is read again whatever refresh_ returns, since the storage may have changed while
    // it ran.
    refreshed = co_await refresh_();
    renewed = co_await TokenStorage::getAccessToken();
    if (!belongs(renewed)) throw accountChanged();
  }
  // A refresh that reports failure can still leave a new token, stored by someone else in the
  // meantime. If current was A1 and storage now holds A2 of the same owner, the request is worth a
  // second try with A2.
  const bool rotatedMeanwhile =
      renewedWhileOut || (renewed && renewed != current && requestOwner &&
                          accountOwnerFromAccessToken(renewed) == requestOwner);
  if (!refreshed && !rotatedMeanwhile) {
    const auto refreshToken = co_await TokenStorage::getRefreshToken();
    // Sign-out is scheduled only when the refresh token is gone while the start-up cache still
    // claims tokens. A refresh that failed with its token still stored leaves the session alone,
    // and the caller just gets the 401.
    if (!refreshToken && StartupCache::hasTokens()) AuthSession::scheduleExpirySignOutOnce();
    co_return std::nullopt;
  }
  // Stricter than belongs: a request bound to an account is refused here if no token is left.
  if (!_matchesExpectedAccount(request, renewed)) throw accountChanged();
  HttpRequest again = request;
  again.extras[kExtraAuthRetried] = true;
  if (renewed) again.headers.set("Authorization", "Bearer " + *renewed);
  try {
    HttpResponse response = co_await client_.send(std::move(again));
    co_return response;
  } catch (const HttpException& e) {
    throw;  // the re-sent request's own failure
  } catch (...) {
    // Any other exception leaves the first 401 as the error the caller sees.
    co_return std::nullopt;
  }
}

}  // namespace ombrix
