#pragma once

#include <QDBusConnection>
#include <QObject>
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
  // The bus's address, for a program started on it (DBUS_SESSION_BUS_ADDRESS).
  const QString& address() const { return address_; }
  // A new connection to the bus under `name`.
  QDBusConnection connect(const QString& name);
  // Owns `name` on `connection` and exports the slots of `object` at `path`.
  static bool serve(QDBusConnection& connection, QObject& object, const char* name,
                    const char* path);

 private:
  TempDir dir_;
  QProcess daemon_;
  QString address_;
  QStringList connections_;
};

}  // namespace ombrix::test
