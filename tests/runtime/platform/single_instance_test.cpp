// One instance per session over a private bus: the first launch owns the
// application id's name, a later one hands it its command line and the
// launcher's token; an owner that does not answer keeps the later launch
// out as well, and without a bus a launch runs alone.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>

#include "runtime/platform/single_instance.h"
#include "support/private_session_bus.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

const QString kId = QStringLiteral("com.ombrix.ombrix.test");

TEST(SingleInstance, ALaterLaunchHandsItsCommandLineToTheFirst) {
  test::PrivateSessionBus bus;
  if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon is not available";
  SingleInstance first(bus.connect(QStringLiteral("first")), kId);
  ASSERT_EQ(first.claim({QStringLiteral("ombrix")}, {}), SingleInstance::Role::primary);
  EXPECT_EQ(first.objectPath(), QStringLiteral("/com/ombrix/ombrix/test"));
  QSignalSpy raised(&first, &SingleInstance::activated);

  SingleInstance second(bus.connect(QStringLiteral("second")), kId);
  const QStringList arguments{QStringLiteral("/usr/bin/ombrix"), QStringLiteral("--tv")};
  EXPECT_EQ(second.claim(arguments, QStringLiteral("token-7")), SingleInstance::Role::handedOver);
  ASSERT_TRUE(test::processEventsUntil([&] { return raised.count() == 1; }));
  EXPECT_EQ(raised.at(0).at(0).toStringList(), arguments);
  EXPECT_EQ(raised.at(0).at(1).toString(), QStringLiteral("token-7"));

  // The desktop's own activation (a launcher of D-Bus activatable entries).
  QDBusConnection desktop = bus.connect(QStringLiteral("desktop"));
  QDBusMessage activate = QDBusMessage::createMethodCall(
      kId, first.objectPath(), QStringLiteral("org.freedesktop.Application"),
      QStringLiteral("Activate"));
  activate << QVariantMap{{QStringLiteral("desktop-startup-id"), QStringLiteral("x11-id")}};
  EXPECT_EQ(desktop.call(activate, QDBus::BlockWithGui).type(), QDBusMessage::ReplyMessage);
  ASSERT_TRUE(test::processEventsUntil([&] { return raised.count() == 2; }));
  EXPECT_TRUE(raised.at(1).at(0).toStringList().isEmpty());
  EXPECT_EQ(raised.at(1).at(1).toString(), QStringLiteral("x11-id"));
}

TEST(SingleInstance, TheNameIsFreeAgainOnceTheFirstHasGone) {
  test::PrivateSessionBus bus;
  if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon is not available";
  {
    SingleInstance first(bus.connect(QStringLiteral("first")), kId);
    ASSERT_EQ(first.claim({}, {}), SingleInstance::Role::primary);
  }
  SingleInstance next(bus.connect(QStringLiteral("next")), kId);
  EXPECT_EQ(next.claim({}, {}), SingleInstance::Role::primary);
}

TEST(SingleInstance, AnOwnerThatDoesNotAnswerKeepsTheLaterLaunchOut) {
  test::PrivateSessionBus bus;
  if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon is not available";
  // Something owns the name but serves no application there.
  QDBusConnection squatter = bus.connect(QStringLiteral("squatter"));
  ASSERT_TRUE(squatter.registerService(kId));
  SingleInstance later(bus.connect(QStringLiteral("later")), kId, 2000);
  EXPECT_EQ(later.claim({QStringLiteral("ombrix")}, {}), SingleInstance::Role::unanswered);

  SingleInstance offline(QDBusConnection(QStringLiteral("no-such-connection")), kId);
  EXPECT_EQ(offline.claim({}, {}), SingleInstance::Role::alone);
}

}  // namespace
}  // namespace ombrix
