#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "app/auth/auth_field_rules.h"
#include "core/api/auth_state.h"
#include "runtime/state/container.h"

namespace ombrix {

// What the sign-in screen needs from the application.
struct LoginScreenServices {
  // The reachability check run before a sign-in (the backend's health ping).
  std::function<QCoro::Task<bool>()> reachable;
  // Replaces the whole stack with a location.
  std::function<void(const std::string& location)> go;
  // Tells the platform's autofill service that the form is complete.
  std::function<void()> commitAutofill;
  // The current locale's language tag ("en", "pt-BR").
  std::function<std::string()> languageTag;
};

// The "/login" screen: sign-in, or sign-up when opened in that mode. Checks
// the fields locally, asks the account notifier to do the work, shows the
// account failures of the current mode in words, and leaves for
// "/onboarding" after a sign-up or "/profiles" after a sign-in. The view
// passes the fields' texts in and follows the signals for focus, scrolling
// and emptying the password field.
//
// Thread affinity: the UI thread. Must not outlive its container. Results
// of work still running when the model goes are dropped.
class LoginViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Provided by the application")
  Q_PROPERTY(bool signup READ signup NOTIFY changed)
  Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
  Q_PROPERTY(bool backendUnreachable READ backendUnreachable NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(QString emailError READ emailError NOTIFY changed)
  Q_PROPERTY(QString passwordError READ passwordError NOTIFY changed)
  Q_PROPERTY(QString passwordHelper READ passwordHelper NOTIFY changed)
  Q_PROPERTY(QString emailAutofillHint READ emailAutofillHint NOTIFY changed)
  Q_PROPERTY(QString passwordAutofillHint READ passwordAutofillHint NOTIFY changed)
  // The forgot-password link under the password (sign-in mode).
  Q_PROPERTY(bool showForgotLink READ showForgotLink NOTIFY changed)
  // "Log in" and "Forgot password?" after the address was taken (sign-up).
  Q_PROPERTY(bool showConflictActions READ showConflictActions NOTIFY changed)
  // The destructive notice above the submit button ("" for none).
  Q_PROPERTY(QString notice READ notice NOTIFY changed)
  Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY changed)
  Q_PROPERTY(QString togglePrompt READ togglePrompt NOTIFY changed)
  Q_PROPERTY(QString toggleLabel READ toggleLabel NOTIFY changed)

 public:
  LoginViewModel(state::ProviderContainer& container, LoginScreenServices services,
                 bool initialSignup, QObject* parent = nullptr);
  ~LoginViewModel() override;

  bool signup() const { return signup_; }
  bool submitting() const { return submitting_; }
  bool backendUnreachable() const { return backendUnreachable_; }
  bool signupMarker() const { return signupMarker_; }
  const LoginFieldErrors& localErrors() const { return localErrors_; }
  QString title() const;
  QString subtitle() const;
  QString emailError() const;
  QString passwordError() const;
  QString passwordHelper() const;
  QString emailAutofillHint() const;
  QString passwordAutofillHint() const;
  bool showForgotLink() const { return !signup_; }
  bool showConflictActions() const;
  QString notice() const;
  QString submitLabel() const;
  QString togglePrompt() const;
  QString toggleLabel() const;

  // The primary action or the done key of the password field.
  Q_INVOKABLE void submit(const QString& email, const QString& password);
  // The same, awaitable; an exception of the account notifier is passed on.
  QCoro::Task<void> submitNow(QString email, QString password);
  // The mode toggle; `conflict` for "Log in" after the address was taken.
  Q_INVOKABLE void toggleMode(bool conflict = false);
  Q_INVOKABLE void emailEdited();
  Q_INVOKABLE void passwordEdited();
  // Opens the forgot-password screen with the typed address, when any.
  Q_INVOKABLE void openPasswordReset(const QString& email);

 signals:
  void changed();
  void focusEmail();
  void focusPassword();
  void clearPassword();
  void scrollToTop();

 private:
  AuthState authState() const;
  std::optional<LoginFailure> shownLoginFailure() const;
  std::optional<RegistrationFailure> shownRegistrationFailure() const;
  void clearAccountFailure();
  void onAuthState(const AuthState& next);

  state::ProviderContainer& container_;
  LoginScreenServices services_;
  bool signup_;
  bool submitting_ = false;
  bool backendUnreachable_ = false;
  bool signupMarker_ = false;
  LoginFieldErrors localErrors_;
  state::ProviderSubscription authSubscription_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
