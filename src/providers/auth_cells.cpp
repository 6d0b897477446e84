/*
 * Keeps one AuthState in step with the tokens on the device. Login and registration run
 * prepareSession and then signIn, which wipes the stored account data, posts the request and saves
 * the new tokens before account cells, bootstrap and boot sync start. An expired session, a
 * sign-out on all devices and an account deletion all end in logout, which empties the same
 * stores. Parts that live elsewhere are reached through the shared AuthSessionHooks instance. Most
 * steps suspend, so the order of the awaits decides what a cell sees when it recomputes.
 */
#include "providers/auth_cells.h"

#include <QTimer>

#include "base/async/async.h"
#include "core/api/cache_service.h"
#include "core/api/mutation_queue.h"
#include "core/api/token_refresh.h"
#include "core/preferences/token_storage.h"
#include "core/startup/startup_cache.h"
#include "providers/simkl_seenr_cells.h"
#include "providers/trakt_cells.h"
#include "runtime/logging/app_logger.h"
#include "runtime/telemetry/telemetry.h"

namespace ombrix {

const state::NotifierProvider<AuthNotifier> authProvider(
    state::ProviderOptions{}.named("authProvider"));

namespace {

AuthSessionHooks& hooks() { return AuthSessionHooks::instance(); }

void callHook(const std::function<void()>& hook) {
  if (hook) hook();
}

// An unset hook completes at once, so callers can await any hook without testing it first.
QCoro::Task<void> awaitHook(const std::function<QCoro::Task<void>()>& hook) {
  if (hook) co_await hook();
}

// The response is tested first because a request that got no answer has no status to judge. A
// status not listed, such as 500, counts as unavailable.
LoginFailure loginFailureOf(const http::HttpException& e) {
  if (!e.response()) return LoginFailure::network;
  switch (e.status()) {
    case 401:
      return LoginFailure::credentials;
    case 429:
      return LoginFailure::rateLimited;
    default:
      return LoginFailure::unavailable;
  }
}

// Differs from sign-in in its default: an unlisted status such as 422 means the data was rejected,
// while 403 and 503 both mean that registration is unavailable.
RegistrationFailure registrationFailureOf(const http::HttpException& e) {
  if (!e.response()) return RegistrationFailure::network;
  switch (e.status()) {
    case 403:
    case 503:
      return RegistrationFailure::unavailable;
    case 409:
      return RegistrationFailure::emailTaken;
    case 429:
      return RegistrationFailure::rateLimited;
    default:
      return RegistrationFailure::rejected;
  }
}

}  // namespace

AuthNotifier::AuthNotifier() = default;

// Callbacks queued in build capture a raw pointer to this object. They test this flag first, so
// one that fires late does nothing.
AuthNotifier::~AuthNotifier() { *alive_ = false; }

BackendClient& AuthNotifier::backend() { return *ref().read(backendClientProvider); }

// Answers at once from the StartupCache flag and leaves the slower look into TokenStorage to
// _checkAuth. The zero timer postpones that to the event loop, because _checkAuth replaces the
// state this function is still producing.
AuthState AuthNotifier::build(state::Ref&) {
  std::weak_ptr<bool> alive = alive_;
  AuthSession::setExpirySignOut([this, alive] {
    if (auto a = alive.lock(); a && *a) detach(logout(), "auth");
  });
  QTimer::singleShot(0, [this, alive] {
    if (auto a = alive.lock(); a && *a) detach(_checkAuth(), "auth");
  });
  return AuthState{StartupCache::hasTokens() ? AuthStatus::authenticated
                                             : AuthStatus::unauthenticated};
}

QCoro::Task<void> AuthNotifier::_checkAuth() {
  const bool has = co_await TokenStorage::hasTokens();
  // The notifier may have been disposed during the await.
  if (!mounted()) co_return;
  setState(state().copyWith(has ? AuthStatus::authenticated : AuthStatus::unauthenticated));
  if (has) co_await awaitHook(hooks().runBootstrap);
}

// Steps shared by sign-in and sign-up before the request goes out.
QCoro::Task<void> AuthNotifier::prepareSession() {
  callHook(hooks().clearSelectedProfile);
  co_await awaitHook(hooks().suspendRecordings);
  callHook(hooks().invalidateLocalEpgRefresh);
  setState(state().copyWith(AuthStatus::loading));
  AuthSession::clearExpiryLatch();
}

QCoro::Task<User> AuthNotifier::signIn(std::string path, nlohmann::json body) {
  // Stored data goes before the request, so a rejected login leaves no earlier session to fall
  // back to.
  co_await awaitHook(hooks().clearPersonalTmdbCredentials);
  co_await TokenStorage::clear();
  co_await StartupCache::clearOnLogout();
  co_await CacheService::clear();
  const http::HttpResponse response = co_await backend().post(path, body);
  const nlohmann::json answer = co_await BackendClient::json(response);
  const auto& tokens = answer.at("tokens");
  // Both tokens are read before either is saved: an answer without refresh_token throws here with
  // nothing stored.
  std::string access = tokens.at("access_token").get<std::string>();
  std::string refresh = tokens.at("refresh_token").get<std::string>();
  co_await TokenStorage::saveTokens(access, refresh);
  // Mirrors the stored tokens in the flag that build reads at the next start.
  StartupCache::setHasTokens(true);
  User user = User::fromJson(answer.at("user"));
  if (hooks().setTelemetryUser) hooks().setTelemetryUser(user.id);
  // A failure in this bookkeeping is reported and logged, but the sign-in stands.
  try {
    if (hooks().reconcileLocalAccount) co_await hooks().reconcileLocalAccount(user);
  } catch (const std::exception& e) {
    Telemetry::instance().captureException(e.what(), "", "reconcile local account");
    AppLogger::instance().warning("auth",
                                  std::string("local account bookkeeping failed: ") + e.what());
  }
  // Cells are invalidated once the new tokens are stored, so what they recompute belongs to the
  // new account. Bootstrap is awaited to its end before boot sync begins.
  callHook(hooks().invalidateAccountCells);
  co_await awaitHook(hooks().runBootstrap);
  co_await awaitHook(hooks().runBootSync);
  co_return user;
}

QCoro::Task<void> AuthNotifier::login(std::string email, std::string password) {
  co_await prepareSession();
  try {
    nlohmann::json body = {{"email", email}, {"password", password}};
    std::string path = "/auth/login";
    User user = co_await signIn(path, body);
    // Published after signIn has awaited bootstrap and boot sync; until then the status set by
    // prepareSession is loading.
    setState(state().copyWith(AuthStatus::authenticated, user));
  } catch (const http::HttpException& e) {
    setState(state().copyWith(AuthStatus::unauthenticated, std::nullopt, loginFailureOf(e)));
  }
}

QCoro::Task<void> AuthNotifier::register_(std::string email, std::string password,
                                          std::string locale) {
  co_await prepareSession();
  try {
    nlohmann::json body = {{"email", email}, {"password", password}, {"locale", locale}};
    std::string path = "/auth/register";
    User user = co_await signIn(path, body);
    // Comes before the state change, so whoever reacts to the authenticated status finds the first
    // setup already begun.
    if (hooks().beginFirstSetup) hooks().beginFirstSetup(user.id);
    setState(state().copyWith(AuthStatus::authenticated, user));
  } catch (const http::HttpException& e) {
    setState(state().copyWith(AuthStatus::unauthenticated, std::nullopt, std::nullopt,
                              registrationFailureOf(e)));
  }
}

// Neither clears nor writes TokenStorage, unlike signIn, so the tokens must be in place before the
// call. The authenticated status is published before bootstrap here, not after it.
QCoro::Task<void> AuthNotifier::setAuthenticated() {
  callHook(hooks().clearSelectedProfile);
  callHook(hooks().invalidateLocalEpgRefresh);
  co_await awaitHook(hooks().clearPersonalTmdbCredentials);
  co_await CacheService::clear();
  StartupCache::setHasTokens(true);
  setState(state().copyWith(AuthStatus::authenticated));
  callHook(hooks().invalidateAccountCells);
  co_await awaitHook(hooks().runBootstrap);
  co_await awaitHook(hooks().runBootSync);
}

QCoro::Task<void> AuthNotifier::logout() {
  callHook(hooks().clearSelectedProfile);
  // A failure here or in the boot sync reset below is logged and passed over, so neither can keep
  // the account's tokens on the device.
  try {
    co_await awaitHook(hooks().suspendRecordings);
  } catch (const std::exception&) {
    AppLogger::instance().info("recordings", "[recordings] session cleanup unavailable");
  }
  callHook(hooks().invalidateLocalEpgRefresh);
  try {
    co_await awaitHook(hooks().resetBootSyncForSessionChange);
  } catch (const std::exception& e) {
    AppLogger::instance().warning(
        "auto-sync", std::string("[auto-sync] session revocation deferred: ") + e.what());
  }
  if (hooks().setTelemetryUser) hooks().setTelemetryUser(std::nullopt);
  co_await MutationQueue::clear();
  co_await awaitHook(hooks().clearPersonalTmdbCredentials);
  co_await TokenStorage::clear();
  co_await StartupCache::clearOnLogout();
  co_await CacheService::clear();
  callHook(hooks().resetCatalogueFreshness);
  callHook(hooks().clearImageCache);
  // Follows the clearing of the stores; a cell recomputed earlier could read the old account's
  // data back.
  callHook(hooks().invalidateAllProviders);
  if (mounted()) {
    // The outside services' statuses belong to the account that left.
    state::ProviderContainer& container = ref().container();
    container.invalidate(traktStatusProvider);
    container.invalidate(simklStatusProvider);
    container.invalidate(seenrStatusProvider);
  }
  // A fresh AuthState instead of a copy, so the user and any failure go with the old session.
  if (mounted()) setState(AuthState{AuthStatus::unauthenticated});
}

QCoro::Task<void> AuthNotifier::logoutAllDevices() {
  try {
    // Goes out first, while the tokens that logout deletes are still stored.
    co_await backend().post("/auth/logout-all");
  } catch (const std::exception&) {
    // Signing out locally matters more than telling the backend.
  }
  co_await logout();
}

QCoro::Task<void> AuthNotifier::deleteAccount(std::string password) {
  nlohmann::json body = {{"password", password}};
  std::string path = "/account";
  // A failed request throws past logout, so a refused password leaves the session as it was.
  co_await backend().del(path, body);
  co_await logout();
}

QCoro::Task<void> AuthNotifier::requestPasswordReset(std::string email, std::string locale) {
  try {
    nlohmann::json body = {{"email", email}, {"locale", locale}};
    std::string path = "/auth/password-reset/request";
    co_await backend().post(path, body);
  } catch (const http::HttpException& e) {
    // Status 0 stands for no response and ends up as network, as does every status other than 429
    // and 503.
    const int status = e.response() ? e.status() : 0;
    throw PasswordResetRequestException(status == 429   ? PasswordResetRequestFailure::rateLimited
                                        : status == 503 ? PasswordResetRequestFailure::unavailable
                                                        : PasswordResetRequestFailure::network);
  }
}

void AuthNotifier::clearError() {
  // Without a failure nothing is set, so a call while signed in does not change the status. The
  // failures are cleared by leaving them out of the copy.
  if (state().loginFailure || state().registrationFailure) {
    setState(state().copyWith(AuthStatus::unauthenticated));
  }
}

QCoro::Task<bool> AuthNotifier::proactivelyRefreshIfNeeded() {
  if (state().status != AuthStatus::authenticated) co_return false;
  const auto token = co_await TokenStorage::getAccessToken();
  if (!token) co_return false;
  const auto expiry = jwtExpiry(*token);
  const DateTime now = ref().clock().now();
  // With expiry at 12:10:00, a call at 12:04:00 returns true without a request. At 12:05:00 the
  // sum equals the expiry, which is not before it, so the token is renewed. A token without a
  // readable expiry is renewed as well.
  if (expiry && now.add(std::chrono::seconds(300)).isBefore(*expiry)) co_return true;
  if (co_await sharedTokenRefresh()) co_return true;
  const auto refresh = co_await TokenStorage::getRefreshToken();
  // A failed renewal signs out only when no refresh token is left; otherwise the session stays for
  // a later try. The status is read again because it may have changed during the awaits.
  if (!refresh && mounted() && state().status == AuthStatus::authenticated) co_await logout();
  co_return false;
}

}  // namespace ombrix
