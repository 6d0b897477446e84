/*
 * Drives one form that serves both sign-in and sign-up, with the mode flag choosing texts, checks
 * and which account failures are visible. A submission passes the local field checks, then calls
 * the account notifier, preceded for sign-in by a reachability check. The result comes back by a
 * second path: the subscription to the account state refreshes the texts and navigates once the
 * user is authenticated, while the coroutine itself only resets its flags. Failures live in the
 * shared account state, so they are cleared there and not in this object.
 */
#include "app/auth/login_view_model.h"

#include "base/async/async.h"
#include "base/text/ecma_regex.h"
#include "base/text/percent_encoding.h"
#include "providers/auth_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

const AppLocalizations& l10n() { return AppLocalizations::instance(); }

}  // namespace

LoginViewModel::LoginViewModel(state::ProviderContainer& container, LoginScreenServices services,
                               bool initialSignup, QObject* parent)
    : QObject(parent),
      container_(container),
      services_(std::move(services)),
      signup_(initialSignup) {
  // Texts are read from the catalogue on demand: a new language re-reads them.
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &LoginViewModel::changed);
  authSubscription_ =
      container_.listen(authProvider, [this](const AuthState& next) { onAuthState(next); });
}

LoginViewModel::~LoginViewModel() { *alive_ = false; }

AuthState LoginViewModel::authState() const { return container_.read(authProvider); }

std::optional<LoginFailure> LoginViewModel::shownLoginFailure() const {
  // The account state can hold a failure from the other mode; filtering by mode keeps a failed
  // sign-in from showing on the sign-up form. shownRegistrationFailure() is the mirror image.
  if (signup_) return std::nullopt;
  return authState().loginFailure;
}

std::optional<RegistrationFailure> LoginViewModel::shownRegistrationFailure() const {
  if (!signup_) return std::nullopt;
  return authState().registrationFailure;
}

void LoginViewModel::clearAccountFailure() {
  container_.read(authProvider.notifier()).clearError();
}

QString LoginViewModel::title() const {
  return signup_ ? l10n().createYourAccount() : l10n().welcomeBack();
}

QString LoginViewModel::subtitle() const {
  return signup_ ? l10n().signupDescription() : QString();
}

QString LoginViewModel::emailError() const {
  if (localErrors_.email) return authFieldErrorText(*localErrors_.email);
  // An empty optional never equals a value, so this is false both in sign-in mode and when there
  // is no failure.
  if (shownRegistrationFailure() == RegistrationFailure::emailTaken)
    return l10n().signupEmailTaken();
  return {};
}

QString LoginViewModel::passwordError() const {
  if (localErrors_.password) return authFieldErrorText(*localErrors_.password);
  // Wrong credentials are reported at the password field, and notice() returns nothing for them,
  // so the message appears once.
  if (shownLoginFailure() == LoginFailure::credentials) return l10n().loginCredentialsInvalid();
  return {};
}

QString LoginViewModel::passwordHelper() const {
  return signup_ ? l10n().signupPasswordLength() : QString();
}

QString LoginViewModel::emailAutofillHint() const {
  return signup_ ? QStringLiteral("email") : QStringLiteral("username");
}

QString LoginViewModel::passwordAutofillHint() const {
  return signup_ ? QStringLiteral("newPassword") : QStringLiteral("password");
}

bool LoginViewModel::showConflictActions() const {
  return shownRegistrationFailure() == RegistrationFailure::emailTaken;
}

QString LoginViewModel::notice() const {
  if (signup_) {
    const auto failure = shownRegistrationFailure();
    if (!failure) return {};
    switch (*failure) {
      case RegistrationFailure::network:
        return l10n().forgotPasswordNetworkError();
      case RegistrationFailure::rateLimited:
        return l10n().forgotPasswordRateLimited();
      case RegistrationFailure::unavailable:
        return l10n().signupUnavailable();
      case RegistrationFailure::rejected:
        return l10n().signupFailed();
      // Already shown at the email field by emailError(), together with the conflict actions.
      case RegistrationFailure::emailTaken:
        return {};
    }
    return {};
  }
  const auto failure = shownLoginFailure();
  // The unreachable flag counts only when the account state has no sign-in failure; a recorded
  // failure takes precedence.
  if (!failure) return backendUnreachable_ ? l10n().forgotPasswordNetworkError() : QString();
  switch (*failure) {
    case LoginFailure::rateLimited:
      return l10n().forgotPasswordRateLimited();
    case LoginFailure::network:
      return l10n().errorNetworkOffline();
    case LoginFailure::unavailable:
      return l10n().loginErrorServersDown();
    case LoginFailure::credentials:
      return {};
  }
  return {};
}

QString LoginViewModel::submitLabel() const {
  if (signup_) {
    return shownRegistrationFailure() == RegistrationFailure::network
               ? l10n().retry()
               : l10n().signupCreateFreeAccount();
  }
  // The conditional binds more loosely than ||, so either condition alone turns the label into
  // "retry".
  return backendUnreachable_ || shownLoginFailure() == LoginFailure::network ? l10n().retry()
                                                                             : l10n().login();
}

QString LoginViewModel::togglePrompt() const {
  return signup_ ? l10n().alreadyHaveAccount() : l10n().noAccount();
}

