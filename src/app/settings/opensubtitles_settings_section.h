#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "app/kit/content_model.h"
#include "core/opensubtitles/os_auth_state.h"
#include "runtime/state/container.h"

namespace ombrix {

class AppContext;

// The connect dialog of the OpenSubtitles row: the two fields, the
// required-field notes after an empty Connect, the login error and the
// running request. The password is kept only while the dialog lives.
//
// Thread affinity: the UI thread.
class OpenSubtitlesConnectDialogModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Opened by the OpenSubtitles row")
  Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY changed)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
  Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
  Q_PROPERTY(bool usernameMissing READ usernameMissing NOTIFY changed)
  Q_PROPERTY(bool passwordMissing READ passwordMissing NOTIFY changed)
  Q_PROPERTY(QString connectError READ connectError NOTIFY changed)

 public:
  using ConnectAction =
      std::function<QCoro::Task<void>(std::string username, std::string password)>;

  explicit OpenSubtitlesConnectDialogModel(ConnectAction connect, QObject* parent = nullptr);
  ~OpenSubtitlesConnectDialogModel() override;

  QString username() const { return username_; }
  QString password() const { return password_; }
  // Every change hides the login error.
  void setUsername(const QString& text);
  void setPassword(const QString& text);
  bool submitting() const { return submitting_; }
  bool usernameMissing() const { return attempted_ && username_.trimmed().isEmpty(); }
  bool passwordMissing() const { return attempted_ && password_.isEmpty(); }
  QString connectError() const { return connectError_; }

  Q_INVOKABLE void submit();
  QCoro::Task<void> submitAndWait();

 signals:
  void changed();
  // The account is connected: the dialog closes.
  void accepted();

 private:
  void clearConnectError();

  ConnectAction connect_;
  QString username_;
  QString password_;
  bool submitting_ = false;
  bool attempted_ = false;
  QString connectError_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The OpenSubtitles row of the outside services: "Connect" with the free
// quota's note while anonymous, "Disconnect" with the account's kind while
// connected. It follows openSubtitlesProvider.
//
// Thread affinity: the UI thread. Must not outlive its container.
class OpenSubtitlesSettingsSection : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool connected READ connected NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  // The connect dialog while it is open, else null.
  Q_PROPERTY(ombrix::OpenSubtitlesConnectDialogModel* connectDialog READ connectDialog NOTIFY
                 dialogChanged)
  Q_PROPERTY(bool confirmingDisconnect READ confirmingDisconnect NOTIFY dialogChanged)

 public:
  explicit OpenSubtitlesSettingsSection(QObject* parent = nullptr);
  explicit OpenSubtitlesSettingsSection(state::ProviderContainer& container,
                                        QObject* parent = nullptr);
  ~OpenSubtitlesSettingsSection() override;

  const OsAuthState& authState() const { return state_; }
  bool connected() const { return state_.isLoggedIn; }
  QString title() const;
  QString subtitle() const;
  OpenSubtitlesConnectDialogModel* connectDialog() const { return dialog_.get(); }
  bool confirmingDisconnect() const { return confirming_; }

  // The row: the connect dialog while anonymous, the disconnect question
  // while connected.
  Q_INVOKABLE void activate();
  Q_INVOKABLE void closeConnectDialog();
  // The answer to the disconnect question.
  Q_INVOKABLE void answerDisconnect(bool confirmed);

  void componentComplete() override;

 signals:
  void changed();
  void dialogChanged();

 private:
  void start();

  state::ProviderContainer* container_ = nullptr;
  OsAuthState state_;
  std::unique_ptr<OpenSubtitlesConnectDialogModel> dialog_;
  bool confirming_ = false;
  state::ProviderSubscription subscription_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
