#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QString>

#include "app/kit/content_model.h"
#include "app/services/service_device_flow.h"
#include "app/services/service_section_services.h"
#include "runtime/state/container.h"

namespace ombrix {

// What a tracking service's section of the current profile has in common:
// which view it shows from its status, the single status row, the device
// dialog for connecting, and the question before a disconnection. A service's
// section brings its status, its flow and its actions.
//
// Thread affinity: the UI thread. Must not outlive its container.
class ServiceSectionModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The common part of a service section")
  Q_PROPERTY(View view READ view NOTIFY changed)
  Q_PROPERTY(QString statusRowText READ statusRowText NOTIFY changed)
  Q_PROPERTY(ombrix::ServiceDeviceFlow* deviceFlow READ deviceFlow NOTIFY dialogChanged)
  Q_PROPERTY(bool confirmingDisconnect READ confirmingDisconnect NOTIFY dialogChanged)

 public:
  // One status row (loading, failed, unavailable), nothing (no current
  // profile), the connect row, or the connected rows.
  enum class View { loading, failed, unavailable, hidden, notConnected, connected };
  Q_ENUM(View)

  ~ServiceSectionModel() override;

  View view() const;
  // The single row of the loading, failed and unavailable views.
  QString statusRowText() const;
  ServiceDeviceFlow* deviceFlow() const { return flow_.get(); }
  bool confirmingDisconnect() const { return confirming_; }

  // Loads the status again (the failed row).
  Q_INVOKABLE virtual void retryStatus() = 0;
  // Opens the device dialog for the current profile (connect, reconnect).
  Q_INVOKABLE void connectAccount();
  // Asks before disconnecting; the answer comes through `answerDisconnect`.
  Q_INVOKABLE void requestDisconnect();
  Q_INVOKABLE void answerDisconnect(bool confirmed);

  void componentComplete() override;

 signals:
  void changed();
  void dialogChanged();

 protected:
  // What the section's loaded status says.
  struct StatusFacts {
    bool configured = false;
    bool connected = false;
  };

  explicit ServiceSectionModel(QObject* parent);

  virtual void start() = 0;
  // None while the status loads or failed.
  virtual std::optional<StatusFacts> statusFacts() const = 0;
  virtual std::unique_ptr<ServiceDeviceFlow> makeDeviceFlow(const std::string& profileId) = 0;
  // Whether an action already runs, which keeps the dialogs shut.
  virtual bool actionRunning() const = 0;
  // Disconnects `profileId` after the question was answered yes.
  virtual void disconnectConfirmed(const std::string& profileId) = 0;
  virtual bool isCurrent(const std::string& profileId) const;

  ServiceSectionServices services_;
  bool statusFailed_ = false;
  std::optional<std::string> profileId_;
  std::vector<state::ProviderSubscription> subscriptions_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

 private:
  void closeDeviceFlow();

  bool confirming_ = false;
  std::unique_ptr<ServiceDeviceFlow> flow_;
};

}  // namespace ombrix
