// The setting targets of a tall page in a real QML scene: the named row is
// scrolled to 0.3 of the viewport (or jumped to under reduced motion) and
// highlighted for 2 s on a fake clock, once per target id; rows without a
// size wait for their first one; the page opens the settings search on
// Control+F and Meta+F unless a text field has the focus.
#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QSignalSpy>

#include "app/kit/settings_target.h"
#include "base/async/clock.h"
#include "runtime/focus/flickable_scroll.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"

namespace ombrix {
namespace {

const char* kTargetPageScene = R"(
import QtQuick
import Ombrix.Kit
SettingsTargetPage {
    id: page
    focus: true
    property bool lateShown: false
    property bool epgShown: true
    property real epgHeight: 60
    Flickable {
        id: flick
        objectName: "flick"
        anchors.fill: parent
        contentHeight: column.height
        Column {
            id: column
            width: flick.width
            Item { objectName: "start"; width: 10; height: 10; activeFocusOnTab: true; focus: true }
            Rectangle { width: parent.width; height: 1500; color: "gray" }
            Loader {
                width: parent.width
                active: page.epgShown
                sourceComponent: SettingsTarget {
                    objectName: "epg"
                    targetId: "source-epg"
                    Rectangle { objectName: "epgRow"; height: page.epgHeight; width: 10 }
                }
            }
            SettingsTarget {
                objectName: "late"
                targetId: "late"
                width: parent.width
                Rectangle { height: page.lateShown ? 60 : 0; width: 10 }
            }
            SettingsTarget {
                objectName: "twinA"
                targetId: "twin"
                width: parent.width
                Rectangle { height: 40; width: 10 }
            }
            SettingsTarget {
                objectName: "twinB"
                targetId: "twin"
                width: parent.width
                Rectangle { height: 40; width: 10 }
            }
            TextInput { objectName: "field"; width: 100; height: 20 }
            Rectangle { width: parent.width; height: 1500; color: "gray" }
        }
    }
}
)";

class SettingsTargetScene : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = std::make_unique<test::QuickScene>(
        engine, QByteArray(kTargetPageScene),
        QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/SettingsTargetPage.qml")),
        1280, 500);
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    page = qobject_cast<SettingsTargetPage*>(scene->root());
    ASSERT_TRUE(page);
    page->setClock(&clock);
    scene->frame();
  }
  SettingsTarget* target(const char* name) {
    return qobject_cast<SettingsTarget*>(scene->find(QString::fromLatin1(name)));
  }
  double offset() { return flickable::offset(scene->find("flick"), Qt::Vertical); }
  // Where the row stands in the viewport, as a share of the room around it.
  double standing(const char* name) {
    QQuickItem* row = target(name);
    const double top = row->mapToItem(scene->find("flick"), QPointF(0, 0)).y();
    return top / (500 - row->height());
  }
  // A few frames, long enough for a scroll that was due to have ended.
  void frames(int n = 3) {
    for (int i = 0; i < n; ++i) scene->frame();
  }

  test::QmlEngine engine;
  std::unique_ptr<test::QuickScene> scene;
  SettingsTargetPage* page = nullptr;
  FakeClock clock;
};

TEST_F(SettingsTargetScene, TheNamedRowScrollsToThreeTenthsAndFlashesForTwoSecondsOnce) {
  page->setTargetId("source-epg");
  ASSERT_TRUE(test::processEventsUntil([&] { return target("epg")->highlighted(); }));
  EXPECT_TRUE(page->revealed());
  EXPECT_NEAR(standing("epg"), 0.3, 0.01);
  EXPECT_NEAR(offset(), 1510 - 0.3 * (500 - 60), 1);

  clock.advance(std::chrono::milliseconds(1999));
  EXPECT_TRUE(target("epg")->highlighted());
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(target("epg")->highlighted());
  EXPECT_EQ(clock.pendingTimers(), 0u);

  // A rebuild of the row (a new size, a new layout) neither scrolls nor
  // flashes again.
  QQuickItem* flick = scene->find("flick");
  flickable::jumpTo(flick, Qt::Vertical, 0);
  scene->root()->setProperty("epgHeight", 80);
  frames();
  EXPECT_EQ(offset(), 0);
  EXPECT_FALSE(target("epg")->highlighted());

  // A new id allows the next reveal.
  page->setTargetId("twin");
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return target("twinA")->highlighted() || target("twinB")->highlighted(); }));
  frames();
  // Two rows with one id: only the first laid out is revealed.
  EXPECT_TRUE(target("twinA")->highlighted());
  EXPECT_FALSE(target("twinB")->highlighted());
}

