// TV mode: when the start-up sync's cover goes away, the home screen's hero
// slider takes the focus, at once or once it registers, unless the user
// has moved the focus meanwhile; outside TV mode nothing moves.
#include <gtest/gtest.h>

#include <QQmlEngine>

#include "runtime/focus/tv_home_focus_tracker.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

const char* const kHandBackScene = R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Shell
Item {
    id: root
    property bool covered: true
    property bool sliderShown: false
    TvSliderFocusHandBack { objectName: "handBack"; covered: root.covered; scope: shell }
    FocusScope {
        id: shell
        anchors.fill: parent
        focus: true
        Rectangle { objectName: "rail"; width: 50; height: 50; focus: true; activeFocusOnTab: true }
        Loader {
            active: root.sliderShown
            y: 60
            sourceComponent: Rectangle {
                objectName: "slider"
                width: 200; height: 100
                activeFocusOnTab: true
                Component.onCompleted: TvHomeFocusTracker.registerSlider(this)
            }
        }
    }
}
)";

TEST(TvSliderFocusHandBack, TheSliderTakesTheFocusWhenTheCoverGoes) {
  struct Case {
    const char* name;
    bool tv;
    bool sliderBefore;  // registered before the cover goes (else after)
    bool userMoves;     // a key press between the cover going and the slider
    bool sliderFocused;
  };
  for (const Case c : {Case{"slider there", true, true, false, true},
                       Case{"slider later", true, false, false, true},
                       Case{"user moved first", true, false, true, false},
                       Case{"desktop", false, true, false, false}}) {
    SCOPED_TRACE(c.name);
    TvHomeFocusTracker::reset();
    test::TvModeOverride tv(c.tv);
    test::QmlEngine engine;
    test::QuickScene scene(
        engine, QByteArray(kHandBackScene),
        QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/shell/HandBackScene.qml")),
        400, 300);
    ASSERT_TRUE(scene.root()) << scene.error().toStdString();
    ASSERT_EQ(scene.focusedName(), "rail");
    if (c.sliderBefore) scene.root()->setProperty("sliderShown", true);
    scene.frame();
    scene.root()->setProperty("covered", false);
    scene.frame();
    scene.settle();
    if (c.userMoves) scene.tap(Qt::Key_Down);
    if (!c.sliderBefore) {
      scene.root()->setProperty("sliderShown", true);
      scene.frame();
      scene.settle();
    }
    EXPECT_EQ(scene.focusedName() == "slider", c.sliderFocused)
        << scene.focusedName().toStdString();
    EXPECT_FALSE(scene.find("handBack")->property("pending").toBool() && c.sliderFocused);
  }
  TvHomeFocusTracker::reset();
}

// A slider made anew (its titles reloaded) takes the focus back until the
// user's first key; after it, it no longer does.
TEST(TvSliderFocusHandBack, TheSliderHoldsTheFocusUntilTheFirstKey) {
  TvHomeFocusTracker::reset();
  test::TvModeOverride tv(true);
  test::QmlEngine engine;
  test::QuickScene scene(
      engine, QByteArray(kHandBackScene),
      QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/shell/HandBackScene.qml")),
      400, 300);
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  scene.root()->setProperty("sliderShown", true);
  scene.frame();
  scene.root()->setProperty("covered", false);
  scene.frame();
  scene.settle();
  ASSERT_EQ(scene.focusedName(), "slider");
  const auto remake = [&] {
    scene.root()->setProperty("sliderShown", false);
    scene.frame();
    scene.root()->setProperty("sliderShown", true);
    scene.frame();
    scene.settle();
  };
  remake();
  EXPECT_EQ(scene.focusedName(), "slider");
  scene.tap(Qt::Key_Up);
  remake();
  EXPECT_NE(scene.focusedName(), "slider");
  TvHomeFocusTracker::reset();
}

}  // namespace
}  // namespace ombrix
