#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "app/kit/content_model.h"
#include "app/profiles/profile_wizard_model.h"
#include "models/profile.h"
#include "runtime/state/container.h"

namespace ombrix {

struct AccountActionsServices {
  state::ProviderContainer* container = nullptr;
  // The router's replace and go.
  std::function<void(const std::string&)> replace;
  std::function<void(const std::string&)> go;
  // The add-profile wizard; none when it closed without a result.
  std::function<QCoro::Task<std::optional<ProfileWizardResult>>()> showProfileWizard;
};

// The rating label of a kids profile's age ("Tout public" up to 3, then the
// PEGI bands), the same in every language.
QString kidsContentRating(int64_t age);

// The profile and logout sections of the account page: managing and adding
// profiles, the default-profile and preference-sync switches, the kids
// profile's age and rating, logging out (here or everywhere) and deleting
// the account, with the state of their dialogs. Outcomes are shown in the
// application's snack bar.
//
// Thread affinity: the UI thread. Must not outlive its container.
class AccountActionsModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool profileLoaded READ profileLoaded NOTIFY changed)
  Q_PROPERTY(bool kids READ kids NOTIFY changed)
  Q_PROPERTY(QString ageText READ ageText NOTIFY changed)
  Q_PROPERTY(QString ratingText READ ratingText NOTIFY changed)
  Q_PROPERTY(bool defaultLoaded READ defaultLoaded NOTIFY changed)
  Q_PROPERTY(bool isDefault READ isDefault NOTIFY changed)
  Q_PROPERTY(bool syncValue READ syncValue NOTIFY changed)
  Q_PROPERTY(bool syncBusy READ syncBusy NOTIFY changed)
  Q_PROPERTY(ombrix::AccountActionsModel::Dialog dialog READ dialog NOTIFY changed)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
  Q_PROPERTY(bool deleting READ deleting NOTIFY changed)

 public:
  // The dialog open now.
  enum class Dialog { None, LogoutAll, DeleteAccount, SyncConfirm };
  Q_ENUM(Dialog)

  explicit AccountActionsModel(QObject* parent = nullptr);
  AccountActionsModel(AccountActionsServices services, QObject* parent = nullptr);
  ~AccountActionsModel() override;

  bool profileLoaded() const { return profile_.has_value(); }
  bool kids() const { return profile_ && profile_->isKids; }
  int64_t kidsAge() const;
  QString ageText() const;
  QString ratingText() const;
  bool defaultLoaded() const { return defaultLoaded_; }
  bool isDefault() const { return isDefault_; }
  bool syncValue() const { return syncValue_; }
  bool syncBusy() const { return syncBusy_; }
  Dialog dialog() const { return dialog_; }
  QString password() const { return password_; }
  void setPassword(const QString& password);
  bool deleting() const { return deleting_; }

  Q_INVOKABLE void manageProfiles();
  Q_INVOKABLE void createProfile();
  Q_INVOKABLE void setDefault(bool on);
  // Turning sync on asks first (`answerSyncConfirm`); off needs no question.
  Q_INVOKABLE void toggleSync(bool on);
  Q_INVOKABLE void answerSyncConfirm(bool yes);
  Q_INVOKABLE void logout();
  Q_INVOKABLE void askLogoutAll();
  Q_INVOKABLE void confirmLogoutAll();
  Q_INVOKABLE void askDeleteAccount();
  // Runs the deletion with the typed password (unchanged); nothing while the
  // password is empty or a deletion runs.
  Q_INVOKABLE void deleteAccount();
  Q_INVOKABLE void closeDialog();

  void componentComplete() override;

 signals:
  void changed();
  // A switch, a deletion or a wizard ended (tests).
  void settled();

 private:
  void start();
  QCoro::Task<void> readDefault(std::string profileId);
  QCoro::Task<void> storeDefault(std::string profileId, bool on);
  QCoro::Task<void> runSync(bool on);
  QCoro::Task<void> runDelete(std::string password);
  QCoro::Task<void> runWizard();

  AccountActionsServices services_;
  std::optional<Profile> profile_;
  bool defaultLoaded_ = false;
  bool isDefault_ = false;
  bool syncValue_ = false;
  bool syncBusy_ = false;
  Dialog dialog_ = Dialog::None;
  QString password_;
  bool deleting_ = false;
  state::ProviderSubscription profileSubscription_;
  state::ProviderSubscription syncSubscription_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
