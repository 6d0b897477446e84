#pragma once

#include <functional>
#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "app/kit/content_model.h"

namespace ombrix {

class AppContext;
class BackendClient;

struct DeviceLinkServices {
  std::shared_ptr<BackendClient> client;  // the main backend client (with bearer)
  std::function<void(const QString&)> showSnackBar;
  std::function<void()> leave;  // back to where the screen was opened
};

// The "/link-device" screen: a signed-in device confirms the code a TV
// shows (POST "/auth/device/confirm/<code>"), which signs the TV in.
//
// QML sets `content` (and `routeCode`, the route's "code") and the model
// starts when the component is complete. Destroying the model (leaving the
// screen) drops the outcome of a request still running: no snack bar, no
// error text.
//
// Thread affinity: the UI thread.
class DeviceLinkViewModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString routeCode READ routeCode WRITE setRouteCode NOTIFY contentChanged)
  Q_PROPERTY(QString code READ code NOTIFY changed)
  Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)

 public:
  explicit DeviceLinkViewModel(QObject* parent = nullptr);
  DeviceLinkViewModel(DeviceLinkServices services, QString routeCode, QObject* parent = nullptr);
  ~DeviceLinkViewModel() override;

  QString routeCode() const { return routeCode_; }
  void setRouteCode(const QString& code);

  QString code() const { return code_; }
  bool submitting() const { return submitting_; }
  QString errorText() const { return errorText_; }
  bool canConfirm() const;

  // The field's change handler: the edit passes the code formatters; a new
  // code removes the error text. Returns the text the field shows.
  Q_INVOKABLE QString updateCode(const QString& text);
  Q_INVOKABLE void confirmCode();
  // The six-cell field's cell size (`deviceCodeCellWidth`, `…Height`).
  Q_INVOKABLE static double cellWidth(double available);
  Q_INVOKABLE static double cellHeight(double textScale);
  // The same, awaitable (tests).
  QCoro::Task<void> confirm();

  void componentComplete() override;

 signals:
  void changed();

 private:
  void start();

  DeviceLinkServices services_;
  QString routeCode_;
  QString code_;
  bool submitting_ = false;
  QString errorText_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
