#pragma once

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "app/profiles/avatar_picker_model.h"
#include "app/profiles/edit_profile_dialog_model.h"
#include "app/sources/source_form_model.h"
#include "core/stremio/stremio_addon_actions.h"
#include "models/profile.h"
#include "runtime/state/container.h"

namespace ombrix {

struct ProfileCreationFields;

class BackendClient;

// What the add-profile dialog ends with: either the copy's id alone, or the
// created profile's id (none when the reply named no profile) with the
// account the creation began under. Closing without creating ends with no
// result at all.
struct ProfileWizardResult {
  std::optional<std::string> duplicatedProfileId;
  std::optional<std::string> createdProfileId;
  std::optional<std::string> accountOwnerId;
};

// How the wizard opens.
struct ProfileWizardOptions {
  // The onboarding page of an account's first profile (else the dialog).
  bool onboarding = false;
  // Onboarding: start on the existing-source choice.
  bool preferExistingSource = false;
  // Onboarding: a profile that exists already and whose customization is
  // pending; the wizard opens on its page 2.
  std::optional<Profile> pendingProfile;
};

struct ProfileWizardServices {
  // The root container; it outlives the wizard's work.
  state::ProviderContainer* container = nullptr;
  // Default: the container's backend client.
  std::shared_ptr<BackendClient> backend;
  // A short message (default: the application's snack bar).
  std::function<void(const QString&)> showMessage;
  // The onboarding check of a new source (default: preflightOnboardingSource).
  std::function<QCoro::Task<nlohmann::json>(nlohmann::json)> preflightSource;
  // The import preparation of a new source (default: prepareNewSourceImport).
  std::function<QCoro::Task<nlohmann::json>(nlohmann::json)> prepareImport;
  // Onboarding: where the router goes ("/home", "/pairing", "/login", …).
  std::function<void(const std::string&)> navigate;
  // Default: the container's add-on actions.
  std::shared_ptr<StremioAddonActions> addons;
};

// The rejection of a new onboarding source: at the password field
// (`atPassword`) or at the address field, with its message.
struct SourceValidationError {
  bool atPassword = false;
  QString message;
};

// The message of a failed onboarding check of a new source, the fields
// tested being those of `SourceFormData::toJson`.
SourceValidationError describeSourceValidationError(const std::exception_ptr& error,
                                                    const nlohmann::json& fields);

// The manifest addresses typed one a line, each trimmed, keeping in order
// those that are not empty and end with "/manifest.json", each once.
std::vector<std::string> extensionManifestUrls(const QString& text);
// An http or https URI with a host whose text ends with "/manifest.json".
bool isExtensionManifestUrl(const std::string& url);

// The profile wizard: the one view model through which a profile is made.
//
// Add-profile mode, a dialog in three steps (details, controls, source),
// ends with `finished` and `result()`; from step 1 it can turn into copying
// an existing profile (choose it, then name the copy). Onboarding mode is
// the full page of an account's first profile: page 1 the source, page 2
// the profile's name and avatar; it ends by navigating.
//
// Every creation carries an Idempotency-Key kept across retries of the same
// request, and stops silently when another account signed in meanwhile.
//
// Thread affinity: the UI thread. Work still running when the model goes
// ends without effect.
class ProfileWizardModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by ProfileDialogs or the onboarding screen")
  Q_PROPERTY(bool onboarding READ onboarding CONSTANT)
  Q_PROPERTY(int step READ step NOTIFY changed)
  Q_PROPERTY(bool duplicating READ duplicating NOTIFY changed)
  Q_PROPERTY(int duplicateStep READ duplicateStep NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
  Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
  Q_PROPERTY(bool closed READ closed NOTIFY changed)
  // Details and controls.
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
  Q_PROPERTY(bool nameValid READ nameValid NOTIFY changed)
  Q_PROPERTY(ombrix::AvatarPickerModel* picker READ picker CONSTANT)
  Q_PROPERTY(QString avatar READ avatar NOTIFY changed)
  Q_PROPERTY(bool pinEnabled READ pinEnabled WRITE setPinEnabled NOTIFY changed)
  Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY changed)
  Q_PROPERTY(QString pinConfirm READ pinConfirm WRITE setPinConfirm NOTIFY changed)
  Q_PROPERTY(QString sourcePin READ sourcePin WRITE setSourcePin NOTIFY changed)
  Q_PROPERTY(bool isKids READ isKids WRITE setIsKids NOTIFY changed)
  Q_PROPERTY(int kidsAge READ kidsAge NOTIFY changed)
  Q_PROPERTY(QString ageLabel READ ageLabel NOTIFY changed)
  Q_PROPERTY(bool canDecreaseAge READ canDecreaseAge NOTIFY changed)
  Q_PROPERTY(bool canIncreaseAge READ canIncreaseAge NOTIFY changed)
  // Copying.
  Q_PROPERTY(bool showDuplicateEntry READ showDuplicateEntry NOTIFY changed)
  // {id, name, avatar, hasPin} of each profile of the account.
  Q_PROPERTY(QVariantList duplicateRows READ duplicateRows NOTIFY changed)
  Q_PROPERTY(QString duplicateSourceName READ duplicateSourceName NOTIFY changed)
  Q_PROPERTY(QString duplicateSourceAvatar READ duplicateSourceAvatar NOTIFY changed)
  Q_PROPERTY(bool duplicateSourceHasPin READ duplicateSourceHasPin NOTIFY changed)
  Q_PROPERTY(bool duplicateCreated READ duplicateCreated NOTIFY changed)
  Q_PROPERTY(bool duplicateLocalCopyFailed READ duplicateLocalCopyFailed NOTIFY changed)
  // The footer of the copy's details: Previous enabled, primary enabled.
  Q_PROPERTY(bool canLeaveDuplicate READ canLeaveDuplicate NOTIFY changed)
  Q_PROPERTY(bool canSubmitDuplicate READ canSubmitDuplicate NOTIFY changed)
  Q_PROPERTY(ombrix::ProfileWizardModel::SourceChoice sourceChoice READ sourceChoice NOTIFY changed)
  Q_PROPERTY(
      QString existingSourceId READ existingSourceId WRITE setExistingSourceId NOTIFY changed)
  Q_PROPERTY(ombrix::ProfileWizardModel::SourcePickerView sourcePickerView READ sourcePickerView
                 NOTIFY changed)
  // {id, name} of each source of the account.
  Q_PROPERTY(QVariantList sourceRows READ sourceRows NOTIFY changed)
  Q_PROPERTY(ombrix::SourceFormModel* sourceForm READ sourceForm NOTIFY changed)
  Q_PROPERTY(
      QString extensionUrlsText READ extensionUrlsText WRITE setExtensionUrlsText NOTIFY changed)
  Q_PROPERTY(bool sourceAlreadyExists READ sourceAlreadyExists NOTIFY changed)
  // Onboarding: the existing-source card is offered.
  Q_PROPERTY(bool showExistingSource READ showExistingSource NOTIFY changed)
  // Step 3 of the dialog: "Create profile" can run.
  Q_PROPERTY(bool canCreate READ canCreate NOTIFY changed)
  // Onboarding.
  Q_PROPERTY(QString onboardingError READ onboardingError NOTIFY changed)
  Q_PROPERTY(QString primaryLabel READ primaryLabel NOTIFY changed)
  Q_PROPERTY(bool canContinue READ canContinue NOTIFY changed)
  Q_PROPERTY(bool locked READ locked NOTIFY changed)
  Q_PROPERTY(bool retryPending READ retryPending NOTIFY changed)
  Q_PROPERTY(bool hasPendingProfile READ hasPendingProfile NOTIFY changed)
  // Page 2's preview: the trimmed name, or "My profile" while blank.
  Q_PROPERTY(QString previewName READ previewName NOTIFY changed)
  // Page 2's name field takes the focus when the page opens (TV mode only).
  Q_PROPERTY(bool nameAutofocus READ nameAutofocus CONSTANT)