TEST_F(SettingsTargetScene, UnderReducedMotionThePageJumpsThenHighlights) {
  page->setReducedMotion(true);
  QSignalSpy revealed(page, &SettingsTargetPage::targetRevealed);
  page->setTargetId("source-epg");
  frames(2);
  ASSERT_EQ(revealed.count(), 1);
  EXPECT_EQ(revealed.first().first().toString(), "source-epg");
  EXPECT_NEAR(standing("epg"), 0.3, 0.01);
  EXPECT_TRUE(target("epg")->highlighted());
}

TEST_F(SettingsTargetScene, RowsWithoutASizeWaitAndUnknownIdsRevealNothing) {
  page->setReducedMotion(true);
  for (const char* id : {"nothing-here", "late"}) {
    page->setTargetId(QString::fromLatin1(id));
    frames();
    EXPECT_FALSE(page->revealed()) << id;
    EXPECT_EQ(offset(), 0) << id;
    EXPECT_FALSE(target("late")->highlighted()) << id;
  }
  // The row's first layout with a size reveals it, once.
  scene->root()->setProperty("lateShown", true);
  ASSERT_TRUE(test::processEventsUntil([&] { return target("late")->highlighted(); }));
  EXPECT_NEAR(standing("late"), 0.3, 0.01);
}

TEST_F(SettingsTargetScene, ANewHighlightRestartsTheTimerAndARemovedRowLeavesNone) {
  SettingsTarget* epg = target("epg");
  epg->highlight();
  clock.advance(std::chrono::milliseconds(1500));
  epg->highlight();
  EXPECT_EQ(clock.pendingTimers(), 1u);
  clock.advance(std::chrono::milliseconds(1500));
  EXPECT_TRUE(epg->highlighted());
  clock.advance(std::chrono::milliseconds(500));
  EXPECT_FALSE(epg->highlighted());

  target("epg")->highlight();
  scene->root()->setProperty("epgShown", false);
  frames();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(target("epg"), nullptr);
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(SettingsTargetScene, ControlOrMetaFOpensTheSearchOutsideTextFields) {
  QSignalSpy search(page, &SettingsTargetPage::searchRequested);
  struct Chord {
    Qt::KeyboardModifiers modifiers;
    int key;
    bool repeat;
    bool opens;
  };
  for (const Chord& c : {Chord{Qt::ControlModifier, Qt::Key_F, false, true},
                         Chord{Qt::MetaModifier, Qt::Key_F, false, true},
                         Chord{Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F, false, false},
                         Chord{Qt::ControlModifier | Qt::AltModifier, Qt::Key_F, false, false},
                         Chord{Qt::NoModifier, Qt::Key_F, false, false},
                         Chord{Qt::ControlModifier, Qt::Key_G, false, false},
                         Chord{Qt::ControlModifier, Qt::Key_F, true, false}}) {
    search.clear();
    scene->press(c.key, c.modifiers, c.repeat);
    scene->release(c.key, c.modifiers);
    EXPECT_EQ(search.count(), c.opens ? 1 : 0) << int(c.modifiers) << " " << c.key;
  }
  // Inside a text field the keys stay with the field.
  scene->find("field")->forceActiveFocus();
  ASSERT_EQ(scene->focusedName(), "field");
  ASSERT_TRUE(isInsideEditableText(scene->focused()));
  search.clear();
  scene->press(Qt::Key_F, Qt::ControlModifier);
  scene->press(Qt::Key_F, Qt::MetaModifier);
  EXPECT_EQ(search.count(), 0);
  EXPECT_FALSE(isSettingsSearchChord(Qt::Key_F, Qt::ControlModifier, true));
  EXPECT_TRUE(isSettingsSearchChord(Qt::Key_F, Qt::ControlModifier | Qt::KeypadModifier, false));
}

}  // namespace
}  // namespace ombrix