QString LoginViewModel::toggleLabel() const {
  return signup_ ? l10n().login() : l10n().register_();
}

void LoginViewModel::submit(const QString& email, const QString& password) {
  detach(submitNow(email, password), "login");
}

QCoro::Task<void> LoginViewModel::submitNow(QString email, QString password) {
  if (submitting_) co_return;
  const QString trimmed = ecmaTrim(email);
  const LoginFieldErrors errors = checkLoginFields(trimmed, password, signup_);
  if (errors.any()) {
    localErrors_ = errors;
    emit changed();
    // With both fields wrong the focus goes to the email.
    if (errors.email) {
      emit focusEmail();
    } else {
      emit focusPassword();
    }
    co_return;
  }
  const std::string language = services_.languageTag ? services_.languageTag() : std::string("en");
  localErrors_ = {};
  clearAccountFailure();
  submitting_ = true;
  backendUnreachable_ = false;
  // Must be set before the notifier is called, because onAuthState() reads it while that call is
  // still running. It also keeps the direction of this submission even if signup_ is toggled
  // meanwhile.
  signupMarker_ = signup_;
  emit changed();

  std::weak_ptr<bool> alive = alive_;
  AuthNotifier& auth = container_.read(authProvider.notifier());
  std::string address = trimmed.toStdString();
  std::string secret = password.toStdString();
  // Clears the marker and, while the screen is shown, the submitting flag.
  auto finish = [this, alive] {
    if (alive.expired()) return;
    signupMarker_ = false;
    submitting_ = false;
    emit changed();
  };
  try {
    if (signup_) {
      auto registering = auth.register_(address, secret, language);
      co_await registering;
    } else {
      // Stays false when no check is supplied, so the attempt then ends as unreachable without
      // calling login().
      bool reachable = false;
      if (services_.reachable) {
        auto check = services_.reachable();
        reachable = co_await check;
      }
      // The page may have gone during the check; in that case no sign-in is started and no member
      // is written.
      if (alive.expired()) co_return;
      if (!reachable) {
        backendUnreachable_ = true;
        finish();
        co_return;
      }
      auto signingIn = auth.login(address, secret);
      co_await signingIn;
    }
  } catch (...) {
    // The flags are reset before the exception travels on; otherwise submitting_ would stay true
    // and block every later submission.
    finish();
    throw;
  }
  finish();
}

void LoginViewModel::onAuthState(const AuthState& next) {
  // Emitted for every account change, since most texts here are computed from that state; only the
  // authenticated status goes further.
  emit changed();
  if (next.status != AuthStatus::authenticated) return;
  // The account state changes inside register_/login, before they return:
  // the marker still tells which way this submission goes.
  const bool afterSignup = signupMarker_;
  if (afterSignup) {
    if (services_.commitAutofill) services_.commitAutofill();
    signupMarker_ = false;
  }
  // At once, while the sign-in page is still the router's: the page may be
  // replaced by this navigation, so nothing of this object is used after it.
  if (services_.go) {
    // The local copy keeps the callable alive during its own call, even if the navigation destroys
    // this object and services_ with it.
    const auto go = services_.go;
    go(afterSignup ? "/onboarding" : "/profiles");
  }
}

void LoginViewModel::toggleMode(bool conflict) {
  // The password typed for the new account is emptied before switching to sign-in, while the email
  // stays for the user to log in with.
  if (conflict) emit clearPassword();
  signup_ = !signup_;
  localErrors_ = {};
  backendUnreachable_ = false;
  // Clears the shared state as well as the local errors, so switching back does not bring an old
  // failure up again.
  clearAccountFailure();
  emit changed();
  emit scrollToTop();
  if (conflict) {
    emit focusPassword();
  } else {
    emit focusEmail();
  }
}

void LoginViewModel::emailEdited() {
  // In sign-up only a taken address is tied to the email, so a network or rate-limit notice
  // survives an email edit. In sign-in any failure is cleared. passwordEdited() is broader and
  // clears any failure in both modes.
  const bool failureShown = shownLoginFailure().has_value() ||
                            shownRegistrationFailure() == RegistrationFailure::emailTaken;
  if (!localErrors_.email && !failureShown) return;
  localErrors_.email.reset();
  clearAccountFailure();
  emit changed();
}

void LoginViewModel::passwordEdited() {
  const bool failureShown =
      shownLoginFailure().has_value() || shownRegistrationFailure().has_value();
  const bool hadLocal = localErrors_.password.has_value();
  localErrors_.password.reset();
  if (failureShown) clearAccountFailure();
  if (hadLocal || failureShown) emit changed();
}

void LoginViewModel::openPasswordReset(const QString& email) {
  const std::string trimmed = ecmaTrim(email).toStdString();
  std::string location = "/forgot-password";
  // A field holding only white space is empty after trimming and opens the plain path without a
  // query.
  if (!trimmed.empty()) location += "?email=" + percentEncode(trimmed);
  // The sign-in page that "Back to login" opens starts with empty fields: a
  // failure of the typed credentials would stand there with nothing typed.
  clearAccountFailure();
  if (services_.go) services_.go(location);
}

}  // namespace ombrix
