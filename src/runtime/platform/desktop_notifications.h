#pragma once

#include <optional>
#include <vector>

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

namespace ombrix {

// Desktop notifications (available updates, finished downloads, new episodes).
// Called on the UI thread.
class DesktopNotifications {
 public:
  virtual ~DesktopNotifications() = default;
  // Shows a notification; gives the id the desktop assigned, or none when no
  // notification service answered (logged once per failure, never thrown).
  virtual QCoro::Task<std::optional<quint32>> show(QString summary, QString body) = 0;
};

// org.freedesktop.Notifications on the session bus, application name "Ombrix".
// Texts are shown as they are: where the desktop reads markup in the body
// ("body-markup" capability, asked once), the body is escaped so a title like
// "<b>Tom & Jerry</b>" is not taken as formatting.
class FreedesktopNotifications final : public DesktopNotifications {
 public:
  explicit FreedesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus(),
                                    int timeoutMs = 5000);
  QCoro::Task<std::optional<quint32>> show(QString summary, QString body) override;

  // The Notify call for `summary` and `body` (the body already in the desktop's form).
  static QDBusMessage notifyMessage(const QString& summary, const QString& body);

  static constexpr const char* kService = "org.freedesktop.Notifications";
  static constexpr const char* kPath = "/org/freedesktop/Notifications";
  static constexpr const char* kInterface = "org.freedesktop.Notifications";
  static constexpr const char* kAppName = "Ombrix";

 private:
  QCoro::Task<bool> bodyTakesMarkup();

  QDBusConnection bus_;
  int timeoutMs_;
  std::optional<bool> bodyMarkup_;  // asked once per instance
};

// Records what would be shown: for tests.
class RecordingNotifications final : public DesktopNotifications {
 public:
  struct Shown {
    QString summary;
    QString body;
  };
  QCoro::Task<std::optional<quint32>> show(QString summary, QString body) override {
    shown.push_back({summary, body});
    co_return static_cast<quint32>(shown.size());
  }
  std::vector<Shown> shown;
};

}  // namespace ombrix
