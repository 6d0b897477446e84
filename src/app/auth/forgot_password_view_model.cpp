/*
 * Turns a typed address into one reset request and keeps the outcome as a few flags, from which
 * the error texts are computed on each read. A submission either stops at the local address check
 * or goes through the request callback, and every state change is announced by the single changed
 * signal. Editing clears errors, and a finished request asks the view to focus the message.
 */
#include "app/auth/forgot_password_view_model.h"

#include "app/auth/auth_field_rules.h"
#include "base/async/async.h"
#include "base/text/ecma_regex.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

ForgotPasswordViewModel::ForgotPasswordViewModel(ForgotPasswordServices services,
                                                 const std::optional<QString>& initialEmail,
                                                 QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      initialEmail_(initialEmail.value_or(QString())) {
  // Texts are read from the catalogue on demand: a new language re-reads them.
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &ForgotPasswordViewModel::changed);
}

ForgotPasswordViewModel::~ForgotPasswordViewModel() { *alive_ = false; }

QString ForgotPasswordViewModel::emailError() const {
  // The flag alone is not enough: the text stays hidden while a request runs and once the sent
  // face shows.
  if (invalid_ && !submitting_ && !sent_) return AppLocalizations::instance().invalidEmail();
  return {};
}

QString ForgotPasswordViewModel::failureText() const {
  if (!failure_) return {};
  const AppLocalizations& l10n = AppLocalizations::instance();
  switch (*failure_) {
    case PasswordResetRequestFailure::rateLimited:
      return l10n.forgotPasswordRateLimited();
    case PasswordResetRequestFailure::unavailable:
      return l10n.forgotPasswordUnavailable();
    case PasswordResetRequestFailure::network:
      return l10n.forgotPasswordNetworkError();
  }
  return {};
}

void ForgotPasswordViewModel::submit(const QString& email) {
  detach(submitNow(email), "forgot-password");
}

QCoro::Task<void> ForgotPasswordViewModel::submitNow(QString email) {
  if (submitting_) co_return;
  const QString trimmed = ecmaTrim(email);
  if (!isPlausibleResetEmail(trimmed)) {
    // A notice from an earlier request would otherwise stand beside the field error.
    failure_.reset();
    invalid_ = true;
    emit changed();
    emit focusEmail();
    co_return;
  }
  submitting_ = true;
  failure_.reset();
  invalid_ = false;
  emit changed();

  std::weak_ptr<bool> alive = alive_;
  const std::string language =
      services_.languageCode ? services_.languageCode() : std::string("en");
  std::string address = trimmed.toStdString();
  std::optional<PasswordResetRequestFailure> failure;
  try {
    auto request = services_.requestReset(address, language);
    co_await request;
  } catch (const PasswordResetRequestException& e) {
    // Only this exception type carries a reason; whatever else is thrown counts as a network
    // failure.
    failure = e.failure();
  } catch (...) {
    failure = PasswordResetRequestFailure::network;
  }
  // The model may have been destroyed during the wait, so this check must come before any member
  // is touched.
  if (alive.expired()) co_return;
  if (failure) {
    failure_ = failure;
  } else {
    sent_ = true;
  }
  submitting_ = false;
  emit changed();
  emit focusMessage();
}

void ForgotPasswordViewModel::edited() {
  // Keystrokes with no error showing emit nothing, which spares the view a re-read of every
  // property.
  if (!failure_ && !invalid_) return;
  failure_.reset();
  invalid_ = false;
  emit changed();
}

void ForgotPasswordViewModel::back() {
  if (services_.replace) services_.replace("/login");
}

}  // namespace ombrix
