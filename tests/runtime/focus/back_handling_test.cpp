// Escape and the remote's back key: dialogs first, then the page's own
// step, then a router pop; consumed on the first page; one step per key
// press, repeats included.
#include <gtest/gtest.h>

#include "runtime/focus/back_handling.h"
#include "runtime/router/router.h"
#include "runtime/router/router_model.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"

namespace ombrix {
namespace {

// Sends key events to a live QML scene and reads the outcome from the router's stack depth and
// from counters on the scene root. The tests and the scene share one Router: the scene's
// TVBackHandler reaches it through the RouterModel, the tests look at it directly. SetUp() leaves
// each test three routes deep with a text field focused, so a pop shows as depth 2 and a key taken
// by a dialog or page step as an unchanged 3.
RouterConfig pages() {
  RouterConfig c;
  c.routes = {{.path = "/home", .name = "home", .page = "Home.qml"},
              {.path = "/settings", .name = "settings", .page = "Settings.qml"},
              {.path = "/detail", .name = "detail", .page = "Detail.qml"}};
  c.initialLocation = "/home";
  c.errorPage = "Error.qml";
  return c;
}

// The counters tell which step took a key. The front page's guard adds 1 and the page behind it
// adds 100, so a guardCalls of exactly 2 also proves that the rear guard stayed silent.
const char* kScene = R"(
import QtQuick
import QtQuick.Templates as T
import Ombrix.Runtime
Item {
    id: root
    property RouterModel router
    property int dialogCloses: 0
    property int guardCalls: 0
    property bool dialogOpen: false
    property bool guardOn: false
    property alias popup: popup
    TVBackHandler { router: root.router; currentPage: page }
    Item {
        id: page
        width: 400; height: 300
        BackStep { level: BackStep.Page; active: root.guardOn; onTriggered: root.guardCalls++ }
        TextInput { objectName: "field"; focus: true; width: 200; height: 30; text: "typed" }
    }
    // A page below the one in front: its guard never runs.
    Item {
        BackStep { level: BackStep.Page; onTriggered: root.guardCalls += 100 }
    }
    // An overlay drawn in the scene.
    Item {
        BackStep { active: root.dialogOpen; onTriggered: { root.dialogCloses++; root.dialogOpen = false } }
    }
    T.Popup {
        id: popup
        objectName: "popup"
        width: 200; height: 100
        modal: true
        focus: true
        closePolicy: T.Popup.CloseOnEscape
        BackStep { active: popup.opened; onTriggered: popup.close() }
        contentItem: TextInput { objectName: "popupField"; focus: true }
    }
}
)";

class BackHandling : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two pushes on top of the initial /home give the depth of 3 that the tests count down from.
    router.push("/settings");
    router.push("/detail");
    scene = std::make_unique<test::QuickScene>(
        engine, QByteArray(kScene),
        QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/runtime/focus/Back.qml")), 500,
        400);
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    // Set after loading: the handler's router binding follows the root property, so it picks up
    // the model here, before the first key is sent.
    scene->root()->setProperty("router", QVariant::fromValue(&model));
    scene->find("field")->forceActiveFocus();
    scene->settle();
  }
  QObject* root() { return scene->root(); }
  int depth() const { return static_cast<int>(router.stack().size()); }

  // The order matters: model refers to router, and the scene is built with engine. Members are
  // destroyed in reverse, so each goes before the one it depends on.
  Router router{pages()};
  RouterModel model{router};
  test::QmlEngine engine;
  std::unique_ptr<test::QuickScene> scene;
};

TEST_F(BackHandling, EscapePopsOneRoutePerKeyRepeatAndIsConsumedOnTheFirstPage) {
  ASSERT_EQ(depth(), 3);
  scene->press(Qt::Key_Escape);
  EXPECT_EQ(depth(), 2);
  // The last argument marks the press as an auto-repeat. One held key is thus a press, two repeats
  // and a single release, taking the depth from 3 to 2 to 1 and then no lower.
  scene->press(Qt::Key_Escape, Qt::NoModifier, true);
  EXPECT_EQ(depth(), 1);
  scene->press(Qt::Key_Escape, Qt::NoModifier, true);
  scene->release(Qt::Key_Escape);
  EXPECT_EQ(depth(), 1);
  EXPECT_EQ(router.state().path, "/home");
  // With modifiers it is not the back key.
  router.push("/settings");
  scene->tap(Qt::Key_Escape, Qt::ShiftModifier);
  EXPECT_EQ(depth(), 2);
  scene->tap(Qt::Key_Back);
  EXPECT_EQ(depth(), 1);
  // The field had focus for all of these keys, so its unchanged text shows that none of them
  // edited it.
  EXPECT_EQ(scene->find("field")->property("text").toString(), "typed");
}

TEST_F(BackHandling, AnOpenDialogClosesBeforeAnyPagePops) {
  root()->setProperty("dialogOpen", true);
  scene->tap(Qt::Key_Escape);
  EXPECT_EQ(root()->property("dialogCloses").toInt(), 1);
  EXPECT_FALSE(root()->property("dialogOpen").toBool());
  EXPECT_EQ(depth(), 3);
  // The first Escape cleared dialogOpen, which made the overlay's step inactive, so this one gets
  // through to the router.
  scene->tap(Qt::Key_Escape);
  EXPECT_EQ(depth(), 2);
}

TEST_F(BackHandling, APopupDialogClosesOnEscapeAndOnTheBackKey) {
  QObject* popup = root()->property("popup").value<QObject*>();
  ASSERT_TRUE(popup);
  for (const int key : {Qt::Key_Escape, Qt::Key_Back}) {
    QMetaObject::invokeMethod(popup, "open");
    // The popup's back step is active only while opened is true, so the key must wait for that.
    ASSERT_TRUE(test::processEventsUntil([&] { return popup->property("opened").toBool(); },
                                         std::chrono::seconds(2)));
    scene->tap(key);
    // Waits for visible to turn false, so that the second key starts from a fully closed popup.
    EXPECT_TRUE(test::processEventsUntil([&] { return !popup->property("visible").toBool(); },
                                         std::chrono::seconds(2)))
        << key;
    EXPECT_EQ(depth(), 3) << key;
  }
}

TEST_F(BackHandling, ThePageInFrontCanRefuseThePopAndIsTold) {
  root()->setProperty("guardOn", true);
  scene->tap(Qt::Key_Escape);
  EXPECT_EQ(root()->property("guardCalls").toInt(), 1);
  EXPECT_EQ(depth(), 3);
  // On the first page the page's own exit step runs instead of nothing.
  router.go("/home");
  scene->tap(Qt::Key_Escape);
  EXPECT_EQ(root()->property("guardCalls").toInt(), 2);
  root()->setProperty("guardOn", false);
  scene->tap(Qt::Key_Escape);
  // Still 2: an inactive guard is passed over, and the page behind does not step in for it.
  EXPECT_EQ(root()->property("guardCalls").toInt(), 2);
}

}  // namespace
}  // namespace ombrix
