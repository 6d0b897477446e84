#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "app/services/service_section_model.h"
#include "app/services/trakt_device_flow.h"
#include "core/tracking_services/trakt_records.h"
#include "runtime/state/container.h"

namespace ombrix {

// The Trakt card's section for the current profile: the status's loading,
// error and unavailable rows, "Connect Trakt" (the device dialog), and for a
// connected profile the expired-link banner, the full synchronisation, the
// disconnection (after a question) and the automatic-sync switch. Results
// and failures of another profile than the current one are dropped.
//
// Thread affinity: the UI thread. Must not outlive its container.
class TraktSettingsModel : public ServiceSectionModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool authInvalid READ authInvalid NOTIFY changed)
  Q_PROPERTY(bool syncing READ syncing NOTIFY changed)
  Q_PROPERTY(bool autoSync READ autoSync NOTIFY changed)
  Q_PROPERTY(bool syncEnabled READ syncEnabled NOTIFY changed)
  Q_PROPERTY(bool disconnectEnabled READ disconnectEnabled NOTIFY changed)
  Q_PROPERTY(bool autoSyncEnabled READ autoSyncEnabled NOTIFY changed)
  Q_PROPERTY(QString connectTitle READ connectTitle NOTIFY changed)
  Q_PROPERTY(QString syncTitle READ syncTitle NOTIFY changed)

 public:
  explicit TraktSettingsModel(QObject* parent = nullptr);
  explicit TraktSettingsModel(ServiceSectionServices services, QObject* parent = nullptr);

  bool authInvalid() const { return status_ && status_->authInvalid; }
  bool syncing() const { return syncing_; }
  bool autoSync() const { return status_ && status_->autoSync; }
  bool syncEnabled() const { return !syncing_ && !authInvalid(); }
  bool disconnectEnabled() const { return !syncing_; }
  bool autoSyncEnabled() const { return !authInvalid(); }
  QString connectTitle() const;
  QString syncTitle() const;

  void retryStatus() override;
  Q_INVOKABLE void runFullSync();
  QCoro::Task<void> runFullSyncAndWait();
  Q_INVOKABLE void setAutoSync(bool enabled);

  void start() override;

 protected:
  std::optional<StatusFacts> statusFacts() const override;
  std::unique_ptr<ServiceDeviceFlow> makeDeviceFlow(const std::string& profileId) override;
  bool actionRunning() const override { return syncing_; }
  void disconnectConfirmed(const std::string& profileId) override;

 private:
  void refresh();
  QCoro::Task<void> mutate(std::string profileId, bool disconnecting, bool enabled);

  std::optional<TraktStatus> status_;  // the loaded status, none while loading or failed
  bool syncing_ = false;
};

}  // namespace ombrix
