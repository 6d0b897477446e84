#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <QCoro/QCoroTask>

#include "app/profiles/edit_profile_dialog_model.h"
#include "app/profiles/profile_pin_dialog_model.h"
#include "core/state/container.h"
#include "models/profile.h"

namespace ombrix {

// Opens the profile dialogs over the application content: the view listens
// to the request signals, shows the dialog on the model it is handed and
// reports its end through the model. Installs itself as the container's
// PIN prompter while it lives.
//
// Thread affinity: the UI thread. The container must outlive it.
class ProfileDialogs : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the application content")

 public:
  ProfileDialogs(state::ProviderContainer& container, std::function<void()> openForgotPassword,
                 QObject* parent = nullptr);
  ~ProfileDialogs() override;

  // The PIN dialog of `profile`: true (unlocked or reset), false (cancel,
  // "Forgot password?") or none (dismissed). False at once when no view
  // shows dialogs.
  QCoro::Task<std::optional<bool>> showProfilePinDialog(Profile profile);
  // The edit dialog of `profile`: true after a save, none when cancelled.
  // On true, the profile cells are reloaded.
  QCoro::Task<std::optional<bool>> showEditProfileDialog(Profile profile);

 signals:
  void pinDialogRequested(ombrix::ProfilePinDialogModel* model);
  void editDialogRequested(ombrix::EditProfileDialogModel* model);

 private:
  state::ProviderContainer& container_;
  std::function<void()> openForgotPassword_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
