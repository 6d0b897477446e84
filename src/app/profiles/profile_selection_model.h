#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include "app/kit/content_model.h"
#include "app/profiles/profile_wizard_model.h"
#include "models/profile.h"
#include "runtime/state/container.h"

namespace ombrix {

class AppContext;
class ManageProfilesModel;

struct ProfileSelectionServices {
  state::ProviderContainer* container = nullptr;  // outlives the screen
  std::function<void(const std::string&)> go;     // replaces the location
  std::function<bool()> canPop;
  std::function<void()> pop;
  // The PIN dialog of a profile: true (unlocked), false or none.
  std::function<QCoro::Task<std::optional<bool>>(Profile)> showPinDialog;
  // The profile wizard as a dialog: none when it closed without a result
  // (empty: the add card does nothing).
  std::function<QCoro::Task<std::optional<ProfileWizardResult>>()> openProfileWizard;
  std::function<void()> quit;    // the platform's exit request
  std::function<void()> logout;  // starts the sign-out
  // The manage sheet's own services (PIN and edit dialogs, snack bars).
  std::function<QCoro::Task<std::optional<bool>>(Profile)> showEditDialog;
  std::function<void(const QString&)> showSnackBar;
};

// "/profiles": the profile picker. Decides, on every change of the cells it
// reads (the has-sources answer, the profile list and, for an account
// without sources, the installed add-ons), whether it shows the picker or
// leaves for onboarding; enters the stored default profile by itself on a
// visit that is not manual; asks the PIN of a locked profile before entering
// it; and opens the wizard, the manage sheet and the exit question.
//
// Navigation decided while deciding runs after the current event. Every
// continuation after a wait checks that the screen is still shown.
//
// Thread affinity: the UI thread.
class ProfileSelectionModel : public ContentModel {
  Q_OBJECT
  Q_MOC_INCLUDE("app/profiles/manage_profiles_model.h")
  QML_ELEMENT
  // The route entry ("query" and "args" are read).
  Q_PROPERTY(QVariantMap entry READ entry WRITE setEntry NOTIFY entryChanged)
  Q_PROPERTY(ombrix::ProfileSelectionModel::View view READ view NOTIFY changed)
  Q_PROPERTY(ombrix::ProfileSelectionModel::ListState listState READ listState NOTIFY changed)
  Q_PROPERTY(QString heading READ heading NOTIFY changed)
  // One map per profile: id, name, avatarUrl, hasAvatar, isKids, hasPin.
  Q_PROPERTY(QVariantList profiles READ profiles NOTIFY changed)
  // Set once the cards' entrance may run (once per screen).
  Q_PROPERTY(bool entranceStarted READ entranceStarted NOTIFY changed)
  Q_PROPERTY(bool manual READ manual NOTIFY entryChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)

 public:
  enum class View {
    checking,  // the has-sources answer is not there yet
    leaving,   // a spinner while onboarding opens
    picker,
  };
  Q_ENUM(View)
  // The list part of the picker.
  enum class ListState { loading, error, empty, cards };
  Q_ENUM(ListState)

  explicit ProfileSelectionModel(QObject* parent = nullptr);
  ProfileSelectionModel(ProfileSelectionServices services, QObject* parent = nullptr);
  ~ProfileSelectionModel() override;

  QVariantMap entry() const { return entry_; }
  void setEntry(const QVariantMap& entry);
  // The location's query and arguments (tests).
  void setRoute(bool manual, std::optional<std::string> notificationProfileId,
                std::optional<int64_t> notificationTmdbId);
  // Starts following the cells (called on completion, or by tests).
  void start();

  View view() const { return view_; }
  ListState listState() const { return listState_; }
  QString heading() const;
  QVariantList profiles() const;
  bool entranceStarted() const { return entranceStarted_; }
  bool manual() const { return manual_; }
  bool busy() const { return busy_; }
  const std::vector<Profile>& shownProfiles() const { return profiles_; }

  // A card's action: asks the PIN of a locked profile, then enters it.
  Q_INVOKABLE void selectProfile(int index);
  QCoro::Task<void> enterProfile(Profile profile);
  // The add card: the wizard, then the created profile.
  Q_INVOKABLE void addProfile();
  QCoro::Task<void> createProfile();
  // Handles what the wizard answered (none: it was closed).
  QCoro::Task<void> onWizardClosed(std::optional<ProfileWizardResult> answer);
  // The error view's actions.
  Q_INVOKABLE void retry();
  Q_INVOKABLE void logout();
  // The manage entry: a new sheet model for the view (it lives as long as
  // `sheet`).
  Q_INVOKABLE ombrix::ManageProfilesModel* createManageModel(QObject* sheet);
  // Back on the page: leaves a picker opened over another page (true);
  // false on the first page, where the exit question is asked.
  Q_INVOKABLE bool back();
  // The exit question's answer: true quits.
  Q_INVOKABLE void answerExit(bool quit);

  void componentComplete() override;

 signals:
  void entryChanged();
  void changed();

 private:
  void decide();
  void followAddons(bool follow);
  void later(std::function<void()> fn);
  QCoro::Task<void> handOffToOnboarding();
  QCoro::Task<void> tryAutoSelect(std::vector<Profile> profiles);
  void leaveFor(const std::string& location);
  bool shown() const { return !alive_.expired(); }

  ProfileSelectionServices services_;
  QVariantMap entry_;
  bool manual_ = false;
  std::optional<std::string> notificationProfileId_;
  std::optional<int64_t> notificationTmdbId_;

  View view_ = View::checking;
  ListState listState_ = ListState::loading;
  std::vector<Profile> profiles_;
  bool listLoadedEmpty_ = false;
  bool entranceStarted_ = false;
  bool autoSelectAttempted_ = false;
  bool onboardingScheduled_ = false;
  bool handOffScheduled_ = false;
  bool busy_ = false;
  bool started_ = false;

  std::vector<state::ProviderSubscription> subscriptions_;
  state::ProviderSubscription addonSubscription_;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
  std::weak_ptr<bool> alive_ = life_;
};

}  // namespace ombrix
