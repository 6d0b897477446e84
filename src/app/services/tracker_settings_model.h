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
#include "app/services/tracker_device_flow.h"
#include "base/async/clock.h"
#include "core/tracking_services/device_sync_records.h"
#include "runtime/state/container.h"

namespace ombrix {

enum class AppLifecycleState;

// The SIMKL or Seenr card's section for the current profile: the status's
// loading, error and unavailable rows, "Connect <service>" (the device
// dialog), and for a connected profile the last sync, reconnect when the
// link lapsed, a manual synchronisation followed to its end (2 s between
// results, at most 150, only while the application is in front), the
// disconnection after a question and the automatic-sync switch, with one
// message line under the rows. One action runs at a time (`busy`); a change
// of profile ends it and empties the message.
//
// Thread affinity: the UI thread. Must not outlive its container.
class TrackerSettingsModel : public ServiceSectionModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Service service READ service WRITE setService NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(bool authInvalid READ authInvalid NOTIFY changed)
  Q_PROPERTY(bool autoSync READ autoSync NOTIFY changed)
  Q_PROPERTY(bool syncEnabled READ syncEnabled NOTIFY changed)
  Q_PROPERTY(bool autoSyncEnabled READ autoSyncEnabled NOTIFY changed)
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(QString lastSyncedText READ lastSyncedText NOTIFY changed)
  Q_PROPERTY(QString connectTitle READ connectTitle NOTIFY changed)
  Q_PROPERTY(QString connectSubtitle READ connectSubtitle NOTIFY changed)
  Q_PROPERTY(QString reconnectTitle READ reconnectTitle NOTIFY changed)
  Q_PROPERTY(QString syncTitle READ syncTitle NOTIFY changed)
  Q_PROPERTY(QString disconnectTitle READ disconnectTitle NOTIFY changed)
  Q_PROPERTY(QString disconnectQuestion READ disconnectQuestion NOTIFY changed)

 public:
  enum class Service { simkl, seenr };
  Q_ENUM(Service)

  static constexpr int kMaxResults = 150;
  static constexpr std::chrono::seconds kResultPause{2};

  explicit TrackerSettingsModel(QObject* parent = nullptr);
  TrackerSettingsModel(Service service, ServiceSectionServices services, QObject* parent = nullptr);

  Service service() const { return service_; }
  void setService(Service service);
  bool busy() const { return busy_; }
  bool authInvalid() const { return status_ && status_->authInvalid; }
  bool autoSync() const { return status_ && status_->autoSync; }
  bool syncEnabled() const { return !busy_ && !authInvalid(); }
  // With a lapsed link the switch can be turned off but not on.
  bool autoSyncEnabled() const { return !busy_ && !(authInvalid() && !autoSync()); }
  QString message() const { return message_; }
  QString lastSyncedText() const;
  QString connectTitle() const;
  QString connectSubtitle() const;
  QString reconnectTitle() const;
  QString syncTitle() const;
  QString disconnectTitle() const;
  QString disconnectQuestion() const;

  void retryStatus() override;
  Q_INVOKABLE void runSync();
  QCoro::Task<void> runSyncAndWait();
  Q_INVOKABLE void setAutoSync(bool enabled);

  void start() override;

 protected:
  std::optional<StatusFacts> statusFacts() const override;
  std::unique_ptr<ServiceDeviceFlow> makeDeviceFlow(const std::string& profileId) override;
  bool actionRunning() const override { return busy_; }
  void disconnectConfirmed(const std::string& profileId) override;
  bool isCurrent(const std::string& profileId) const override;

 private:
  struct SyncJob {
    std::string profileId;
    std::string jobId;
    int results = 0;
    bool inFlight = false;
  };

  DeviceSyncServiceKind kind() const;
  void refresh();
  bool inForeground() const;
  QCoro::Task<void> mutate(std::string profileId, bool disconnecting, bool enabled);
  QCoro::Task<void> pollResult(std::shared_ptr<SyncJob> job);
  void onLifecycle(AppLifecycleState state);
  void failSync(const std::string& profileId);

  Service service_ = Service::simkl;
  std::shared_ptr<DeviceSyncService> tracker_;
  std::optional<DeviceSyncStatus> status_;  // none while loading or failed
  bool busy_ = false;
  QString message_;
  std::unique_ptr<ClockTimer> syncTimer_;
  // The manual synchronisation being followed, resumed on the return to
  // the foreground.
  std::shared_ptr<SyncJob> job_;
};

}  // namespace ombrix
