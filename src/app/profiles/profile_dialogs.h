#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <QCoro/QCoroTask>

#include "app/profiles/edit_profile_dialog_model.h"
#include "app/profiles/profile_pin_dialog_model.h"
#include "app/profiles/profile_wizard_model.h"
#include "models/profile.h"
#include "runtime/state/container.h"

namespace ombrix {

// Opens the profile dialogs over the application content: the view listens
// to the request signals, shows the dialog on the model it is handed and
// reports its end through the model. Installs itself as the container's
// PIN prompter while it lives.
//
// The profile wizard: a screen that adds a profile awaits
// `showProfileWizard()` (`profileDialogsOf(content)`); AppShell.qml shows
// ProfileWizardDialog on `wizardDialogRequested`. The answer is none when
// the dialog closed without a result, else either `duplicatedProfileId`
// (a copy) or `createdProfileId` (none when the reply named no profile)
// with `accountOwnerId`; selecting the new profile is the caller's part.
// The onboarding page makes its wizard with `createOnboardingWizard` (or
// `makeOnboardingWizard` with a pending profile) and
// shows it with ProfileWizardOnboarding.qml.
//
// Thread affinity: the UI thread. The container must outlive it.
class ProfileDialogs : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the application content")

 public:
  // `navigate` is the router's "go" (the onboarding wizard's way out).
  ProfileDialogs(state::ProviderContainer& container, std::function<void()> openForgotPassword,
                 std::function<void(const std::string&)> navigate = {}, QObject* parent = nullptr);
  ~ProfileDialogs() override;

  // The PIN dialog of `profile`: true (unlocked or reset), false (cancel,
  // "Forgot password?") or none (dismissed). False at once when no view
  // shows dialogs.
  QCoro::Task<std::optional<bool>> showProfilePinDialog(Profile profile);
  // The edit dialog of `profile`: true after a save, none when cancelled.
  // On true, the profile cells are reloaded.
  QCoro::Task<std::optional<bool>> showEditProfileDialog(Profile profile);
  // The add-profile wizard as a dialog; none when closed without a result
  // or when no view shows dialogs.
  QCoro::Task<std::optional<ProfileWizardResult>> showProfileWizard();
  // The onboarding wizard of the "/onboarding" page; it lives as long as
  // `page`.
  ProfileWizardModel* makeOnboardingWizard(QObject* page, ProfileWizardOptions options);
  Q_INVOKABLE ombrix::ProfileWizardModel* createOnboardingWizard(QObject* page,
                                                                 bool preferExistingSource);

 signals:
  void pinDialogRequested(ombrix::ProfilePinDialogModel* model);
  void editDialogRequested(ombrix::EditProfileDialogModel* model);
  void wizardDialogRequested(ombrix::ProfileWizardModel* model);

 private:
  state::ProviderContainer& container_;
  std::function<void()> openForgotPassword_;
  std::function<void(const std::string&)> navigate_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The owner of the profile dialogs (the application's content): the pages
// of the profiles and the account reach the dialogs through it.
class ProfileDialogsOwner {
 public:
  virtual ~ProfileDialogsOwner() = default;
  virtual ProfileDialogs* profileDialogs() const = 0;
};

// The dialogs of `owner` (the content a page model was given), or null when
// it owns none.
inline ProfileDialogs* profileDialogsOf(QObject* owner) {
  auto* dialogs = dynamic_cast<ProfileDialogsOwner*>(owner);
  return dialogs ? dialogs->profileDialogs() : nullptr;
}

}  // namespace ombrix
