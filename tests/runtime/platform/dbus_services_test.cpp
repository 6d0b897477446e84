#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include "runtime/platform/application_id.h"
#include "runtime/platform/desktop_notifications.h"
#include "runtime/platform/sleep_lock.h"
#include "support/fake_screen_saver.h"
#include "support/private_session_bus.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

// The class info gives the interface name callers use, and the public slots become its methods, so
// their names must match the notification protocol. Because Q_OBJECT stands in a .cpp file, the
// .moc include at the end is required.
class FakeNotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct Call {
    QString appName, icon, summary, body;
    QVariantMap hints;
    quint32 replacesId;
    int expireTimeout;
  };
  std::vector<Call> calls;
  // Read at each request, so a test can add a capability while the object is being served.
  QStringList capabilities{QStringLiteral("body")};

 public slots:
  QStringList GetCapabilities() { return capabilities; }
  quint32 Notify(const QString& appName, quint32 replacesId, const QString& icon,
                 const QString& summary, const QString& body, const QStringList&,
                 const QVariantMap& hints, int expireTimeout) {
    // The values follow the field order of Call, which is not the order of the parameters.
    calls.push_back({appName, icon, summary, body, hints, replacesId, expireTimeout});
    // Counted after the push, so the first notification gets 41. Such a number cannot be mistaken
    // for a zero or for a plain call count.
    return 40 + static_cast<quint32>(calls.size());
  }
};

class DesktopBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skips instead of failing where no bus daemon can be started.
    if (!bus_.isRunning()) GTEST_SKIP() << "dbus-daemon is not available";
    service_ = bus_.connect(QStringLiteral("fake-desktop"));
    client_ = bus_.connect(QStringLiteral("ombrix-client"));
    ASSERT_TRUE(service_.isConnected());
    ASSERT_TRUE(client_.isConnected());
  }

  void serve(QObject& object, const char* name, const char* path) {
    ASSERT_TRUE(test::PrivateSessionBus::serve(service_, object, name, path));
  }

  // Declared first, so the bus is destroyed after both connections.
  test::PrivateSessionBus bus_;
  // An unconnected placeholder until SetUp assigns the real connection.
  QDBusConnection service_{QString()};
  QDBusConnection client_{QString()};
};

TEST_F(DesktopBusTest, NotificationReachesTheDesktopAndReturnsItsId) {
  FakeNotificationServer server;
  serve(server, "org.freedesktop.Notifications", "/org/freedesktop/Notifications");
  FreedesktopNotifications notifications(client_);

  const auto id = test::await(
      notifications.show(QStringLiteral("Download finished"), QStringLiteral("The Wire S01E01")));
  ASSERT_EQ(id, std::optional<quint32>(41));
  ASSERT_EQ(server.calls.size(), 1u);
  const auto& call = server.calls[0];
  EXPECT_EQ(call.appName, QStringLiteral("Ombrix"));
  // Tied to the desktop entry the package installs.
  EXPECT_EQ(call.icon, QString::fromLatin1(kApplicationId));
  EXPECT_EQ(call.hints.value(QStringLiteral("desktop-entry")).toString(),
            QString::fromLatin1(kApplicationId));
  EXPECT_EQ(call.summary, QStringLiteral("Download finished"));
  EXPECT_EQ(call.body, QStringLiteral("The Wire S01E01"));
  // 0 asks for a new notification instead of replacing one, and -1 leaves the display time to the
  // desktop.
  EXPECT_EQ(call.replacesId, 0u);
  EXPECT_EQ(call.expireTimeout, -1);
}

TEST_F(DesktopBusTest, BodyIsEscapedOnlyWhereTheDesktopReadsMarkup) {
  const QString title = QStringLiteral("<b>Tom & Jerry</b>");
  FakeNotificationServer server;
  serve(server, "org.freedesktop.Notifications", "/org/freedesktop/Notifications");

  FreedesktopNotifications plain(client_);
  test::await(plain.show(QStringLiteral("New episode"), title));
  // Added only after the first message was sent. The second client is built afterwards, so it asks
  // a server that now reads markup.
  server.capabilities << QStringLiteral("body-markup");
  FreedesktopNotifications markup(client_);
  test::await(markup.show(QStringLiteral("New episode"), title));

  ASSERT_EQ(server.calls.size(), 2u);
  EXPECT_EQ(server.calls[0].body, title);
  // Unescaped, the angle brackets and the ampersand would be taken as markup by such a desktop.
  EXPECT_EQ(server.calls[1].body, QStringLiteral("&lt;b&gt;Tom &amp; Jerry&lt;/b&gt;"));
}

