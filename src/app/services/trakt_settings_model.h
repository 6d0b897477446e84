#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "app/kit/content_model.h"
#include "app/services/service_section_services.h"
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
class TraktSettingsModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(View view READ view NOTIFY changed)
  Q_PROPERTY(bool authInvalid READ authInvalid NOTIFY changed)
  Q_PROPERTY(bool syncing READ syncing NOTIFY changed)
  Q_PROPERTY(bool autoSync READ autoSync NOTIFY changed)
  Q_PROPERTY(bool syncEnabled READ syncEnabled NOTIFY changed)
  Q_PROPERTY(bool disconnectEnabled READ disconnectEnabled NOTIFY changed)
  Q_PROPERTY(bool autoSyncEnabled READ autoSyncEnabled NOTIFY changed)
  Q_PROPERTY(QString statusRowText READ statusRowText NOTIFY changed)
  Q_PROPERTY(QString connectTitle READ connectTitle NOTIFY changed)
  Q_PROPERTY(QString syncTitle READ syncTitle NOTIFY changed)
  Q_PROPERTY(ombrix::TraktDeviceFlow* deviceFlow READ deviceFlow NOTIFY dialogChanged)
  Q_PROPERTY(bool confirmingDisconnect READ confirmingDisconnect NOTIFY dialogChanged)

 public:
  // What the section shows: one status row (loading, failed, unavailable),
  // nothing (no current profile), the connect row, or the connected rows.
  enum class View { loading, failed, unavailable, hidden, notConnected, connected };
  Q_ENUM(View)

  explicit TraktSettingsModel(QObject* parent = nullptr);
  explicit TraktSettingsModel(ServiceSectionServices services, QObject* parent = nullptr);
  ~TraktSettingsModel() override;

  View view() const;
  bool authInvalid() const { return status_ && status_->authInvalid; }
  bool syncing() const { return syncing_; }
  bool autoSync() const { return status_ && status_->autoSync; }
  bool syncEnabled() const { return !syncing_ && !authInvalid(); }
  bool disconnectEnabled() const { return !syncing_; }
  bool autoSyncEnabled() const { return !authInvalid(); }
  // The single row of the loading, failed and unavailable views.
  QString statusRowText() const;
  QString connectTitle() const;
  QString syncTitle() const;
  TraktDeviceFlow* deviceFlow() const { return flow_.get(); }
  bool confirmingDisconnect() const { return confirming_; }

  // Loads the status again (the failed row).
  Q_INVOKABLE void retryStatus();
  // Opens the device dialog for the current profile (connect, reconnect).
  Q_INVOKABLE void connectAccount();
  Q_INVOKABLE void runFullSync();
  QCoro::Task<void> runFullSyncAndWait();
  Q_INVOKABLE void setAutoSync(bool enabled);
  // Asks before disconnecting; the answer comes through `answerDisconnect`.
  Q_INVOKABLE void requestDisconnect();
  Q_INVOKABLE void answerDisconnect(bool confirmed);

  void start();
  void componentComplete() override;

 signals:
  void changed();
  void dialogChanged();

 private:
  void refresh();
  bool isCurrent(const std::string& profileId) const;
  void closeDeviceFlow();
  QCoro::Task<void> mutate(std::string profileId, bool disconnecting, bool enabled);

  ServiceSectionServices services_;
  std::optional<TraktStatus> status_;  // the loaded status, none while loading or failed
  bool statusFailed_ = false;
  std::optional<std::string> profileId_;
  bool syncing_ = false;
  bool confirming_ = false;
  std::unique_ptr<TraktDeviceFlow> flow_;
  std::vector<state::ProviderSubscription> subscriptions_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
