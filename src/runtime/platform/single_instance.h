#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace ombrix {

// One running application per desktop session. The first launch owns the
// session-bus name of the application id and serves the desktop's
// application interface (org.freedesktop.Application) on the id's object
// path; a later launch finds the name owned, hands its command line to the
// owner (the action "command-line", with the activation token of the
// desktop's launcher) and leaves.
//
// Thread affinity: the thread that made it; `claim` runs before the event
// loop starts.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  enum class Role {
    // This process owns the name: it runs, and hears later launches.
    primary,
    // Another process owns it and took the arguments: this one leaves.
    handedOver,
    // Another process owns it but did not take them (it hangs, or is no
    // instance of ours): this one leaves too, so that two never share the
    // database and preferences.
    unanswered,
    // No session bus: this process runs alone, unguarded.
    alone,
  };

  static constexpr const char* kInterface = "org.freedesktop.Application";
  static constexpr const char* kCommandLineAction = "command-line";

  // `serviceName` is the application id; the object path derives from it
  // ("com.ombrix.ombrix" serves at "/com/ombrix/ombrix").
  SingleInstance(QDBusConnection bus, QString serviceName, int timeoutMs = 10000);
  ~SingleInstance() override;

  // Owns the name, or hands `arguments` (the program first) and
  // `activationToken` (the launcher's XDG_ACTIVATION_TOKEN or
  // DESKTOP_STARTUP_ID; may be empty) to its owner. Blocks until the owner
  // answers, handling events meanwhile.
  Role claim(const QStringList& arguments, const QString& activationToken);

  QString objectPath() const;

 signals:
  // A later launch (or the desktop) asks for the window: `arguments` is its
  // command line (empty for a plain activation).
  void activated(const QStringList& arguments, const QString& activationToken);

 private:
  friend class SingleInstanceAdaptor;
  void receive(const QStringList& arguments, const QVariantMap& platformData);

  QDBusConnection bus_;
  QString serviceName_;
  int timeoutMs_;
  bool owner_ = false;
};

}  // namespace ombrix