 public:
  // The source step's cards (the remote configuration in onboarding only).
  enum class SourceChoice { newSource, existingSource, extensions, pairing };
  Q_ENUM(SourceChoice)
  // The existing-source picker.
  enum class SourcePickerView { loading, error, empty, list };
  Q_ENUM(SourcePickerView)

  // The child age stays within the edit dialog's bounds.
  static constexpr int kMinAge = EditProfileDialogModel::kMinAge;
  static constexpr int kMaxAge = EditProfileDialogModel::kMaxAge;

  ProfileWizardModel(ProfileWizardOptions options, ProfileWizardServices services,
                     QObject* parent = nullptr);
  ~ProfileWizardModel() override;

  // Reads the account's sources and profiles (once the view is shown, or
  // directly in tests). In add-profile mode a known, non-empty source list
  // puts step 3 on its first source.
  Q_INVOKABLE void start();

  bool onboarding() const { return options_.onboarding; }
  int step() const { return step_; }
  bool duplicating() const { return duplicating_; }
  int duplicateStep() const { return duplicateStep_; }
  QString title() const;
  bool canGoBack() const;
  bool submitting() const { return submitting_; }
  bool closed() const { return closed_; }
  // The result once closed (none: closed without one).
  const std::optional<ProfileWizardResult>& result() const { return result_; }

