#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "app/kit/content_model.h"
#include "runtime/state/container.h"

namespace ombrix {

// The value of a switch that the backend keeps: the last value it confirmed
// and how many changes are still on their way. Requests are not serialised,
// so a change that fails must not undo a later one: only once no change is
// in flight does the switch settle on what the backend confirmed last.
class ConfirmedSwitch {
 public:
  void confirm(bool value) { confirmed_ = value; }
  bool confirmed() const { return confirmed_; }
  bool pending() const { return pending_ > 0; }
  // A change was sent.
  void begin() { ++pending_; }
  // A change ended (`ok`: the backend accepted `requested`). The value to
  // show and store once nothing is pending any more; none while changes are
  // still on their way.
  std::optional<bool> finish(bool requested, bool ok);

 private:
  bool confirmed_ = true;
  int pending_ = 0;
};

// A row whose switch the backend keeps under `key`, also stored on the
// device. It shows the stored value once read (`loaded`), then what the
// backend holds. A change shows and stores the new value at once, then
// PATCHes {key: value} (with "profile_id" for a profile's setting); once no
// change is in flight, a refusal brings back the confirmed value on screen
// and in the store. Nothing is reported.
//
// Thread affinity: the UI thread. Must not outlive its container.
class ServerSettingToggle : public ContentModel {
  Q_OBJECT
  QML_ANONYMOUS

 public:
  ~ServerSettingToggle() override;

  bool loaded() const { return loaded_; }

  Q_INVOKABLE void toggle(bool value);

  void componentComplete() override;

 signals:
  void changed();
  // A load or a change ended (tests).
  void settled();

 protected:
  using Store = QCoro::Task<void> (*)(bool);
  // `confirmed`: the value before anything is read; `store` keeps a value on
  // the device.
  ServerSettingToggle(const char* key, bool confirmed, Store store, QObject* parent);

  void start(state::ProviderContainer& container);
  // Reads the stored and then the backend's values.
  virtual QCoro::Task<void> load() = 0;
  // Whether the switch takes changes now.
  virtual bool takesChanges() const { return true; }
  // The profile a change is for; none: the account's.
  virtual std::optional<std::string> changedProfile() const { return std::nullopt; }
  // The stored value, shown until the backend answers.
  void showStored(bool value);

  state::ProviderContainer* container_ = nullptr;
  bool loaded_ = false;
  bool value_;
  int changes_ = 0;
  ConfirmedSwitch server_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

 private:
  QCoro::Task<void> send(bool value, std::optional<std::string> profileId);

  const char* key_;
  Store store_;
};

// The simultaneous-playback row ("allow_multi_screen", account-wide,
// missing means true).
//
// Thread affinity: the UI thread. Must not outlive its container.
class MultiScreenToggle : public ServerSettingToggle {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
  Q_PROPERTY(bool value READ value NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)

 public:
  explicit MultiScreenToggle(QObject* parent = nullptr);
  // Starts loading at once (tests, the screenshots).
  explicit MultiScreenToggle(state::ProviderContainer& container, QObject* parent = nullptr);

  bool value() const { return value_; }
  QString title() const;
  QString subtitle() const;

 private:
  QCoro::Task<void> load() override;
};

// The automatic source switch row ("auto_source_switch", stored for the
// device, kept per profile by the backend). It reads the simultaneous
// playback switch and the count of active sources only when it loads; it is
// absent while simultaneous playback is allowed, unless the page was opened
// to show it (`shownAsTarget`), and it works only with simultaneous playback
// off and two or more active sources: otherwise it shows off, is inert and
// says why.
//
// Thread affinity: the UI thread. Must not outlive its container.
class AutoSourceSwitchToggle : public ServerSettingToggle {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool shownAsTarget READ shownAsTarget WRITE setShownAsTarget NOTIFY changed)
  Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  Q_PROPERTY(bool interactive READ interactive NOTIFY changed)
  Q_PROPERTY(bool value READ shownValue NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)

 public:
  explicit AutoSourceSwitchToggle(QObject* parent = nullptr);
  AutoSourceSwitchToggle(state::ProviderContainer& container, bool shownAsTarget,
                         QObject* parent = nullptr);

  bool shownAsTarget() const { return shownAsTarget_; }
  void setShownAsTarget(bool value);
  // The row is drawn.
  bool shown() const { return loaded_ && (!allowMultiScreen_ || shownAsTarget_); }
  // The switch takes changes.
  bool interactive() const { return !allowMultiScreen_ && activeSourceCount_ > 1; }
  bool shownValue() const { return interactive() && value_; }
  bool storedValue() const { return value_; }
  bool allowMultiScreen() const { return allowMultiScreen_; }
  int activeSourceCount() const { return activeSourceCount_; }
  QString title() const;
  QString subtitle() const;

 private:
  QCoro::Task<void> load() override;
  bool takesChanges() const override { return interactive(); }
  std::optional<std::string> changedProfile() const override { return profileId_; }

  bool shownAsTarget_ = false;
  bool allowMultiScreen_ = true;
  int activeSourceCount_ = 0;
  std::optional<std::string> profileId_;
};

}  // namespace ombrix
