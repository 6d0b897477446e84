/*
 * Holds the state of one PIN dialog from the first entry to its single end. submit() starts
 * submitNow(), which checks the PIN, posts an unlock or a reset, and then either ends with true or
 * shows an error and emits refused. Every way out passes through end(), which lets the first
 * answer win.
 */
#include "app/profiles/profile_pin_dialog_model.h"

#include "base/async/async.h"
#include "core/api/auth_interceptor.h"
#include "core/profiles/profile_pin.h"
#include "runtime/http/http_exception.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

// Whether a failed reply says the account password was wrong (any status).
bool isInvalidAccountPassword(const http::HttpException& error) {
  // No response means the request failed before the service answered, which says nothing about the
  // password.
  if (!error.response()) return false;
  try {
    const nlohmann::json body = nlohmann::json::parse(error.response()->body);
    // The order of the tests matters: looking up a missing key in a const JSON object is
    // undefined, and a non-object body has no keys.
    return body.is_object() && body.contains("code") && body["code"] == "invalid_account_password";
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

ProfilePinDialogModel::ProfilePinDialogModel(Profile profile, ProfilePinDialogServices services,
                                             QObject* parent)
    : QObject(parent), profile_(std::move(profile)), services_(std::move(services)) {}

ProfilePinDialogModel::~ProfilePinDialogModel() { *alive_ = false; }

void ProfilePinDialogModel::submit(const QString& pin, const QString& password) {
  detach(submitNow(pin, password), "profile-pin");
}

// The texts are copies, because the references given to submit() may be gone when the request
// resumes.
QCoro::Task<void> ProfilePinDialogModel::submitNow(QString pin, QString password) {
  if (submitting_ || closed()) co_return;
  const std::string typed = pin.toStdString();
  if (!isValidProfilePin(typed)) {
    error_ = AppLocalizations::instance().profilePinInvalid();
    emit changed();
    emit refused();
    co_return;
  }
  submitting_ = true;
  error_.clear();
  emit changed();
  const bool reset = resetMode_;
  // For a profile with id 42 this gives /profiles/42/unlock, or /profiles/42/pin/reset in reset
  // mode.
  const std::string path = "/profiles/" + profile_.id + (reset ? "/pin/reset" : "/unlock");
  nlohmann::json body =
      reset ? nlohmann::json{{"password", password.toStdString()}, {"new_pin", trimmedPin(typed)}}
            : nlohmann::json{{"pin", trimmedPin(typed)}};
  std::weak_ptr<bool> alive = alive_;
  QString failure;
  try {
    auto posting = services_.backend->post(path, std::move(body));
    co_await posting;
  } catch (const http::HttpException& error) {
    const auto& l10n = AppLocalizations::instance();
    if (reset && isInvalidAccountPassword(error)) {
      failure = l10n.profilePinAccountPasswordIncorrect();
    } else if (error.response() && AuthInterceptor::isInvalidPinResponse(*error.response())) {
      failure = l10n.profilePinIncorrect();
    } else {
      failure = l10n.failedToUnlockProfile();
    }
  } catch (const std::exception&) {
    failure = AppLocalizations::instance().failedToUnlockProfile();
  }
  // dismiss() works during a request, so the dialog may have ended meanwhile; the reply is then
  // ignored.
  if (alive.expired() || closed()) co_return;
  submitting_ = false;
  if (failure.isEmpty()) {
    emit changed();
    end(true);
    co_return;
  }
  error_ = failure;
  emit changed();
  emit refused();
}

void ProfilePinDialogModel::edited() {
  if (error_.isEmpty() || submitting_) return;
  error_.clear();
  emit changed();
}

void ProfilePinDialogModel::forgotPin() {
  if (submitting_ || closed()) return;
  resetMode_ = true;
  error_.clear();
  emit pinCleared();
  emit changed();
}

void ProfilePinDialogModel::cancel() {
  // Unlike dismiss(), this does nothing while a request runs.
  if (submitting_) return;
  end(false);
}

void ProfilePinDialogModel::forgotPassword() {
  if (submitting_ || closed()) return;
  end(false);
  // Runs after finished was emitted and still reads services_, so a listener must not delete the
  // model directly; ProfileDialogs uses deleteLater.
  if (services_.openForgotPassword) services_.openForgotPassword();
}

void ProfilePinDialogModel::dismiss() { end(std::nullopt); }

void ProfilePinDialogModel::end(std::optional<bool> answer) {
  if (closed()) return;
  // A dismissal stores an empty inner value: result_ is then set, making closed() true, while
  // answer_ stays none. Both are written before the signals, so handlers see the final state.
  result_ = answer;
  answer_ = answer;
  emit changed();
  emit finished();
}

}  // namespace ombrix