  QString name() const { return name_; }
  void setName(const QString& text);
  bool nameValid() const { return !name_.trimmed().isEmpty(); }
  AvatarPickerModel* picker() { return &picker_; }
  QString avatar() const { return avatar_; }
  bool pinEnabled() const { return pinEnabled_; }
  // Turning it off also empties the PIN.
  void setPinEnabled(bool on);
  QString pin() const { return pin_; }
  void setPin(const QString& text);
  QString pinConfirm() const { return pinConfirm_; }
  void setPinConfirm(const QString& text);
  QString sourcePin() const { return sourcePin_; }
  void setSourcePin(const QString& text);
  bool isKids() const { return isKids_; }
  void setIsKids(bool on);
  int kidsAge() const { return kidsAge_; }
  QString ageLabel() const;
  bool canDecreaseAge() const { return kidsAge_ > kMinAge; }
  bool canIncreaseAge() const { return kidsAge_ < kMaxAge; }

  bool showDuplicateEntry() const { return !options_.onboarding && !profiles_.empty(); }
  QVariantList duplicateRows() const;
  QString duplicateSourceName() const;
  QString duplicateSourceAvatar() const;
  bool duplicateSourceHasPin() const { return duplicateSource_ && duplicateSource_->hasPin; }
  bool duplicateCreated() const { return duplicatedProfileId_.has_value(); }
  bool duplicateLocalCopyFailed() const { return duplicateLocalCopyFailed_; }
  bool canLeaveDuplicate() const { return !submitting_ && !duplicatedProfileId_; }
  bool canSubmitDuplicate() const { return nameValid() && !submitting_; }

  SourceChoice sourceChoice() const;
  QString existingSourceId() const;
  void setExistingSourceId(const QString& id);
  SourcePickerView sourcePickerView() const { return sourcePickerView_; }
  QVariantList sourceRows() const;
  SourceFormModel* sourceForm() const { return sourceForm_; }
  QString extensionUrlsText() const { return extensionUrlsText_; }
  void setExtensionUrlsText(const QString& text);
  bool sourceAlreadyExists() const { return sourceAlreadyExists_; }
  bool showExistingSource() const { return sourceAlreadyExists_ || options_.preferExistingSource; }
  bool canCreate() const;

  QString onboardingError() const { return onboardingError_; }
  QString primaryLabel() const;
  bool canContinue() const;
  bool locked() const { return submitting_ || retryAddLater_.has_value(); }
  bool retryPending() const { return retryAddLater_.has_value(); }
  bool hasPendingProfile() const { return pendingProfile_.has_value(); }
  QString previewName() const;
  bool nameAutofocus() const;
  // The copy's PIN boxes with `length` digits typed: box `box` (0 to 3)
  // shows a dot below `length`, and is highlighted up to and including
  // `length` (the filled boxes and the next one to fill).
  Q_INVOKABLE static bool pinBoxFilled(int box, int length) { return box < length; }
  Q_INVOKABLE static bool pinBoxHighlighted(int box, int length) { return box <= length; }
  // The prepared add-ons, by manifest URL (tests).
  const std::map<std::string, PreparedStremioInstall>& preparedInstalls() const {
    return preparedInstalls_;
  }

  // Navigation.
  Q_INVOKABLE void goNext();
  Q_INVOKABLE void goBack();
  // Escape or the back key: back a step, else close (onboarding: nothing
  // while locked or customizing a pending profile).
  Q_INVOKABLE void backRequested();
  // The close button: the dialog ends without a result; onboarding goes to
  // "/login".
  Q_INVOKABLE void close();
  Q_INVOKABLE void decreaseAge();
  Q_INVOKABLE void increaseAge();

  // Copying.
  Q_INVOKABLE void startDuplicate();
  Q_INVOKABLE void selectDuplicateSource(const QString& profileId);
  Q_INVOKABLE void submitDuplicate();
  QCoro::Task<void> submitDuplicateNow();

