#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "app/profiles/avatar_picker_model.h"
#include "core/api/backend_client.h"
#include "models/profile.h"

namespace ombrix {

// What the edit form holds when it is saved.
struct ProfileEditForm {
  std::string name;  // trimmed
  std::string avatarId;
  bool hasPin = false;
  std::string pin;  // trimmed
  bool isKids = false;
  int64_t kidsAge = kDefaultKidsAge;
};

// The PUT body of a profile edit, in this order: "name", "avatar_url",
// "is_kids", "kids_age" (null unless kids), "pin" ("" without a PIN).
nlohmann::ordered_json profileUpdateBody(const ProfileEditForm& form);

struct EditProfileDialogServices {
  std::shared_ptr<BackendClient> backend;
  // Shows a short message (the application's snack bar by default).
  std::function<void(const QString&)> showMessage;
};

// The edit dialog of one profile: name, avatar, PIN and kids settings,
// saved with one PUT. The stored PIN is never shown, so keeping a PIN means
// typing one again. It ends once, with `finished`: saved (true) or
// cancelled (no value).
//
// Thread affinity: the UI thread.
class EditProfileDialogModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made for each edit")
  Q_PROPERTY(QString initialName READ initialName CONSTANT)
  Q_PROPERTY(ombrix::AvatarPickerModel* picker READ picker CONSTANT)
  Q_PROPERTY(QString selectedAvatarId READ selectedAvatarId NOTIFY changed)
  Q_PROPERTY(bool hasPin READ hasPin WRITE setHasPin NOTIFY changed)
  Q_PROPERTY(bool isKids READ isKids WRITE setIsKids NOTIFY changed)
  Q_PROPERTY(int kidsAge READ kidsAge NOTIFY changed)
  Q_PROPERTY(QString ageLabel READ ageLabel NOTIFY changed)
  Q_PROPERTY(bool canDecreaseAge READ canDecreaseAge NOTIFY changed)
  Q_PROPERTY(bool canIncreaseAge READ canIncreaseAge NOTIFY changed)
  Q_PROPERTY(bool saving READ saving NOTIFY changed)
  Q_PROPERTY(bool closed READ closed NOTIFY changed)

 public:
  static constexpr int kMinAge = 3;
  static constexpr int kMaxAge = 17;

  EditProfileDialogModel(Profile profile, EditProfileDialogServices services,
                         QObject* parent = nullptr);
  ~EditProfileDialogModel() override;

  QString initialName() const { return QString::fromStdString(profile_.name); }
  AvatarPickerModel* picker() { return &picker_; }
  QString selectedAvatarId() const { return selectedAvatarId_; }
  bool hasPin() const { return hasPin_; }
  // Turning the switch off also empties the PIN field (`pinCleared`).
  void setHasPin(bool on);
  bool isKids() const { return isKids_; }
  void setIsKids(bool on);
  int kidsAge() const { return static_cast<int>(kidsAge_); }
  QString ageLabel() const;
  bool canDecreaseAge() const { return kidsAge_ > kMinAge; }
  bool canIncreaseAge() const { return kidsAge_ < kMaxAge; }
  bool saving() const { return saving_; }
  bool closed() const { return result_.has_value(); }
  std::optional<bool> answer() const { return answer_; }

  Q_INVOKABLE void decreaseAge();
  Q_INVOKABLE void increaseAge();
  // Saves with the typed name and PIN (see the header comment of the form).
  Q_INVOKABLE void save(const QString& name, const QString& pin);
  Q_INVOKABLE void cancel();
  QCoro::Task<void> saveNow(QString name, QString pin);

 signals:
  void changed();
  void pinCleared();
  void finished();

 private:
  void end(std::optional<bool> answer);

  Profile profile_;
  EditProfileDialogServices services_;
  AvatarPickerModel picker_;
  QString selectedAvatarId_;
  bool hasPin_;
  bool isKids_;
  int64_t kidsAge_;
  bool saving_ = false;
  std::optional<std::optional<bool>> result_;
  std::optional<bool> answer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
