#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include <QCoro/QCoroTask>

namespace ombrix {

enum class AuthStatus { loading, authenticated, unauthenticated };
enum class LoginFailure { credentials, rateLimited, network, unavailable };
enum class RegistrationFailure { network, unavailable, emailTaken, rateLimited, rejected };
enum class PasswordResetRequestFailure { rateLimited, unavailable, network };

class PasswordResetRequestException : public std::runtime_error {
 public:
  explicit PasswordResetRequestException(PasswordResetRequestFailure failure)
      : std::runtime_error("PasswordResetRequestException"), failure_(failure) {}
  PasswordResetRequestFailure failure() const { return failure_; }

 private:
  PasswordResetRequestFailure failure_;
};

// The signed-in user as the backend returns it.
struct User {
  std::string id;
  std::string email;
  // Reads "id", "email" and "created_at" (an ISO 8601 date, not kept);
  // throws FormatException or a JSON error for a malformed record.
  static User fromJson(const nlohmann::json& json);
  bool operator==(const User&) const = default;
};

struct AuthState {
  AuthStatus status = AuthStatus::unauthenticated;
  std::optional<User> user;
  std::optional<LoginFailure> loginFailure;
  std::optional<RegistrationFailure> registrationFailure;

  // A new status; the user stays unless given; failures not given are cleared.
  AuthState copyWith(AuthStatus next, const std::optional<User>& newUser = std::nullopt,
                     std::optional<LoginFailure> login = std::nullopt,
                     std::optional<RegistrationFailure> registration = std::nullopt) const {
    return AuthState{next, newUser ? newUser : user, login, registration};
  }
  bool operator==(const AuthState&) const = default;
};

// What sign-in and sign-out do to the rest of the application. Each feature
// that keeps account-bound state fills its hook once at start-up; a hook left
// empty does nothing. Thread affinity: the UI thread.
struct AuthSessionHooks {
  std::function<void()> clearSelectedProfile;
  std::function<QCoro::Task<void>()> suspendRecordings;
  std::function<void()> invalidateLocalEpgRefresh;
  std::function<QCoro::Task<void>()> clearPersonalTmdbCredentials;
  std::function<void(const std::optional<std::string>& userId)> setTelemetryUser;
  // Wipes the local catalogue when another account signs in; records the account.
  std::function<QCoro::Task<void>(const User& user)> reconcileLocalAccount;
  std::function<void()> invalidateAccountCells;  // profiles, sources, has-sources
  std::function<QCoro::Task<void>()> runBootstrap;
  std::function<QCoro::Task<void>()> runBootSync;
  std::function<QCoro::Task<void>()> resetBootSyncForSessionChange;
  std::function<void(const std::string& accountId)> beginFirstSetup;
  std::function<void()> resetCatalogueFreshness;
  std::function<void()> clearImageCache;
  std::function<void()> invalidateAllProviders;

  static AuthSessionHooks& instance();
};

}  // namespace ombrix
