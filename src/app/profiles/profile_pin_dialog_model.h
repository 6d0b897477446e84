#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "core/api/backend_client.h"
#include "models/profile.h"

namespace ombrix {

// What one PIN dialog does outside itself.
struct ProfilePinDialogServices {
  std::shared_ptr<BackendClient> backend;
  // Opens "/forgot-password" (after the dialog closed).
  std::function<void()> openForgotPassword;
};

// The PIN dialog of one PIN-protected profile: unlock with the PIN, or
// (one way) reset it with the account password. It never counts failed
// tries; the service limits them. The PIN and the password are sent only
// in the request bodies: never logged, kept or shown.
//
// It ends once, with `finished`: true (unlocked or reset), false (cancel,
// "Forgot password?") or no value (dismissed). Answers that arrive after the
// end are dropped.
//
// Thread affinity: the UI thread.
class ProfilePinDialogModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made for each PIN request")
  Q_PROPERTY(QString profileName READ profileName CONSTANT)
  Q_PROPERTY(QString avatarValue READ avatarValue CONSTANT)
  Q_PROPERTY(bool hasAvatarValue READ hasAvatarValue CONSTANT)
  Q_PROPERTY(bool resetMode READ resetMode NOTIFY changed)
  Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)
  Q_PROPERTY(bool closed READ closed NOTIFY changed)

 public:
  ProfilePinDialogModel(Profile profile, ProfilePinDialogServices services,
                        QObject* parent = nullptr);
  ~ProfilePinDialogModel() override;

  QString profileName() const { return QString::fromStdString(profile_.name); }
  QString avatarValue() const { return QString::fromStdString(profile_.avatarUrl.value_or("")); }
  bool hasAvatarValue() const { return profile_.avatarUrl.has_value(); }
  bool resetMode() const { return resetMode_; }
  bool submitting() const { return submitting_; }
  QString error() const { return error_; }
  bool closed() const { return result_.has_value(); }
  // The dialog's answer once it ended (none before, and when dismissed).
  std::optional<bool> answer() const { return answer_; }

  // Unlock (or, in reset mode, reset) with the typed texts. Nothing while a
  // request runs; a PIN that fails the rule only shows the rule.
  Q_INVOKABLE void submit(const QString& pin, const QString& password = {});
  // The PIN or the password changed: a shown error goes (the user is
  // correcting what it was about).
  Q_INVOKABLE void edited();
  // "Forgot PIN?": reset mode, the PIN and the error cleared.
  Q_INVOKABLE void forgotPin();
  // "Cancel": ends with false.
  Q_INVOKABLE void cancel();
  // "Forgot password?": ends with false, then opens the password page.
  Q_INVOKABLE void forgotPassword();
  // Closed any other way (Escape, a click outside): ends with no value.
  Q_INVOKABLE void dismiss();

  // The same as `submit`, awaitable (tests).
  QCoro::Task<void> submitNow(QString pin, QString password);

 signals:
  void changed();
  // The PIN field is to be emptied.
  void pinCleared();
  // A submission was refused (the PIN rule, or the service): the entry
  // takes the keys again, wherever a click had put the focus.
  void refused();
  // The dialog ended; `answer` holds its value.
  void finished();

 private:
  void end(std::optional<bool> answer);

  Profile profile_;
  ProfilePinDialogServices services_;
  bool resetMode_ = false;
  bool submitting_ = false;
  QString error_;
  std::optional<std::optional<bool>> result_;
  std::optional<bool> answer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
