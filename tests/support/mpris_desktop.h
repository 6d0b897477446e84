#pragma once

#include <vector>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <gtest/gtest.h>

#include "app/mpris_service.h"

namespace ombrix::test {

// The desktop's end of the application's media controls on a (private)
// bus: it calls their methods, reads their properties and hears their
// PropertiesChanged and Seeked signals. Calls wait for the answer while
// events are handled, so that the application may answer from this thread.
class MprisDesktop : public QObject {
  Q_OBJECT

 public:
  explicit MprisDesktop(QDBusConnection connection) : bus_(std::move(connection)) {
    const QString name = MprisService::serviceName();
    const QString path = QString::fromLatin1(MprisService::kPath);
    EXPECT_TRUE(bus_.connect(name, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                             QStringLiteral("PropertiesChanged"), this,
                             SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
    EXPECT_TRUE(bus_.connect(name, path, QString::fromLatin1(MprisService::kPlayerInterface),
                             QStringLiteral("Seeked"), this, SLOT(seeked(qlonglong))));
  }

  // A map as it arrives inside a variant (still marshalled) or plain.
  static QVariantMap mapOf(const QVariant& value) {
    if (value.canConvert<QDBusArgument>()) return qdbus_cast<QVariantMap>(value);
    return value.toMap();
  }

  QDBusMessage call(const char* interface, const char* method, const QVariantList& args = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        MprisService::serviceName(), QString::fromLatin1(MprisService::kPath),
        QString::fromLatin1(interface), QString::fromLatin1(method));
    message.setArguments(args);
    QDBusMessage reply = bus_.call(message, QDBus::BlockWithGui);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    return reply;
  }
  // A method of the Player interface.
  QDBusMessage command(const char* method, const QVariantList& args = {}) {
    return call(MprisService::kPlayerInterface, method, args);
  }
  QVariant get(const char* property, const char* interface = MprisService::kPlayerInterface) {
    const QDBusMessage reply =
        call("org.freedesktop.DBus.Properties", "Get",
             {QString::fromLatin1(interface), QString::fromLatin1(property)});
    return reply.arguments().value(0).value<QDBusVariant>().variant();
  }
  QVariantMap metadata() { return mapOf(get("Metadata")); }

  // The last value announced for `property` of the Player interface
  // (invalid: none).
  QVariant last(const QString& property) const {
    for (auto it = changes.rbegin(); it != changes.rend(); ++it)
      if (it->contains(property)) return it->value(property);
    return {};
  }
  QVariant lastMetadata(const char* key) const {
    return mapOf(last(QStringLiteral("Metadata"))).value(QString::fromLatin1(key));
  }

  std::vector<QVariantMap> changes;
  std::vector<qlonglong> seeks;

 public slots:  // NOLINT(readability-redundant-access-specifiers)
  void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
    if (interface == QLatin1String(MprisService::kPlayerInterface)) changes.push_back(changed);
  }
  void seeked(qlonglong position) { seeks.push_back(position); }

 private:
  QDBusConnection bus_;
};

}  // namespace ombrix::test
