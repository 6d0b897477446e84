/*
 * Renews the stored token pair, reads claims out of access tokens and schedules the sign-out for
 * an expired session. `sharedTokenRefresh` lets the first caller run `performRefresh`, while later
 * callers wait on that flight's gate and read its result. The flight, the sign-out callback and
 * its latch are process-wide statics without a lock, so everything here relies on staying on one
 * thread. `performRefresh` compares the stored refresh token before and after the request to
 * decide whether its answer still applies.
 */
#include "core/api/token_refresh.h"

#include <memory>

#include <QByteArray>
#include <QTimer>
#include <nlohmann/json.hpp>

#include "core/api/api_config.h"
#include "core/api/backend_interceptors.h"
#include "core/preferences/token_storage.h"
#include "core/startup/startup_cache.h"
#include "runtime/logging/app_logger.h"
#include "runtime/platform/async_gate.h"

namespace ombrix {

namespace {

// Decodes the middle of exactly three dot-separated parts; any other number of dots, bad Base64 or
// a payload that is not an object gives none.
std::optional<nlohmann::json> jwtPayload(const std::string& token) {
  const auto first = token.find('.');
  if (first == std::string::npos) return std::nullopt;
  const auto second = token.find('.', first + 1);
  if (second == std::string::npos || token.find('.', second + 1) != std::string::npos) {
    return std::nullopt;
  }
  // Tokens carry Base64 without padding, so '=' is added up to a multiple of four: 6 characters
  // become 8.
  std::string middle = token.substr(first + 1, second - first - 1);
  while (middle.size() % 4 != 0) middle += '=';
  auto decoded = QByteArray::fromBase64Encoding(
      QByteArray::fromStdString(middle),
      QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  try {
    auto json = nlohmann::json::parse(decoded.decoded.toStdString());
    if (!json.is_object()) return std::nullopt;
    return json;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

struct RefreshFlight {
  std::shared_ptr<AsyncGate> gate = std::make_shared<AsyncGate>();
  bool result = false;
};

std::shared_ptr<RefreshFlight>& runningRefresh() {
  static std::shared_ptr<RefreshFlight> flight;
  return flight;
}

std::function<void()>& expirySignOut() {
  static std::function<void()> callback;
  return callback;
}

bool& expiryLatch() {
  static bool latch = false;
  return latch;
}

QCoro::Task<bool> performRefresh(http::HttpClient* refreshClient) {
  const std::optional<std::string> sentRefresh = co_await TokenStorage::getRefreshToken();
  // Without a refresh token no request is sent, and whatever remains of the sign-in is cleared.
  if (!sentRefresh || sentRefresh->empty()) {
    if (StartupCache::hasTokens()) co_await TokenStorage::clearAuth();
    co_return false;
  }
  // Declared outside the `if` so that a client made here lives until the request has finished. A
  // client passed in is only borrowed and must outlive the refresh.
  std::unique_ptr<http::HttpClient> own;
  if (!refreshClient) {
    http::HttpClientOptions options;
    options.baseUrl = ApiConfig::baseUrl();
    options.connectTimeout = http::Millis(10'000);
    options.receiveTimeout = http::Millis(10'000);
    options.headers = {{"Content-Type", "application/json"}};
    own = std::make_unique<http::HttpClient>(std::move(options));
    own->addInterceptor(std::make_shared<AppVersionInterceptor>());
    own->addInterceptor(std::make_shared<NetworkErrorInterceptor>());
    refreshClient = own.get();
  }
  bool rejected = false;
  std::optional<std::pair<std::string, std::string>> pair;
  try {
    http::HttpRequest request = http::HttpRequest::post("/auth/refresh");
    request.json({{"refresh_token", *sentRefresh}});
    const http::HttpResponse response = co_await refreshClient->send(std::move(request));
    const nlohmann::json body = response.json();
    const auto& tokens = body.at("tokens");
    // Both texts are read before `pair` is set, so an answer with only one token leaves it empty
    // and nothing is stored.
    pair.emplace(tokens.at("access_token").get<std::string>(),
                 tokens.at("refresh_token").get<std::string>());
  } catch (const http::HttpException& e) {
    // Only an answered 401 counts as a rejection. After a timeout, a 500 or an unreadable body the
    // stored tokens stay, and a later call can try again.
    rejected = e.response() && e.status() == 401;
    AppLogger::instance().warning("auth",
                                  std::string("token refresh failed: ") + http::toString(e.kind()));
  } catch (const std::exception&) {
    AppLogger::instance().warning("auth", "token refresh failed: unreadable answer");
  }
  // A sign-in or sign-out that replaced the pair meanwhile wins: the answer
  // is dropped, and a rejection deletes nothing of the newer pair.
  const auto stored = co_await TokenStorage::getRefreshToken();
  if (stored != sentRefresh) co_return false;
  if (pair) {
    co_await TokenStorage::saveTokens(pair->first, pair->second);
    co_return true;
  }
  if (rejected) co_await TokenStorage::clearAuth();
  co_return false;
}

}  // namespace

std::optional<std::string> accountOwnerFromAccessToken(const std::optional<std::string>& token) {
  if (!token) return std::nullopt;
  const auto payload = jwtPayload(*token);
  if (!payload) return std::nullopt;
  auto it = payload->find("user_id");
  // "sub" is consulted only when "user_id" is absent; a "user_id" that is not a text gives none.
  if (it == payload->end()) it = payload->find("sub");
  if (it == payload->end() || !it->is_string()) return std::nullopt;
  std::string id = it->get<std::string>();
  if (id.empty()) return std::nullopt;
  return id;
}

std::optional<DateTime> jwtExpiry(const std::string& token) {
  const auto payload = jwtPayload(token);
  if (!payload) return std::nullopt;
  auto it = payload->find("exp");
  if (it == payload->end() || !it->is_number()) return std::nullopt;
  // A fractional expiry is cut to whole seconds: 1700000000.9 becomes 1700000000, then
  // 1700000000000 ms.
  const int64_t seconds =
      it->is_number_integer() ? it->get<int64_t>() : static_cast<int64_t>(it->get<double>());
  return DateTime::fromMillisecondsSinceEpoch(seconds * 1000).toLocal();
}

QCoro::Task<bool> sharedTokenRefresh(http::HttpClient* refreshClient) {
  // A caller that joins a running refresh gets that refresh's result, and its own `refreshClient`
  // goes unused.
  if (auto running = runningRefresh()) {
    co_await waitFor(running->gate);
    co_return running->result;
  }
  auto flight = std::make_shared<RefreshFlight>();
  // Registered before the first wait, so a caller arriving during the request finds this flight
  // and does not start another.
  runningRefresh() = flight;
  bool result = false;
  try {
    // Any exception becomes false, because the code below must still run: a gate left closed would
    // keep the waiters suspended.
    result = co_await performRefresh(refreshClient);
  } catch (...) {
    result = false;
  }
  // The result is set before the gate opens, since waiters read it on waking. The slot is emptied
  // first too, so a new call then starts a new refresh, and only if it still holds this flight, as
  // a reset may have replaced it.
  flight->result = result;
  if (runningRefresh() == flight) runningRefresh().reset();
  flight->gate->open();
  co_return result;
}

void AuthSession::setExpirySignOut(std::function<void()> callback) {
  expirySignOut() = std::move(callback);
}

void AuthSession::clearExpiryLatch() { expiryLatch() = false; }

void AuthSession::scheduleExpirySignOutOnce() {
  if (expiryLatch()) return;
  // Set when scheduling, not when the callback runs, so repeated failures before the timer fires
  // give one sign-out. It stays set until `clearExpiryLatch`.
  expiryLatch() = true;
  QTimer::singleShot(0, [] {
    // The callback is looked up when the timer fires, so the latest one set is run. The copy keeps
    // it valid even if it replaces itself while running.
    if (auto cb = expirySignOut()) cb();
  });
}

void AuthSession::resetForTesting() {
  expirySignOut() = nullptr;
  expiryLatch() = false;
  runningRefresh().reset();
}

}  // namespace ombrix
