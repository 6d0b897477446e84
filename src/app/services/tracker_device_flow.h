#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>

#include "app/services/service_device_flow.h"
#include "core/tracking_services/device_sync_records.h"
#include "providers/simkl_seenr_cells.h"

namespace ombrix {

// The service's name in the sections' and dialogs' texts: "SIMKL", "Seenr".
QString deviceSyncServiceName(DeviceSyncServiceKind kind);
// The service of `kind` in `container`.
std::shared_ptr<DeviceSyncService> deviceSyncService(state::ProviderContainer& container,
                                                     DeviceSyncServiceKind kind);

// The SIMKL or Seenr device-code authorisation of one profile: polls once
// per interval (each wait starts after the previous reply; 5 s more after a
// slow-down) until approval, denial, expiry (also when the code's lifetime
// passed) or a refusal, which shows with Retry. A poll that got no reply or
// a server error is repeated at the same interval. Nothing is polled while
// the application is not in front; its return polls at once. Approval
// starts the foreground synchronisation.
//
// Thread affinity: the UI thread. Must not outlive its container.
class TrackerDeviceFlow : public ServiceDeviceFlow {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Opened by a tracker section")

 public:
  TrackerDeviceFlow(ServiceSectionServices services, DeviceSyncServiceKind kind,
                    std::string profileId, QObject* parent = nullptr);

 protected:
  QCoro::Task<void> requestCode(uint64_t generation) override;
  QCoro::Task<void> poll() override;
  QString userCode() const override;
  QString verificationUrl() const override;
  void forgetCode() override { code_.reset(); }
  void onLifecycle(AppLifecycleState state) override;
  bool profileStillCurrent() const override;
  void onConnected() override;
  void pollLater(bool slowedDown) override;

 private:
  void schedule();

  std::shared_ptr<DeviceSyncService> service_;
  std::optional<DeviceSyncDeviceCode> code_;
  std::chrono::steady_clock::time_point expiry_;
  bool inFlight_ = false;
};

}  // namespace ombrix