  // The source step of the dialog: an existing source, a new one or
  // extensions (the remote configuration is not offered there).
  Q_INVOKABLE void chooseSource(ombrix::ProfileWizardModel::SourceChoice choice);
  // The existing-source picker's retry.
  Q_INVOKABLE void reloadSources();
  // "Create profile" on step 3.
  Q_INVOKABLE void create();
  QCoro::Task<void> submit(bool addLater = false, bool beginCustomization = false);

  // Onboarding: a source choice.
  Q_INVOKABLE void chooseOnboardingSource(ombrix::ProfileWizardModel::SourceChoice choice);
  // The onboarding page's primary action (Continue, Retry, Create profile).
  Q_INVOKABLE void next();
  QCoro::Task<void> nextNow();
  // "Add later".
  Q_INVOKABLE void addLater();
  QCoro::Task<void> goToFirstProfile(bool addLater);

 signals:
  void changed();
  // The dialog has ended (see `result()`).
  void finished();
  // The step changed: the body scrolls back to its top.
  void stepStarted();
  // Onboarding: show the notice that the source is on the account already.
  void sourceExistsNoticeRequested();

 private:
  state::ProviderContainer& container() const { return *services_.container; }
  void setStep(int step);
  void end(std::optional<ProfileWizardResult> result);
  bool validatePinStep();
  void makeSourceForm();
  void onSourceFormChanged(const std::optional<SourceFormData>& data);
  // A new choice or new values: the last check's answer and error go.
  void clearSourceAttempt();
  void refreshSources();
  void refreshProfiles();
  void message(const QString& text) const;
  QCoro::Task<std::optional<std::string>> accountOwner() const;
  QCoro::Task<bool> creationSessionMatches(std::optional<std::string> expectedOwner);
  ProfileCreationFields creationFields(bool addLater) const;
  // The source of a submission, checked (customisation) or prepared for its
  // import; false when the submission ends there.
  QCoro::Task<bool> prepareSubmittedSource(nlohmann::json& body, bool beginCustomization,
                                           std::optional<std::string> owner);
  bool sourceDecided(bool addLater) const;
  void showCreateFailure(bool addLater, bool retryable, const QString& onboardingMessage);
  QCoro::Task<void> handleCreateFailure(std::exception_ptr failure, bool addLater,
                                        std::optional<std::string> owner);
  QCoro::Task<void> installExtensions(std::optional<std::string> owner);
  QCoro::Task<void> customizeImportedProfile(Profile profile, std::optional<std::string> owner);
  QCoro::Task<void> completeOnboarding(nlohmann::json reply, std::optional<std::string> owner,
                                       bool addLater);
  QCoro::Task<void> finishFirstProfile(Profile profile);
  void navigate(const std::string& path) const;

  ProfileWizardOptions options_;
  ProfileWizardServices services_;
  AvatarPickerModel picker_;
  int step_ = 1;
  QString name_;
  QString pin_;
  QString pinConfirm_;
  QString sourcePin_;
  bool isKids_ = false;
  int kidsAge_ = static_cast<int>(kDefaultKidsAge);
  QString avatar_;
  bool pinEnabled_ = false;
  bool submitting_ = false;
  bool duplicating_ = false;
  int duplicateStep_ = 1;
  std::optional<Profile> duplicateSource_;
  std::optional<std::string> duplicatedProfileId_;
  bool duplicateLocalCopyFailed_ = false;
  SourceChoice sourceChoice_ = SourceChoice::newSource;
  bool useExistingSource_ = false;
  bool sourceAlreadyExists_ = false;
  bool addLater_ = false;
  std::optional<std::string> existingSourceId_;
  std::optional<SourceFormData> newSourceForm_;
  std::optional<nlohmann::json> preflightedSource_;
  std::optional<Profile> pendingProfile_;
  std::optional<std::string> idempotencyKey_;
  std::optional<bool> retryAddLater_;
  QString onboardingError_;
  std::optional<SourceValidationError> sourceValidationError_;
  bool pairingChosen_ = false;
  bool extensionsChosen_ = false;
  QString extensionUrlsText_;
  std::map<std::string, PreparedStremioInstall> preparedInstalls_;

  SourceFormModel* sourceForm_ = nullptr;
  std::vector<Profile> profiles_;
  std::vector<std::pair<std::string, std::string>> sources_;  // id, name
  SourcePickerView sourcePickerView_ = SourcePickerView::loading;
  bool closed_ = false;
  std::optional<ProfileWizardResult> result_;
  std::vector<state::ProviderSubscription> subscriptions_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
