#include "runtime/platform/desktop_notifications.h"

#include <QCoro/QCoroSignal>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QVariantMap>

#include "runtime/platform/application_id.h"

namespace ombrix {

namespace {
Q_LOGGING_CATEGORY(lcNotifications, "ombrix.platform.notifications")
}

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus, int timeoutMs)
    : bus_(std::move(bus)), timeoutMs_(timeoutMs) {}

QDBusMessage FreedesktopNotifications::notifyMessage(const QString& summary, const QString& body) {
  QDBusMessage message =
      QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                     QString::fromLatin1(kInterface), QStringLiteral("Notify"));
  // Notify(app_name s, replaces_id u, app_icon s, summary s, body s,
  //        actions as, hints a{sv}, expire_timeout i)
  // The desktop entry ties the notification to the application (its icon,
  // its settings on the desktop); the icon is the entry's own.
  const QString applicationId = QString::fromLatin1(kApplicationId);
  const QVariantMap hints{{QStringLiteral("desktop-entry"), applicationId}};
  message << QString::fromLatin1(kAppName) << quint32(0) << applicationId << summary << body
          << QStringList() << hints << qint32(-1);
  return message;
}

QCoro::Task<std::optional<quint32>> FreedesktopNotifications::show(QString summary, QString body) {
  if (!bus_.isConnected()) {
    qCInfo(lcNotifications) << "[notifications] no session bus; notification skipped";
    co_return std::nullopt;
  }
  if (co_await bodyTakesMarkup()) body = body.toHtmlEscaped();
  QDBusPendingCallWatcher watcher(bus_.asyncCall(notifyMessage(summary, body), timeoutMs_));
  if (!watcher.isFinished()) co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
  QDBusPendingReply<quint32> reply = watcher;
  if (reply.isError()) {
    qCInfo(lcNotifications) << "[notifications] no notification service answered; skipped:"
                            << reply.error().name();
    co_return std::nullopt;
  }
  co_return reply.value();
}

QCoro::Task<bool> FreedesktopNotifications::bodyTakesMarkup() {
  if (bodyMarkup_) co_return *bodyMarkup_;
  const QDBusMessage message = QDBusMessage::createMethodCall(
      QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
      QStringLiteral("GetCapabilities"));
  QDBusPendingCallWatcher watcher(bus_.asyncCall(message, timeoutMs_));
  if (!watcher.isFinished()) co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
  QDBusPendingReply<QStringList> reply = watcher;
  // Unknown capabilities: leave the body as it is (the call that follows
  // reports a missing service).
  if (reply.isError()) co_return false;
  bodyMarkup_ = reply.value().contains(QStringLiteral("body-markup"));
  co_return *bodyMarkup_;
}

}  // namespace ombrix
