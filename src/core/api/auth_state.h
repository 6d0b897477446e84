#pragma once

// Stand-in until the backend client lands: the sign-in state as the local
// database cells read it. Replaced by the backend client's own header.

#include <functional>
#include <optional>
#include <string>

namespace ombrix {

enum class AuthStatus { loading, authenticated, unauthenticated };
enum class LoginFailure { credentials, rateLimited, network, unavailable };
enum class RegistrationFailure { network, unavailable, emailTaken, rateLimited, rejected };

// The signed-in user.
struct User {
  std::string id;
  std::string email;
  bool operator==(const User&) const = default;
};

struct AuthState {
  AuthStatus status = AuthStatus::unauthenticated;
  std::optional<User> user;
  std::optional<LoginFailure> loginFailure;
  std::optional<RegistrationFailure> registrationFailure;
  bool operator==(const AuthState&) const = default;
};

// What sign-in and sign-out do to the rest of the application; a hook left
// empty does nothing. Thread affinity: the UI thread.
struct AuthSessionHooks {
  std::function<void()> invalidateLocalEpgRefresh;

  static AuthSessionHooks& instance() {
    static AuthSessionHooks hooks;
    return hooks;
  }
};

}  // namespace ombrix
