#pragma once

#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "core/async/clock.h"

class QQmlEngine;
class QJSEngine;

namespace ombrix {

// The application's one snack bar: a short message at the bottom of the
// window that outlives the screen that showed it (a screen may close right
// after). A new message replaces the one shown; each stays 4 s.
//
// Thread affinity: the UI thread.
class SnackBarHost : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(bool shown READ shown NOTIFY changed)

 public:
  static constexpr Millis kShowFor{4000};

  explicit SnackBarHost(Clock& clock = Clock::system(), QObject* parent = nullptr);
  ~SnackBarHost() override;

  static SnackBarHost& instance();
  static SnackBarHost* create(QQmlEngine*, QJSEngine*);

  QString message() const { return message_; }
  bool shown() const { return timer_ != nullptr; }

  Q_INVOKABLE void show(const QString& message);
  Q_INVOKABLE void dismiss();

 signals:
  void changed();

 private:
  Clock& clock_;
  QString message_;
  std::unique_ptr<ClockTimer> timer_;
};

// Shows `message` in the application's snack bar.
void showOmbrixSnackBar(const QString& message);

}  // namespace ombrix
