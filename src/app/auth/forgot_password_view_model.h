#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "core/api/auth_state.h"

namespace ombrix {

// What the forgot-password screen needs from the application.
struct ForgotPasswordServices {
  // Asks the backend for a reset link; throws PasswordResetRequestException
  // (or anything else, counted as a network failure).
  std::function<QCoro::Task<void>(std::string email, std::string locale)> requestReset;
  // Replaces the current route.
  std::function<void(const std::string& location)> replace;
  // The current locale's language code ("en").
  std::function<std::string()> languageCode;
};

// The "/forgot-password" screen: asks for a reset link for a plausible
// address and then shows the sent face, which never says whether an
// account exists. Every failure ends in one of three texts.
//
// Thread affinity: the UI thread. Results that arrive after the model went
// are dropped.
class ForgotPasswordViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Provided by the application")
  Q_PROPERTY(QString initialEmail READ initialEmail CONSTANT)
  Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
  Q_PROPERTY(bool sent READ sent NOTIFY changed)
  // The field's error text ("" for none).
  Q_PROPERTY(QString emailError READ emailError NOTIFY changed)
  // The error notice's text ("" for none).
  Q_PROPERTY(QString failureText READ failureText NOTIFY changed)

 public:
  ForgotPasswordViewModel(ForgotPasswordServices services,
                          const std::optional<QString>& initialEmail, QObject* parent = nullptr);
  ~ForgotPasswordViewModel() override;

  QString initialEmail() const { return initialEmail_; }
  bool submitting() const { return submitting_; }
  bool sent() const { return sent_; }
  bool invalid() const { return invalid_; }
  std::optional<PasswordResetRequestFailure> failure() const { return failure_; }
  QString emailError() const;
  QString failureText() const;

  // The primary button or the done key.
  Q_INVOKABLE void submit(const QString& email);
  QCoro::Task<void> submitNow(QString email);
  // Typing in the field hides the error at once.
  Q_INVOKABLE void edited();
  // "Back to login": replaces this route with "/login".
  Q_INVOKABLE void back();

 signals:
  void changed();
  void focusEmail();
  // The view moves the focus to the notice after the next frame.
  void focusMessage();

 private:
  ForgotPasswordServices services_;
  QString initialEmail_;
  bool submitting_ = false;
  bool sent_ = false;
  bool invalid_ = false;
  std::optional<PasswordResetRequestFailure> failure_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
