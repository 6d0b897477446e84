/*
 * Runs each dialog as a coroutine around a model object. A show method creates the model as a
 * child, hands it to the view through a request signal, waits for the model's finished signal,
 * then reads the answer and schedules the model for deletion. The constructor also registers the
 * PIN dialog as the container's presenter, and the destructor takes it back. The onboarding wizard
 * goes another way: its model belongs to the page and nothing here waits for it.
 */
#include "app/profiles/profile_dialogs.h"

#include <QMetaMethod>
#include <QPointer>

#include <QCoro/QCoroSignal>

#include "providers/api_cells.h"
#include "providers/profile_cells.h"
#include "providers/profile_pin_prompt_cells.h"

namespace ombrix {

ProfileDialogs::ProfileDialogs(state::ProviderContainer& container,
                               std::function<void()> openForgotPassword,
                               std::function<void(const std::string&)> navigate, QObject* parent)
    : QObject(parent),
      container_(container),
      openForgotPassword_(std::move(openForgotPassword)),
      navigate_(std::move(navigate)) {
  // The captures live in the stored function, not in the coroutine's frame, and replacing the
  // presenter may destroy them during a wait. They are therefore used before the co_await and not
  // after it.
  container_.read(profilePinPromptProvider)
      ->setPresenter([this, alive = std::weak_ptr<bool>(alive_)](
                         Profile profile) -> QCoro::Task<std::optional<bool>> {
        if (alive.expired()) co_return false;
        auto showing = showProfilePinDialog(std::move(profile));
        co_return co_await showing;
      });
}

ProfileDialogs::~ProfileDialogs() {
  *alive_ = false;
  // Needs the container to be alive still; without this call it would keep a presenter that points
  // to a destroyed object.
  container_.read(profilePinPromptProvider)->setPresenter({});
}

QCoro::Task<std::optional<bool>> ProfileDialogs::showProfilePinDialog(Profile profile) {
  // With no listener nobody could end the model, and the caller would wait forever.
  if (!isSignalConnected(QMetaMethod::fromSignal(&ProfileDialogs::pinDialogRequested))) {
    co_return false;
  }
  ProfilePinDialogServices services;
  services.backend = container_.read(backendClientProvider);
  services.openForgotPassword = openForgotPassword_;
  // A QPointer, because a handler or the destruction of the parent can delete the model while this
  // coroutine still refers to it.
  QPointer<ProfilePinDialogModel> model =
      new ProfilePinDialogModel(std::move(profile), std::move(services), this);
  emit pinDialogRequested(model);
  // A handler may end the dialog before the emit returns. finished has then already passed, and
  // waiting for it would not end.
  if (model && !model->closed()) {
    auto ending = qCoro(model.data(), &ProfilePinDialogModel::finished);
    co_await ending;
  }
  if (!model) co_return std::nullopt;
  const std::optional<bool> answer = model->answer();
  // Deletion is left to the event loop, so code still running on the model, such as
  // forgotPassword() after its end(), can finish.
  model->deleteLater();
  co_return answer;
}

QCoro::Task<std::optional<bool>> ProfileDialogs::showEditProfileDialog(Profile profile) {
  if (!isSignalConnected(QMetaMethod::fromSignal(&ProfileDialogs::editDialogRequested))) {
    co_return std::nullopt;
  }
  EditProfileDialogServices services;
  services.backend = container_.read(backendClientProvider);
  QPointer<EditProfileDialogModel> model =
      new EditProfileDialogModel(std::move(profile), std::move(services), this);
  emit editDialogRequested(model);
  if (model && !model->closed()) {
    auto ending = qCoro(model.data(), &EditProfileDialogModel::finished);
    co_await ending;
  }
  if (!model) co_return std::nullopt;
  const std::optional<bool> answer = model->answer();
  model->deleteLater();
  std::weak_ptr<bool> alive = alive_;
  // True means saved; both false and none skip the reload.
  if (answer == true && !alive.expired()) {
    container_.invalidate(profilesProvider);
    container_.invalidate(currentProfileProvider);
  }
  co_return answer;
}

QCoro::Task<std::optional<ProfileWizardResult>> ProfileDialogs::showProfileWizard() {
  if (!isSignalConnected(QMetaMethod::fromSignal(&ProfileDialogs::wizardDialogRequested))) {
    co_return std::nullopt;
  }
  ProfileWizardServices services;
  services.container = &container_;
  // Default options and no navigate function: this wizard hands its result to the awaiting caller.
  QPointer<ProfileWizardModel> model = new ProfileWizardModel({}, std::move(services), this);
  emit wizardDialogRequested(model);
  if (model && !model->closed()) {
    auto ending = qCoro(model.data(), &ProfileWizardModel::finished);
    co_await ending;
  }
  if (!model) co_return std::nullopt;
  std::optional<ProfileWizardResult> result = model->result();
  model->deleteLater();
  co_return result;
}

ProfileWizardModel* ProfileDialogs::makeOnboardingWizard(QObject* page,
                                                         ProfileWizardOptions options) {
  // Set whatever the caller passed, so a wizard made here runs in onboarding mode.
  options.onboarding = true;
  ProfileWizardServices services;
  services.container = &container_;
  services.navigate = navigate_;
  // The page as parent decides the lifetime; the raw container pointer inside requires the
  // container to outlive the page.
  return new ProfileWizardModel(std::move(options), std::move(services), page);
}

ProfileWizardModel* ProfileDialogs::createOnboardingWizard(QObject* page,
                                                           bool preferExistingSource) {
  ProfileWizardOptions options;
  // Callable from QML with this one choice; the other options keep their defaults.
  options.preferExistingSource = preferExistingSource;
  return makeOnboardingWizard(page, std::move(options));
}

}  // namespace ombrix
