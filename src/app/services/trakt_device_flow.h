#pragma once

#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>

#include "app/services/service_device_flow.h"
#include "core/tracking_services/trakt_records.h"

namespace ombrix {

// The Trakt device-code authorisation of one profile: polls at the code's
// interval (5 s more after each slow-down) and ends on approval, or shows
// denial, expiry or a failure with Retry. A poll that went nowhere is tried
// again at the next tick. Polls while the application is in front only, and
// at once on its return.
//
// Thread affinity: the UI thread. Must not outlive its container.
class TraktDeviceFlow : public ServiceDeviceFlow {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Opened by the Trakt section")

 public:
  TraktDeviceFlow(ServiceSectionServices services, std::string profileId,
                  QObject* parent = nullptr);

 protected:
  QCoro::Task<void> requestCode(uint64_t generation) override;
  QCoro::Task<void> poll() override;
  QString userCode() const override;
  QString verificationUrl() const override;
  void forgetCode() override { code_.reset(); }
  void onLifecycle(AppLifecycleState state) override;
  void onConnected() override;
  void pollLater(bool slowedDown) override;

 private:
  void startPolling();

  std::optional<TraktDeviceCode> code_;
  bool polling_ = false;
};

}  // namespace ombrix
