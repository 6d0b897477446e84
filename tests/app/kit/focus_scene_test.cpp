// The focus toolkit in a real QML scene, driven with keys and the mouse:
// arrow-key moves through a grid, a list and a row (never into a hidden
// tab), a scope that wraps, activation and long press of the focusable
// wrapper, the motion tab stack and the horizontal row.
#include <gtest/gtest.h>

#include <set>

#include "runtime/focus/ticker_mode.h"
#include "runtime/focus/tv_focusable.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

class FocusScene : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = std::make_unique<test::QuickScene>(
        engine,
        QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/kit/FocusScene.qml")),
        1000, 700);
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
  }
  QQuickItem* item(const char* name) {
    QQuickItem* found = scene->find(QString::fromUtf8(name));
    EXPECT_TRUE(found) << name;
    return found;
  }
  bool focus(const char* name) {
    QQuickItem* found = scene->find(QString::fromUtf8(name));
    if (!found) return false;
    found->forceActiveFocus(Qt::TabFocusReason);
    scene->settle();
    return true;
  }
  QStringList list(const char* property) {
    return scene->root()->property(property).toStringList();
  }
  QObject* tabs() { return scene->root()->property("tabs").value<QObject*>(); }

  test::QmlEngine engine;
  std::unique_ptr<test::QuickScene> scene;
};

TEST_F(FocusScene, ArrowKeysReachEveryCardAndRowButNoHiddenTab) {
  // Every item reachable from the first card by arrow presses.
  const int arrows[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right};
  std::set<QString> reached{"card0"};
  std::vector<QString> queue{"card0"};
  while (!queue.empty()) {
    const QString from = queue.back();
    queue.pop_back();
    for (int key : arrows) {
      // A row card scrolled far away may have been released by its view.
      if (!focus(from.toUtf8().constData())) break;
      scene->tap(key);
      const QString to = scene->focusedName();
      if (reached.insert(to).second) queue.push_back(to);
    }
  }
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(reached.count(QString("card%1").arg(i))) << i;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(reached.count(QString("row%1").arg(i))) << i;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(reached.count(QString("hidden%1").arg(i))) << i;
  EXPECT_TRUE(reached.count("rowCard0"));
  EXPECT_TRUE(reached.count("rowCard5"));  // scrolled into view on the way
  EXPECT_TRUE(reached.count("wrap0"));
}

