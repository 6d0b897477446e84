/*
 * Settles over D-Bus whether this process runs or passes its command line to one already running.
 * `claim` publishes the object and then asks for the name: success makes it the primary, otherwise
 * it calls ActivateAction on the name's owner. In the owner, the adaptor's slots pass each request
 * to `receive`, which emits `activated`. Requests are not stored, so a listener must be connected
 * before they are handled.
 */
#include "runtime/platform/single_instance.h"

#include <utility>

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QLoggingCategory>

namespace ombrix {

namespace {
Q_LOGGING_CATEGORY(lcInstance, "ombrix.platform.instance")

// The keys of the platform data that carry the launcher's activation token.
constexpr const char* kActivationToken = "activation-token";
constexpr const char* kStartupId = "desktop-startup-id";

// The activation token wins; the startup id is used only when the token is missing or empty. With
// neither, the result is an empty string.
QString tokenOf(const QVariantMap& platformData) {
  const QString token = platformData.value(QString::fromLatin1(kActivationToken)).toString();
  return token.isEmpty() ? platformData.value(QString::fromLatin1(kStartupId)).toString() : token;
}

// A string list sent inside a variant arrives as a list or still marshalled.
QStringList stringListOf(const QVariant& value) {
  // The marshalled form is tested first, because it has to be demarshalled by `qdbus_cast`. A
  // nested D-Bus variant is unwrapped by recursion until a plain value remains.
  if (value.canConvert<QDBusArgument>()) return qdbus_cast<QStringList>(value);
  if (value.canConvert<QDBusVariant>()) return stringListOf(value.value<QDBusVariant>().variant());
  return value.toStringList();
}
}  // namespace

// The desktop's application interface on the owner's object path.
class SingleInstanceAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

 public:
  explicit SingleInstanceAdaptor(SingleInstance* owner)
      : QDBusAbstractAdaptor(owner), owner_(owner) {}

 public slots:  // NOLINT(readability-redundant-access-specifiers)
  void Activate(const QVariantMap& platformData) { owner_->receive({}, platformData); }
  // No file or link opens in this application: the window comes forward.
  void Open(const QStringList& /*uris*/, const QVariantMap& platformData) {
    owner_->receive({}, platformData);
  }
  void ActivateAction(const QString& name, const QVariantList& parameter,
                      const QVariantMap& platformData) {
    // Only the command-line action is served; another name is logged and does not raise
    // `activated`.
    if (name != QLatin1String(SingleInstance::kCommandLineAction)) {
      qCInfo(lcInstance) << "[app] unknown action asked of the running window:" << name;
      return;
    }
    // The action's parameter is a list whose first element holds the whole command line, so only
    // the front is read. An empty list becomes a plain activation.
    owner_->receive(parameter.isEmpty() ? QStringList() : stringListOf(parameter.front()),
                    platformData);
  }

 private:
  SingleInstance* owner_;
};

SingleInstance::SingleInstance(QDBusConnection bus, QString serviceName, int timeoutMs)
    : bus_(std::move(bus)), serviceName_(std::move(serviceName)), timeoutMs_(timeoutMs) {}

SingleInstance::~SingleInstance() {
  // Only the primary still has something registered: `claim` withdraws the object itself when it
  // does not get the name.
  if (!owner_) return;
  bus_.unregisterObject(objectPath());
  bus_.unregisterService(serviceName_);
}

QString SingleInstance::objectPath() const {
  // `replace` edits in place, so it works on a copy and leaves the service name intact.
  return QLatin1Char('/') + QString(serviceName_).replace(QLatin1Char('.'), QLatin1Char('/'));
}

SingleInstance::Role SingleInstance::claim(const QStringList& arguments,
                                           const QString& activationToken) {
  if (!bus_.isConnected()) {
    qCInfo(lcInstance) << "[app] no session bus; a second launch is not told apart";
    return Role::alone;
  }
  // The object first, so that a launch right after the name was taken finds it.
  new SingleInstanceAdaptor(this);
  // Exports the adaptor's slots only, not the members of SingleInstance itself.
  bus_.registerObject(objectPath(), this, QDBusConnection::ExportAdaptors);
  // Without queueing, a taken name is refused at once instead of being granted later, when the
  // owner quits. Refusing replacement keeps a later launch from taking the name away.
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> owned =
      bus_.interface()->registerService(serviceName_, QDBusConnectionInterface::DontQueueService,
                                        QDBusConnectionInterface::DontAllowReplacement);
  if (owned.isValid() && owned.value() == QDBusConnectionInterface::ServiceRegistered) {
    owner_ = true;
    return Role::primary;
  }
  // This process does not own the name, so it stops serving the object before calling the owner.
  // An invalid registration reply takes this path too.
  bus_.unregisterObject(objectPath());

  QVariantMap platformData;
  if (!activationToken.isEmpty())
    platformData.insert(QString::fromLatin1(kActivationToken), activationToken);
  QDBusMessage call =
      QDBusMessage::createMethodCall(serviceName_, objectPath(), QString::fromLatin1(kInterface),
                                     QStringLiteral("ActivateAction"));
  // The arguments travel as one variant inside the parameter list, the shape that `ActivateAction`
  // unpacks on the other side.
  call << QString::fromLatin1(kCommandLineAction) << QVariantList{QVariant(arguments)}
       << platformData;
  // Waits in a local event loop, so events can arrive during the call. A timeout comes back as an
  // error message and ends as `unanswered`.
  const QDBusMessage reply = bus_.call(call, QDBus::BlockWithGui, timeoutMs_);
  if (reply.type() == QDBusMessage::ReplyMessage) return Role::handedOver;
  qCWarning(lcInstance) << "[app] the running instance did not answer:" << reply.errorName();
  return Role::unanswered;
}

void SingleInstance::receive(const QStringList& arguments, const QVariantMap& platformData) {
  emit activated(arguments, tokenOf(platformData));
}

}  // namespace ombrix

#include "single_instance.moc"
