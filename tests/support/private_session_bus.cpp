/*
 * Runs a dbus-daemon of its own as a child process, configured by a file in `dir_`, and hands out
 * named connections to it. The constructor learns the address from the daemon's output, and
 * connect() depends on it.
 */
#include "support/private_session_bus.h"

#include <fstream>

namespace ombrix::test {

PrivateSessionBus::PrivateSessionBus() {
  const auto config = dir_ / "bus.conf";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // daemon reads it.
  std::ofstream(config)
      << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig><type>session</type>\n"
      << "<listen>unix:dir=" << dir_.path().string() << "</listen>\n"
      << "<auth>EXTERNAL</auth>\n"
         "<policy context=\"default\"><allow send_destination=\"*\"/>"
         "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n";
  // Without forking, the daemon stays the process that the destructor terminates; its address goes
  // to standard output, where readLine() picks it up.
  daemon_.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--config-file=") + QString::fromStdString(config.string()),
                 QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
  if (!daemon_.waitForStarted(5000)) return;
  // Waits for a whole line, giving up once 5 s pass without output or the daemon exits.
  while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
  }
  address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateSessionBus::~PrivateSessionBus() {
  for (const auto& name : connections_) QDBusConnection::disconnectFromBus(name);
  daemon_.terminate();
  daemon_.waitForFinished(5000);
}

// Qt keeps connection names per process: a name already in use yields the existing connection.
QDBusConnection PrivateSessionBus::connect(const QString& name) {
  connections_ << name;
  return QDBusConnection::connectToBus(address_, name);
}

bool PrivateSessionBus::serve(QDBusConnection& connection, QObject& object, const char* name,
                              const char* path) {
  return connection.registerService(QString::fromLatin1(name)) &&
         connection.registerObject(QString::fromLatin1(path), &object,
                                   QDBusConnection::ExportAllSlots);
}

}  // namespace ombrix::test
