#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include "app/kit/content_model.h"
#include "app/kit/snack_bar_host.h"
#include "app/profiles/avatar_picker_model.h"
#include "runtime/state/container.h"

namespace ombrix {

class AppContext;

struct OnboardingProfileServices {
  state::ProviderContainer* container = nullptr;  // outlives the screen
  std::function<void(const std::string&)> go;
  std::function<void(const QString&, SnackBarOptions)> showSnackBar;
  // The backend's health probe (default: HealthService::ping).
  std::function<QCoro::Task<bool>()> ping;
  // A new Idempotency-Key (default: a random UUID version 4).
  std::function<std::string()> newIdempotencyKey;
};

// "/onboarding/profile?source=<id>": the first profile of an account that
// has sources but no profile: name, avatar, an optional PIN and kids
// settings; "Get Started" creates it (POST "/profiles", with the source when
// one is named), selects it and goes home. A PIN-protected first profile is
// not stored as the default profile (it would open without its PIN).
//
// One Idempotency-Key lives from the first attempt until a success or a
// refusal of kind `client`: retries after a lost reply create nothing twice.
//
// Thread affinity: the UI thread.
class OnboardingProfileModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  // The route's "source" (empty: none).
  Q_PROPERTY(QString sourceId READ sourceId WRITE setSourceId NOTIFY changed)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
  Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY changed)
  Q_PROPERTY(bool pinEnabled READ pinEnabled WRITE setPinEnabled NOTIFY changed)
  Q_PROPERTY(bool isKids READ isKids WRITE setIsKids NOTIFY changed)
  Q_PROPERTY(int kidsAge READ kidsAge NOTIFY changed)
  Q_PROPERTY(QString ageLabel READ ageLabel NOTIFY changed)
  Q_PROPERTY(bool canDecreaseAge READ canDecreaseAge NOTIFY changed)
  Q_PROPERTY(bool canIncreaseAge READ canIncreaseAge NOTIFY changed)
  Q_PROPERTY(ombrix::AvatarPickerModel* picker READ picker CONSTANT)
  Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
  Q_PROPERTY(bool saving READ saving NOTIFY changed)

 public:
  static constexpr const char* kDefaultAvatar = "dicebear:lorelei:Felix";
  static constexpr int kFirstKidsAge = 7;

  explicit OnboardingProfileModel(QObject* parent = nullptr);
  OnboardingProfileModel(OnboardingProfileServices services, QObject* parent = nullptr);
  ~OnboardingProfileModel() override;

  QString sourceId() const { return sourceId_; }
  void setSourceId(const QString& id);
  QString name() const { return name_; }
  void setName(const QString& name);
  QString pin() const { return pin_; }
  void setPin(const QString& pin);
  bool pinEnabled() const { return pinEnabled_; }
  void setPinEnabled(bool on);
  bool isKids() const { return isKids_; }
  void setIsKids(bool on);
  int kidsAge() const { return kidsAge_; }
  QString ageLabel() const;
  bool canDecreaseAge() const;
  bool canIncreaseAge() const;
  AvatarPickerModel* picker() { return &picker_; }
  bool canSubmit() const { return !name_.trimmed().isEmpty(); }
  bool saving() const { return saving_; }
  const std::optional<std::string>& idempotencyKey() const { return idempotencyKey_; }

  Q_INVOKABLE void decreaseAge();
  Q_INVOKABLE void increaseAge();
  // "Get Started", and submitting the name or PIN field.
  Q_INVOKABLE void submit();
  QCoro::Task<void> send();
  // The body of POST "/profiles".
  nlohmann::ordered_json requestBody() const;

  void componentComplete() override;

 signals:
  void changed();

 private:
  void showFailure(const std::exception_ptr& failure);
  void notify(const QString& message, SnackBarOptions options = {});

  OnboardingProfileServices services_;
  AvatarPickerModel picker_;
  QString sourceId_;
  QString name_;
  QString pin_;
  bool pinEnabled_ = false;
  bool isKids_ = false;
  int kidsAge_ = kFirstKidsAge;
  bool saving_ = false;
  std::optional<std::string> idempotencyKey_;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
  std::weak_ptr<bool> alive_ = life_;
};

}  // namespace ombrix
