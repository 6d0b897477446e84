#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "app/devices/tv_login_layout.h"
#include "app/kit/content_model.h"
#include "base/async/clock.h"

namespace ombrix {

class AppContext;
class BackendClient;

struct TvLoginServices {
  std::shared_ptr<BackendClient> client;  // paths under "/auth/" go without a bearer
  Clock* clock = nullptr;                 // default: the system clock
  // TokenStorage::saveTokens.
  std::function<QCoro::Task<void>(std::string access, std::string refresh)> saveTokens;
  // AuthNotifier::setAuthenticated.
  std::function<QCoro::Task<void>()> setAuthenticated;
  std::function<void(const std::string&)> go;
};

// The "/tv-login" screen: asks the backend for a device code, shows it and
// polls every 3 s until a signed-in device confirms it (then stores the
// tokens, marks the account signed in and goes to "/profiles") or the code
// expires.
//
// Polling keeps at most one request in flight (a tick is skipped while one
// runs) and drops answers that arrive after polling stopped, so a code
// signs in at most once and a late answer never changes a screen that has
// moved on. Destroying the model stops polling; tokens already received
// are still stored.
//
// Thread affinity: the UI thread.
class TvLoginViewModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(qreal formWidth READ formWidth WRITE setFormWidth NOTIFY layoutChanged)
  Q_PROPERTY(ombrix::TvLoginLayout layout READ layout NOTIFY layoutChanged)
  Q_PROPERTY(ombrix::TvLoginViewModel::Panel panel READ panel NOTIFY changed)
  Q_PROPERTY(QString code READ code NOTIFY changed)
  Q_PROPERTY(QString firstGroup READ firstGroup NOTIFY changed)
  Q_PROPERTY(QString restGroup READ restGroup NOTIFY changed)
  Q_PROPERTY(QString spokenCode READ spokenCode NOTIFY changed)
  // The renew panel's status line, whether it shows in error colours, and
  // the renew action's label.
  Q_PROPERTY(QString renewStatus READ renewStatus NOTIFY changed)
  Q_PROPERTY(bool renewStatusIsError READ renewStatusIsError NOTIFY changed)
  Q_PROPERTY(QString renewLabel READ renewLabel NOTIFY changed)

 public:
  // The code panel: a spinner, the renew action (the code expired or its
  // request failed), or the code.
  enum class Panel { loading, renew, code };
  Q_ENUM(Panel)

  static constexpr Millis kPollInterval{3000};

  explicit TvLoginViewModel(QObject* parent = nullptr);
  TvLoginViewModel(TvLoginServices services, QObject* parent = nullptr);
  ~TvLoginViewModel() override;

  qreal formWidth() const { return formWidth_; }
  void setFormWidth(qreal width);
  TvLoginLayout layout() const { return TvLoginLayout::forWidth(formWidth_); }

  Panel panel() const;
  QString code() const { return code_; }
  QString firstGroup() const;
  QString restGroup() const;
  QString spokenCode() const;
  QString renewStatus() const;
  bool renewStatusIsError() const { return !expired_; }
  QString renewLabel() const;
  bool loading() const { return loading_; }
  bool expired() const { return expired_; }
  QString errorText() const { return errorText_; }
  bool polling() const { return timer_ != nullptr; }
  bool pollInFlight() const { return inFlight_; }

  // The renew action; `renewHasFocus`: the focus moves to the e-mail action
  // first (the renew action is about to go).
  Q_INVOKABLE void renew(bool renewHasFocus = false);
  Q_INVOKABLE void signInWithEmail();
  // Requests a code, awaitable (tests).
  QCoro::Task<void> generateCode(bool renewHasFocus = false);

  void componentComplete() override;

 signals:
  void layoutChanged();
  void changed();
  // The view moves the focus (after the frame that changed the panel).
  void focusRenewRequested();
  void focusEmailRequested();

 private:
  void startPolling();
  void stopPolling();
  void tick();
  QCoro::Task<void> pollOnce(uint64_t generation, std::string code);
  void setCodeState(bool loading, bool expired, QString errorText);

  TvLoginServices services_;
  qreal formWidth_ = 0;
  QString code_;
  QString errorText_;
  bool loading_ = true;
  bool expired_ = false;
  uint64_t request_ = 0;
  uint64_t generation_ = 0;
  bool inFlight_ = false;
  std::unique_ptr<ClockTimer> timer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
