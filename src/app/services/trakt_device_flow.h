#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "app/services/service_connection_dialog_model.h"
#include "app/services/service_section_services.h"
#include "base/async/clock.h"
#include "core/tracking_services/trakt_records.h"
#include "runtime/state/container.h"

namespace ombrix {

enum class AppLifecycleState;

// The Trakt device-code authorisation of one profile, shown in the device
// dialog: requests a code, polls at its interval (5 s more after each
// slow-down) and ends on approval, or shows denial, expiry or a failure with
// Retry. Polls while the application is in front only, and at once on its
// return. A change of the current profile closes it, also while the code is
// being requested.
//
// Thread affinity: the UI thread. Must not outlive its container.
class TraktDeviceFlow : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Opened by the Trakt section")
  Q_PROPERTY(ombrix::ServiceConnectionDialogModel* dialog READ dialog CONSTANT)
  Q_PROPERTY(State state READ state NOTIFY stateChanged)

 public:
  enum class State { requesting, waiting, denied, expired, failed, closed };
  Q_ENUM(State)

  TraktDeviceFlow(ServiceSectionServices services, std::string profileId,
                  QObject* parent = nullptr);
  ~TraktDeviceFlow() override;

  ServiceConnectionDialogModel* dialog() const { return dialog_; }
  State state() const { return state_; }
  const std::string& profileId() const { return profileId_; }
  int interval() const { return interval_; }

  // Requests a new code (the dialog's Retry).
  void startFlow();
  // The dialog went (close button, Escape): nothing further happens.
  Q_INVOKABLE void close();

 signals:
  void stateChanged();
  // The flow ended; `connected` after an approval. Emitted once.
  void finished(bool connected);

 private:
  QCoro::Task<void> requestCode(uint64_t generation);
  QCoro::Task<void> poll();
  void startPolling();
  void onLifecycle(AppLifecycleState state);
  void onProfileChanged();
  bool profileStillCurrent() const;
  void fail(State outcome);
  void finish(bool connected);
  void show();

  ServiceSectionServices services_;
  std::string profileId_;
  ServiceConnectionDialogModel* dialog_;
  std::optional<TraktDeviceCode> code_;
  State state_ = State::requesting;
  int interval_ = TraktDeviceCode::kDefaultInterval;
  bool polling_ = false;
  bool disposed_ = false;
  uint64_t generation_ = 0;
  std::unique_ptr<ClockTimer> timer_;
  std::vector<state::ProviderSubscription> subscriptions_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
