#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

#include "support/test_support.h"

namespace ombrix::test {

// A D-Bus daemon of its own for one test: no service activation, so only the
// services a test registers answer.
class PrivateSessionBus {
 public:
  PrivateSessionBus();
  ~PrivateSessionBus();
  bool isRunning() const { return !address_.isEmpty(); }
  // A new connection to the bus under `name`.
  QDBusConnection connect(const QString& name);

 private:
  TempDir dir_;
  QProcess daemon_;
  QString address_;
  QStringList connections_;
};

}  // namespace ombrix::test
