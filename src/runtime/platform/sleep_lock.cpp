/*
 * Turns the desktop's asynchronous idle inhibition into a lock that ends with its owner. `acquire`
 * returns at once, and the cookie arrives later through a reply handler that shares state with the
 * lock. Whichever comes second, the cookie or the release, sends UnInhibit.
 */
#include "runtime/platform/sleep_lock.h"

#include <optional>
#include <utility>

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

namespace ombrix {

namespace {
Q_LOGGING_CATEGORY(lcSleep, "ombrix.platform.sleep")
}

SleepLock::SleepLock(std::function<void()> release, std::function<bool()> granted)
    : release_(std::move(release)), granted_(std::move(granted)) {}

SleepLock::~SleepLock() { release(); }

// A moved-from std::function has an unspecified value, so the source is explicitly emptied;
// otherwise both locks could run the same release.
SleepLock::SleepLock(SleepLock&& other) noexcept
    : release_(std::exchange(other.release_, nullptr)),
      granted_(std::exchange(other.granted_, nullptr)) {}

SleepLock& SleepLock::operator=(SleepLock&& other) noexcept {
  // Without this test, assigning a lock to itself would release it.
  if (this != &other) {
    release();
    release_ = std::exchange(other.release_, nullptr);
    granted_ = std::exchange(other.granted_, nullptr);
  }
  return *this;
}

void SleepLock::release() {
  // The member is emptied before the call, so a release that comes back into this method finds
  // nothing to run.
  if (auto release = std::exchange(release_, nullptr)) release();
  granted_ = nullptr;
}

ScreenSaverSleepInhibitor::ScreenSaverSleepInhibitor(QDBusConnection bus, int timeoutMs)
    : bus_(std::move(bus)), timeoutMs_(timeoutMs) {}

SleepLock ScreenSaverSleepInhibitor::acquire(const QString& reason) {
  if (!bus_.isConnected()) {
    qCInfo(lcSleep) << "[sleep] no session bus; sleep lock skipped";
    // This lock reports itself active until released, but never granted.
    return SleepLock([] {}, [] { return false; });
  }
  // Shared by the reply handler and the lock, so it outlives whichever ends first. It has no
  // mutex: the lock must be released on the thread that handles the reply.
  struct State {
    std::optional<quint32> cookie;
    bool released = false;
  };
  auto state = std::make_shared<State>();
  auto bus = bus_;
  // Holds its own copy of the connection, so it still works after the inhibitor is destroyed. The
  // message is sent without waiting for an answer.
  auto uninhibit = [bus](quint32 cookie) mutable {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
        QStringLiteral("UnInhibit"));
    message << cookie;
    bus.send(message);
  };

  QDBusMessage inhibit =
      QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                     QString::fromLatin1(kInterface), QStringLiteral("Inhibit"));
  inhibit << QString::fromLatin1(kAppName) << reason;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(inhibit, timeoutMs_));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [state, uninhibit](QDBusPendingCallWatcher* w) mutable {
                     w->deleteLater();
                     QDBusPendingReply<quint32> reply = *w;
                     if (reply.isError()) {
                       qCInfo(lcSleep) << "[sleep] no screen-saver service; sleep lock skipped:"
                                       << reply.error().name();
                       return;
                     }
                     // The lock was released before the cookie came, so the inhibition is undone
                     // here instead of being stored.
                     if (state->released) {
                       uninhibit(reply.value());
                     } else {
                       state->cookie = reply.value();
                     }
                   });

  return SleepLock(
      [state, uninhibit]() mutable {
        state->released = true;
        // With no cookie yet, only the mark is left for the reply handler. Taking the cookie out
        // also makes the lock read as not granted.
        if (state->cookie) uninhibit(*std::exchange(state->cookie, std::nullopt));
      },
      [state] { return state->cookie.has_value(); });
}

SleepLock FakeSleepInhibitor::acquire(const QString& reason) {
  lastReason = reason;
  ++*active_;
  // The lock shares ownership of the counter, so it can be released even after the inhibitor is
  // gone.
  return SleepLock([active = active_] { --*active; }, [] { return true; });
}

}  // namespace ombrix
