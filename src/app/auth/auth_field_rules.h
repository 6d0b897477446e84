#pragma once

#include <optional>

#include <QString>

namespace ombrix {

// Why a field of the sign-in family was refused locally.
enum class AuthFieldError { allFieldsRequired, invalidEmail, passwordLength };

struct LoginFieldErrors {
  std::optional<AuthFieldError> email;
  std::optional<AuthFieldError> password;
  bool any() const { return email || password; }
  bool operator==(const LoginFieldErrors&) const = default;
};

// The sign-in form's local check. `email` is already trimmed; the password
// is as typed. Sign-up bounds the address to 254 UTF-16 code units and the
// password to 8..128 code points; sign-in bounds neither.
LoginFieldErrors checkLoginFields(const QString& email, const QString& password, bool signup);

// "^[^@\s]+@[^@\s]+\.[^@\s]+$" (ECMAScript white space, case-sensitive).
bool matchesLoginEmailPattern(const QString& email);

// The password reset's looser rule: 1..254 characters, no white space, and
// exactly one "@" that is neither first nor last.
bool isPlausibleResetEmail(const QString& email);

// The message text of a local error.
QString authFieldErrorText(AuthFieldError error);

}  // namespace ombrix
