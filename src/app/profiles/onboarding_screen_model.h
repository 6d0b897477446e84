#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>

#include "app/kit/content_model.h"
#include "models/profile.h"
#include "runtime/state/container.h"

namespace ombrix {

class AppContext;
class ProfileWizardModel;

struct OnboardingScreenServices {
  state::ProviderContainer* container = nullptr;  // outlives the screen
  std::function<void(const std::string&)> go;
  // The bound of every wait of the safety net.
  std::chrono::milliseconds timeout{5000};
};

// "/onboarding": decides whether onboarding is really due before it opens
// the onboarding wizard (the safety net). It resumes a first profile's
// customisation that the application left unfinished (the wizard then opens
// on its second page with that profile), leaves for "/home" or
// "/profiles?manual=1" when the account already has profiles, and otherwise
// opens the wizard on its first page, telling it whether the account already
// has sources. A failed recovery shows Retry.
//
// Thread affinity: the UI thread.
class OnboardingScreenModel : public ContentModel {
  Q_OBJECT
  Q_MOC_INCLUDE("app/profiles/profile_wizard_model.h")
  QML_ELEMENT
  Q_PROPERTY(ombrix::OnboardingScreenModel::View view READ view NOTIFY changed)
  Q_PROPERTY(bool hasExistingSources READ hasExistingSources NOTIFY changed)
  // The profile whose customisation resumes ({} for none): id, name, …
  Q_PROPERTY(QVariantMap pendingProfile READ pendingProfileMap NOTIFY changed)

 public:
  enum class View {
    checking,
    failed,  // Retry
    ready,   // the wizard
  };
  Q_ENUM(View)

  explicit OnboardingScreenModel(QObject* parent = nullptr);
  OnboardingScreenModel(OnboardingScreenServices services, QObject* parent = nullptr);
  ~OnboardingScreenModel() override;

  // Follows the sign-in state and runs the safety net after the first
  // event (called on completion, or by tests).
  void start();

  View view() const;
  bool ready() const { return ready_; }
  bool failed() const { return failed_; }
  bool running() const { return running_; }
  bool hasExistingSources() const { return hasExistingSources_; }
  const std::optional<Profile>& pendingProfile() const { return pendingProfile_; }
  QVariantMap pendingProfileMap() const;

  // The Retry view, as after a failed recovery (previews).
  void showFailedForPreview() {
    failed_ = true;
    emit changed();
  }
  // The onboarding wizard once ready: page 2 of the resumed profile, else
  // page 1 (with the existing-source choice when the account has sources).
  // It lives as long as `page`; null without the application.
  Q_INVOKABLE ombrix::ProfileWizardModel* createWizard(QObject* page);
  // The safety net; also the Retry button.
  Q_INVOKABLE void retry();
  QCoro::Task<void> runSafetyNet();

  void componentComplete() override;

 signals:
  void changed();

 private:
  QCoro::Task<void> recoverCustomization(std::string owner, std::string profileId,
                                         bool importPending);
  QCoro::Task<void> testContent();
  void becomeReady();

  OnboardingScreenServices services_;
  bool ready_ = false;
  bool hasExistingSources_ = false;
  bool failed_ = false;
  bool running_ = false;
  uint64_t contentTest_ = 0;
  std::optional<Profile> pendingProfile_;
  state::ProviderSubscription authSubscription_;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
  std::weak_ptr<bool> alive_ = life_;
};

}  // namespace ombrix