TEST_F(FocusScene, GridAndListMoves) {
  struct Case {
    const char* from;
    int key;
    const char* to;
  };
  const Case cases[] = {
      {"card0", Qt::Key_Left, "card0"},  // nothing that way: focus stays
      {"card0", Qt::Key_Right, "card1"},
      {"card1", Qt::Key_Down, "card5"},
      {"card5", Qt::Key_Up, "card1"},
      {"card8", Qt::Key_Right, "card9"},
      // Items in the column's band win: below the fourth column the last
      // row has no card, so Down goes on to the list.
      {"card7", Qt::Key_Down, "row0"},
      {"card5", Qt::Key_Down, "card9"},
      // From a full-width row, the card nearest its centre.
      {"row0", Qt::Key_Up, "card9"},
      {"row0", Qt::Key_Down, "row1"},
      {"row2", Qt::Key_Down, "rowCard2"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(focus(c.from));
    scene->tap(c.key);
    EXPECT_EQ(scene->focusedName().toStdString(), c.to) << c.from << " " << c.key;
  }
}

TEST_F(FocusScene, AWrappingScopeKeepsArrowsAndTabInside) {
  struct Case {
    const char* from;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* to;
  };
  const Case cases[] = {
      {"wrap2", Qt::Key_Down, Qt::NoModifier, "wrap0"},
      {"wrap0", Qt::Key_Up, Qt::NoModifier, "wrap2"},
      {"wrap0", Qt::Key_Left, Qt::NoModifier, "wrap0"},
      {"wrap0", Qt::Key_Tab, Qt::NoModifier, "wrap1"},
      {"wrap2", Qt::Key_Tab, Qt::NoModifier, "wrap0"},
      {"wrap0", Qt::Key_Backtab, Qt::ShiftModifier, "wrap2"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(focus(c.from));
    scene->tap(c.key, c.modifiers);
    EXPECT_EQ(scene->focusedName().toStdString(), c.to) << c.from << " " << c.key;
  }
}

TEST_F(FocusScene, FocusableActivatesOnKeyDownAndGivesTheLongPress) {
  focus("card2");
  auto* card = qobject_cast<TvFocusable*>(item("card2"));
  ASSERT_TRUE(card);
  EXPECT_TRUE(card->focused());
  EXPECT_DOUBLE_EQ(card->focusScale(), 1.05);
  EXPECT_DOUBLE_EQ(qobject_cast<TvFocusable*>(item("card3"))->focusScale(), 1.0);

  // Held Enter: one activation for the press and none for its repeats.
  scene->press(Qt::Key_Return);
  scene->press(Qt::Key_Return, Qt::NoModifier, true);
  scene->press(Qt::Key_Return, Qt::NoModifier, true);
  scene->release(Qt::Key_Return);
  scene->tap(Qt::Key_Enter, Qt::KeypadModifier);
  scene->tap(Qt::Key_Select);
  EXPECT_EQ(list("selected"), QStringList({"card2", "card2", "card2"}));
  // Space activates an item that has a long-press action.
  scene->tap(Qt::Key_Space);
  EXPECT_EQ(list("selected").size(), 4);

  scene->tap(Qt::Key_Menu);
  scene->tap(Qt::Key_F10, Qt::ShiftModifier);
  scene->tap(Qt::Key_F10);
  EXPECT_EQ(list("longPressed"), QStringList({"card2", "card2"}));

  // Space on an item without a long press does nothing.
  focus("row1");
  scene->tap(Qt::Key_Space);
  EXPECT_EQ(list("selected").size(), 4);

  // The mouse: a click selects, a right click gives the long press.
  scene->click(item("card5"));
  scene->click(item("card6"), Qt::RightButton);
  EXPECT_EQ(list("selected").last(), "card5");
  EXPECT_EQ(list("longPressed").last(), "card6");
}

TEST_F(FocusScene, AKeyHandlerThatAcceptsSuppressesActivation) {
  test::QuickScene own(
      engine, R"(
      import QtQuick
      import Ombrix.Runtime
      import Ombrix.Kit
      TvFocusable {
          objectName: "card"
          property int selects: 0
          property int longPresses: 0
          width: 100; height: 60
          onSelect: selects++
          onLongPress: longPresses++
          Keys.onPressed: (event) => { if (event.key === Qt.Key_Return || event.key === Qt.Key_Menu) event.accepted = true }
      })",
      QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/kit/Own.qml")), 200, 200);
  ASSERT_TRUE(own.root()) << own.error().toStdString();
  own.root()->forceActiveFocus();
  own.tap(Qt::Key_Return);
  own.tap(Qt::Key_Menu);
  EXPECT_EQ(own.root()->property("selects").toInt(), 0);
  EXPECT_EQ(own.root()->property("longPresses").toInt(), 0);
  own.tap(Qt::Key_Select);
  EXPECT_EQ(own.root()->property("selects").toInt(), 1);
}

TEST_F(FocusScene, BrowseBackButtonPassesUpToItsOwner) {
  test::QuickScene own(
      engine, R"(
      import QtQuick
      import Ombrix.Runtime
      import Ombrix.Kit
      Item {
          property int ups: 0
          property int presses: 0
          DirectionalFocusTraversal {}
          TvFocusable { objectName: "above"; width: 200; height: 40 }
          TvBrowseBackButton {
              objectName: "back"; y: 100; width: 200; label: "Back"
              onUp: parent.ups++
              onPressed: parent.presses++
          }
      })",
      QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/kit/Back.qml")), 300, 300);
  ASSERT_TRUE(own.root()) << own.error().toStdString();
  own.find("back")->forceActiveFocus();
  own.tap(Qt::Key_Up);
  own.press(Qt::Key_Up, Qt::NoModifier, true);
  EXPECT_EQ(own.focusedName(), "back");
  EXPECT_EQ(own.root()->property("ups").toInt(), 2);
  own.tap(Qt::Key_Return);
  EXPECT_EQ(own.root()->property("presses").toInt(), 1);
}

TEST_F(FocusScene, HiddenTabsKeepStateWithTheirAnimationsPaused) {
  QObject* spin = scene->root()->property("hiddenSpin").value<QObject*>();
  ASSERT_TRUE(spin);
  auto* layer0 = qobject_cast<TickerMode*>(item("tab0")->parentItem());
  auto* layer1 = qobject_cast<TickerMode*>(item("tab1")->parentItem());
  ASSERT_TRUE(layer0 && layer1);
  EXPECT_TRUE(spin->property("paused").toBool());
  EXPECT_FALSE(layer1->isVisible());

  // From tab 0 to tab 1: tab 0 vanishes at once, tab 1 slides in from the
  // right (3.5 %) and fades in.
  tabs()->setProperty("index", 1);
  EXPECT_FALSE(layer0->isVisible());
  EXPECT_DOUBLE_EQ(layer0->opacity(), 0);
  EXPECT_TRUE(layer1->isVisible());
  EXPECT_LT(layer1->opacity(), 1.0);
  EXPECT_NEAR(layer1->property("offset").toDouble(), 0.035, 0.005);
  EXPECT_FALSE(spin->property("paused").toBool());
  EXPECT_TRUE(
      test::processEventsUntil([&] { return layer1->opacity() == 1.0; }, std::chrono::seconds(2)));
  EXPECT_DOUBLE_EQ(layer1->property("offset").toDouble(), 0);

  // Back, under reduced motion: instant.
  tabs()->setProperty("reducedMotion", true);
  tabs()->setProperty("index", 0);
  EXPECT_DOUBLE_EQ(layer0->opacity(), 1.0);
  EXPECT_DOUBLE_EQ(layer0->property("offset").toDouble(), 0);
  EXPECT_TRUE(spin->property("paused").toBool());
  EXPECT_EQ(layer1->pausedCount(), 1);
}

TEST_F(FocusScene, HorizontalRowScrollsWithShiftWheelAndMouseDrag) {
  QQuickItem* row = item("row");
  auto contentX = [&] { return row->property("contentX").toDouble(); };
  scene->wheel(row, QPoint(0, -120), Qt::NoModifier);
  EXPECT_DOUBLE_EQ(contentX(), 0);
  scene->wheel(row, QPoint(0, -120), Qt::ShiftModifier);
  EXPECT_DOUBLE_EQ(contentX(), 60);
  scene->wheel(row, QPoint(0, 120), Qt::ShiftModifier);
  EXPECT_DOUBLE_EQ(contentX(), 0);
  // It stops at its ends.
  scene->wheel(row, QPoint(0, 120), Qt::ShiftModifier);
  EXPECT_DOUBLE_EQ(contentX(), 0);
  for (int i = 0; i < 60; ++i) scene->wheel(row, QPoint(0, -120), Qt::ShiftModifier);
  EXPECT_DOUBLE_EQ(contentX(), 2190 - 300);

  row->setProperty("contentX", 0);
  const QPointF start = row->mapToScene(QPointF(250, 30));
  scene->drag(start, start - QPointF(200, 0));
  EXPECT_GT(contentX(), 100);
}

// A vertical page of rows, as Home and the catalogue are: a plain wheel turn
// over a row scrolls the page; Shift or a sideways wheel scrolls the row.
TEST(HorizontalRowInAPage, PlainWheelScrollsThePageShiftOrSidewaysTheRow) {
  test::QmlEngine engine;
  const QByteArray qml = R"(
    import QtQuick
    import Ombrix.Kit
    Flickable {
        objectName: "page"
        width: 400
        height: 300
        contentHeight: 1200
        boundsBehavior: Flickable.StopAtBounds
        HorizontalScrollView {
            objectName: "row"
            y: 100
            width: 400
            height: 80
            model: 20
            delegate: Rectangle { width: 120; height: 80 }
        }
    })";
  test::QuickScene scene(
      engine, qml,
      QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/kit/RowInAPage.qml")), 400,
      300);
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  scene.frame();
  QQuickItem* page = scene.find("page");
  QQuickItem* row = scene.find("row");
  ASSERT_TRUE(page && row);
  auto pageY = [&] { return page->property("contentY").toDouble(); };
  auto rowX = [&] { return row->property("contentX").toDouble(); };

  // A mouse wheel and a trackpad, turned down, then sideways.
  const QPoint noPixels, swipeDown(0, -40), swipeSideways(-40, 0);
  for (const QPoint pixels : {noPixels, swipeDown}) {
    page->setProperty("contentY", 0);
    row->setProperty("contentX", 0);
    scene.wheel(row, QPoint(0, -120), Qt::NoModifier, pixels);
    EXPECT_TRUE(test::processEventsUntil([&] { return pageY() > 0; })) << pixels.y();
    EXPECT_DOUBLE_EQ(rowX(), 0) << pixels.y();

    page->setProperty("contentY", 0);
    scene.wheel(row, QPoint(0, -120), Qt::ShiftModifier, pixels);
    EXPECT_DOUBLE_EQ(rowX(), pixels.isNull() ? 60 : 40) << pixels.y();
    EXPECT_DOUBLE_EQ(pageY(), 0) << pixels.y();
  }
  for (const QPoint pixels : {noPixels, swipeSideways}) {
    row->setProperty("contentX", 0);
    scene.wheel(row, QPoint(-120, 0), Qt::NoModifier, pixels);
    EXPECT_DOUBLE_EQ(rowX(), pixels.isNull() ? 60 : 40) << pixels.x();
    EXPECT_DOUBLE_EQ(pageY(), 0) << pixels.x();
  }
}

TEST_F(FocusScene, ArrowsScrollTheRowToTheFocusedCard) {
  focus("rowCard0");
  for (int i = 0; i < 3; ++i) scene->tap(Qt::Key_Right);
  EXPECT_EQ(scene->focusedName(), "rowCard3");
  QQuickItem* row = item("row");
  const QRectF inRow = item("rowCard3")->mapRectToItem(row, QRectF(0, 0, 100, 60));
  EXPECT_GE(inRow.left(), 0);
  EXPECT_LE(inRow.right(), row->width());
}

}  // namespace
}  // namespace ombrix
