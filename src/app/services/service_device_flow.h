#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>

#include "app/services/service_connection_dialog_model.h"
#include "app/services/service_section_services.h"
#include "base/async/clock.h"
#include "core/tracking_services/device_code_poll.h"
#include "runtime/state/container.h"

namespace ombrix {

enum class AppLifecycleState;
class AppLocalizations;

// The device-code authorisation of one profile with an outside service, shown
// in the device dialog: asks for a code, waits for the person to approve it
// elsewhere while polling, and ends on approval, or shows denial, expiry or a
// failure with Retry. The dialog's presentation, its Retry and close, the
// lifecycle and the current profile are handled here; a service's flow
// brings its code request, its poll rules and its texts. A change of the
// current profile closes the flow, also while the code is being requested.
//
// Thread affinity: the UI thread. Must not outlive its container.
class ServiceDeviceFlow : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Opened by a service section")
  Q_PROPERTY(ombrix::ServiceConnectionDialogModel* dialog READ dialog CONSTANT)
  Q_PROPERTY(State state READ state NOTIFY stateChanged)

 public:
  enum class State { requesting, waiting, denied, expired, failed, closed };
  Q_ENUM(State)

  ~ServiceDeviceFlow() override;

  ServiceConnectionDialogModel* dialog() const { return dialog_; }
  State state() const { return state_; }
  const std::string& profileId() const { return profileId_; }
  int interval() const { return interval_; }

  // Requests a new code (also the dialog's Retry).
  void start();
  // The dialog went (close button, Escape): nothing further happens.
  Q_INVOKABLE void close();

 signals:
  void stateChanged();
  // The flow ended; `connected` after an approval. Emitted once.
  void finished(bool connected);

 protected:
  // The dialog's messages for the outcomes that end polling (a failure of
  // any kind shows `failed`).
  struct OutcomeTexts {
    using Text = QString (AppLocalizations::*)() const;
    Text denied;
    Text expired;
    Text failed;
  };

  // `title` heads the dialog, `connectTitle` names its action; `logTag`
  // names the flow's detached work in the log. Subclasses call `start()` at
  // the end of their own constructor.
  ServiceDeviceFlow(ServiceSectionServices services, std::string profileId, const QString& title,
                    const QString& connectTitle, OutcomeTexts texts, const char* logTag,
                    QObject* parent);

  // Asks the service for a code. On its answer: nothing if `isCurrentRequest`
  // is false, `conclude(failed)` on a failure, else `showCode(...)` and the
  // first wait.
  virtual QCoro::Task<void> requestCode(uint64_t generation) = 0;
  // One poll of the code shown.
  virtual QCoro::Task<void> poll() = 0;
  // The code's address and text as the dialog shows them; empty: none yet.
  virtual QString userCode() const = 0;
  virtual QString verificationUrl() const = 0;
  virtual void forgetCode() = 0;
  virtual void onLifecycle(AppLifecycleState state) = 0;
  // Whether the flow's profile is still the current one.
  virtual bool profileStillCurrent() const;
  // Called once on approval, before `finished(true)`.
  virtual void onConnected() {}
  // After a pending answer or a slow-down (the interval already 5 s
  // longer): arranges the next poll.
  virtual void pollLater(bool slowedDown) = 0;

  // Whether an answer to the work of `generation` still counts.
  bool isCurrentRequest(uint64_t generation) const;
  // A code arrived: shows it, to be polled every `interval` seconds.
  void showCode(int interval);
  // Ends polling on `outcome` and shows it with Retry.
  void conclude(State outcome);
  void finish(bool connected);
  void pollDetached();
  // Goes on by a poll's answer: approval finishes; denial, expiry and an
  // error conclude; pending and a slow-down poll later.
  void answered(DevicePollKind kind);

  ServiceSectionServices services_;
  std::string profileId_;
  State state_ = State::requesting;
  int interval_ = 5;
  bool disposed_ = false;
  uint64_t generation_ = 0;
  std::unique_ptr<ClockTimer> timer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

 private:
  void show();
  QString errorText(State outcome) const;
  void onProfileChanged();

  ServiceConnectionDialogModel* dialog_;
  OutcomeTexts texts_;
  const char* logTag_;
  std::vector<state::ProviderSubscription> subscriptions_;
};

}  // namespace ombrix
