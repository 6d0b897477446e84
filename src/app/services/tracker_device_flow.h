#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "app/services/service_connection_dialog_model.h"
#include "app/services/service_section_services.h"
#include "base/async/clock.h"
#include "core/tracking_services/device_sync_records.h"
#include "providers/simkl_seenr_cells.h"
#include "runtime/state/container.h"

namespace ombrix {

enum class AppLifecycleState;

// The service's name in the sections' and dialogs' texts: "SIMKL", "Seenr".
QString deviceSyncServiceName(DeviceSyncServiceKind kind);
// The service of `kind` in `container`.
std::shared_ptr<DeviceSyncService> deviceSyncService(state::ProviderContainer& container,
                                                     DeviceSyncServiceKind kind);

// The SIMKL or Seenr device-code authorisation of one profile: requests a
// code, polls once per interval (each wait starts after the previous reply;
// 5 s more after a slow-down) until approval, denial, expiry (also when the
// code's lifetime passed) or a refusal, which shows with Retry. A poll that
// got no reply or a server error is repeated at the same interval. Nothing
// is polled while the application is not in front; its return polls at
// once. A change of the current profile closes it; approval starts the
// foreground synchronisation and closes it.
//
// Thread affinity: the UI thread. Must not outlive its container.
class TrackerDeviceFlow : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Opened by a tracker section")
  Q_PROPERTY(ombrix::ServiceConnectionDialogModel* dialog READ dialog CONSTANT)
  Q_PROPERTY(State state READ state NOTIFY stateChanged)

 public:
  enum class State { requesting, waiting, denied, expired, failed, closed };
  Q_ENUM(State)

  TrackerDeviceFlow(ServiceSectionServices services, DeviceSyncServiceKind kind,
                    std::string profileId, QObject* parent = nullptr);
  ~TrackerDeviceFlow() override;

  ServiceConnectionDialogModel* dialog() const { return dialog_; }
  State state() const { return state_; }
  int interval() const { return interval_; }

  // Requests a new code (also the dialog's Retry).
  void start();
  Q_INVOKABLE void close();

 signals:
  void stateChanged();
  // The flow ended; `connected` after an approval. Emitted once.
  void finished(bool connected);

 private:
  QCoro::Task<void> requestCode(uint64_t generation);
  QCoro::Task<void> poll();
  void schedule();
  bool current() const;
  void onLifecycle(AppLifecycleState state);
  void onProfileChanged();
  void conclude(State outcome);
  void finish(bool connected);
  void show();

  ServiceSectionServices services_;
  DeviceSyncServiceKind kind_;
  std::string profileId_;
  std::shared_ptr<DeviceSyncService> service_;
  ServiceConnectionDialogModel* dialog_;
  std::optional<DeviceSyncDeviceCode> code_;
  State state_ = State::requesting;
  int interval_ = DeviceSyncDeviceCode::kDefaultInterval;
  std::chrono::steady_clock::time_point expiry_;
  bool inFlight_ = false;
  bool disposed_ = false;
  uint64_t generation_ = 0;
  std::unique_ptr<ClockTimer> timer_;
  std::vector<state::ProviderSubscription> subscriptions_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
