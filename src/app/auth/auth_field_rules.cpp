/*
 * Checks the input of the sign-in, sign-up and password-reset forms locally and turns a refusal
 * into a localized text. checkLoginFields judges its two fields independently, so both can carry
 * an error at once. The reset rule stands apart and does not use the login pattern. Nothing is
 * kept between calls but the compiled regular expressions.
 */
#include "app/auth/auth_field_rules.h"

#include <QRegularExpression>

#include "base/text/ecma_regex.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

constexpr qsizetype kMaxEmailLength = 254;   // UTF-16 code units
constexpr qsizetype kMinPasswordLength = 8;  // code points
constexpr qsizetype kMaxPasswordLength = 128;

// A surrogate pair counts once, and so does a lone surrogate. Eight emoji outside the basic plane
// have a size() of 16 but count as 8, just enough for sign-up.
qsizetype codePoints(const QString& text) {
  qsizetype count = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
    ++count;
  }
  return count;
}

bool containsWhiteSpace(const QString& text) {
  static const QRegularExpression space = ecmaRegex(QStringLiteral("\\s"));
  return space.match(text).hasMatch();
}

}  // namespace

bool matchesLoginEmailPattern(const QString& email) {
  // [^@\s] written as a look-ahead: the ECMAScript white-space set is only
  // available outside character classes.
  static const QRegularExpression pattern =
      ecmaRegex(QStringLiteral("^(?:(?!\\s)[^@])+@(?:(?!\\s)[^@])+\\.(?:(?!\\s)[^@])+$"));
  return pattern.match(email).hasMatch();
}

LoginFieldErrors checkLoginFields(const QString& email, const QString& password, bool signup) {
  LoginFieldErrors errors;
  if (email.isEmpty()) {
    errors.email = AuthFieldError::allFieldsRequired;
  } else if (!matchesLoginEmailPattern(email) || (signup && email.size() > kMaxEmailLength)) {
    // "a@b" ends here because the pattern wants a dot after the "@"; isPlausibleResetEmail accepts
    // it.
    errors.email = AuthFieldError::invalidEmail;
  }
  if (password.isEmpty()) {
    errors.password = AuthFieldError::allFieldsRequired;
  } else if (signup) {
    const qsizetype length = codePoints(password);
    if (length < kMinPasswordLength || length > kMaxPasswordLength) {
      errors.password = AuthFieldError::passwordLength;
    }
  }
  return errors;
}

bool isPlausibleResetEmail(const QString& email) {
  if (email.isEmpty() || email.size() > kMaxEmailLength) return false;
  if (containsWhiteSpace(email)) return false;
  const qsizetype at = email.indexOf(QLatin1Char('@'));
  // A missing "@" gives -1 and a leading one gives 0, so one comparison refuses both.
  if (at <= 0 || at == email.size() - 1) return false;
  return email.indexOf(QLatin1Char('@'), at + 1) < 0;
}

QString authFieldErrorText(AuthFieldError error) {
  const AppLocalizations& l10n = AppLocalizations::instance();
  switch (error) {
    case AuthFieldError::allFieldsRequired:
      return l10n.allFieldsRequired();
    case AuthFieldError::invalidEmail:
      return l10n.invalidEmail();
    case AuthFieldError::passwordLength:
      return l10n.signupPasswordLength();
  }
  // Reached only by a value outside the enumerators.
  return {};
}

}  // namespace ombrix
