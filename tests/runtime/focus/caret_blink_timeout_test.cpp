// The caret of a focused field rests 5 s after the last input and blinks
// again at the next key, click or focus move; the platform's flash time
// comes back when the window goes.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickItem>
#include <QStyleHints>

#include "base/async/clock.h"
#include "runtime/focus/caret_blink_timeout.h"
#include "support/quick_scene.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

TEST(CaretBlinkTimeout, TheCaretRestsWithoutInputAndBlinksAgainOnIt) {
  QStyleHints* hints = QGuiApplication::styleHints();
  const int platform = hints->cursorFlashTime();
  ASSERT_GT(platform, 0);
  FakeClock clock;
  {
    QQmlEngine engine;
    test::QuickScene scene(engine, QByteArray(R"(
import QtQuick
import Ombrix.Runtime
Item {
    CaretBlinkTimeout { objectName: "caret" }
    TextInput { objectName: "first"; width: 200; height: 30; focus: true }
    TextInput { objectName: "second"; y: 40; width: 200; height: 30 }
}
)"),
                           QUrl("qrc:/caret_blink_scene.qml"), 300, 100);
    ASSERT_TRUE(scene.root()) << scene.error().toStdString();
    auto* caret = qobject_cast<CaretBlinkTimeout*>(scene.find("caret"));
    ASSERT_TRUE(caret);
    caret->setClock(clock);
    QQuickItem* first = scene.find("first");
    ASSERT_TRUE(first->hasActiveFocus());

    clock.advance(4s);
    EXPECT_TRUE(caret->blinking());
    EXPECT_EQ(hints->cursorFlashTime(), platform);
    clock.advance(1s);
    EXPECT_FALSE(caret->blinking());
    EXPECT_EQ(hints->cursorFlashTime(), 0);
    // The caret stays shown while it rests.
    EXPECT_TRUE(first->property("cursorVisible").toBool());

    // A key: it blinks again, and rests 5 s after that key.
    scene.type("a");
    EXPECT_TRUE(caret->blinking());
    EXPECT_EQ(hints->cursorFlashTime(), platform);
    clock.advance(5s);
    EXPECT_FALSE(caret->blinking());

    // A focus move, as by a click or Tab.
    scene.find("second")->forceActiveFocus();
    EXPECT_TRUE(caret->blinking());
    clock.advance(5s);
    EXPECT_FALSE(caret->blinking());
  }
  EXPECT_EQ(hints->cursorFlashTime(), platform);
}

}  // namespace
}  // namespace ombrix