TEST_F(DesktopBusTest, WithoutNotificationServiceShowGivesNone) {
  FreedesktopNotifications notifications(client_);
  EXPECT_EQ(test::await(notifications.show(QStringLiteral("a"), QStringLiteral("b"))),
            std::nullopt);

  // No connection was opened under this name, so the object is disconnected from the start. The
  // result is again an empty value, not an exception.
  FreedesktopNotifications disconnected(QDBusConnection(QStringLiteral("no-such-connection")));
  EXPECT_EQ(test::await(disconnected.show(QStringLiteral("a"), QStringLiteral("b"))), std::nullopt);
}

TEST_F(DesktopBusTest, SleepLockInhibitsUntilReleased) {
  test::FakeScreenSaver saver;
  serve(saver, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver");
  ScreenSaverSleepInhibitor inhibitor(client_);
  {
    SleepLock lock = inhibitor.acquire(QStringLiteral("Downloading"));
    // acquire returns before the service has answered, so the grant has to be waited for.
    ASSERT_TRUE(test::processEventsUntil([&] { return lock.isGranted(); }));
    EXPECT_EQ(saver.held.size(), 1u);
    EXPECT_EQ(saver.lastApp, QStringLiteral("Ombrix"));
    EXPECT_EQ(saver.lastReason, QStringLiteral("Downloading"));

    // Moving hands over the one inhibition. The emptied lock must report inactive, so that its
    // destructor does not release a second time.
    SleepLock moved = std::move(lock);
    EXPECT_FALSE(lock.isActive());
    EXPECT_TRUE(moved.isGranted());
  }
  // Leaving the block destroyed the lock, but the release still has to travel over the bus.
  EXPECT_TRUE(test::processEventsUntil([&] { return saver.held.empty(); }));
}

TEST_F(DesktopBusTest, SleepLockReleasedBeforeTheAnswerIsUninhibitedOnArrival) {
  test::FakeScreenSaver saver;
  serve(saver, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver");
  ScreenSaverSleepInhibitor inhibitor(client_);
  // At this point the service has not yet returned the value needed to undo the request, so the
  // release must be remembered until the answer comes.
  inhibitor.acquire(QStringLiteral("Downloading")).release();
  // First make sure the request reached the service. Otherwise the list below would be empty
  // simply because nothing had happened yet.
  ASSERT_TRUE(test::processEventsUntil([&] { return !saver.lastApp.isEmpty(); }));
  EXPECT_TRUE(test::processEventsUntil([&] { return saver.held.empty(); }));
}

TEST_F(DesktopBusTest, SleepLockWithoutServiceHoldsNothing) {
  ScreenSaverSleepInhibitor inhibitor(client_);
  SleepLock lock = inhibitor.acquire(QStringLiteral("Downloading"));
  // Active means asked for and not released; granted means the service agreed. Without a service a
  // lock is the first but never becomes the second.
  EXPECT_TRUE(lock.isActive());
  // This wait is meant to run out, so it is kept to 300 ms.
  EXPECT_FALSE(
      test::processEventsUntil([&] { return lock.isGranted(); }, std::chrono::milliseconds(300)));
  lock.release();
  EXPECT_FALSE(lock.isActive());
}

TEST(FakeSleepInhibitor, CountsHeldLocks) {
  FakeSleepInhibitor inhibitor;
  {
    auto a = inhibitor.acquire(QStringLiteral("one"));
    auto b = inhibitor.acquire(QStringLiteral("two"));
    EXPECT_EQ(inhibitor.activeLocks(), 2);
    a.release();
    // A second release must do nothing: the count goes from 2 to 1, not to 0.
    a.release();
    EXPECT_EQ(inhibitor.activeLocks(), 1);
  }
  // At the end of the block b gives up its lock, while the already released a changes nothing.
  EXPECT_EQ(inhibitor.activeLocks(), 0);
}

}  // namespace
}  // namespace ombrix

#include "dbus_services_test.moc"
