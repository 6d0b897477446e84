// The TV row wrapper: the vertical move's choice of card as a table over
// rectangles, and in a real list whose next row is not built yet, the
// remote's up and down keys, the scroll that brings the next row in, the
// first row's way up, and no keys taken off TV.
#include <gtest/gtest.h>

#include <QQuickItem>

#include "runtime/focus/tv_centered_row.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

// Checks the choice of card on plain rectangles first, then the same kind of move with real keys
// in a loaded scene. The rectangle functions return an index into the candidate list, or nothing
// when no candidate lies beyond the row. Scene tests call open() before focus(), since focus()
// looks its card up in the scene that open() builds. Moves into another row are awaited with
// waitForFocus(), because the row may have to scroll in first.
TEST(TvRowVerticalTarget, PicksTheNearerRowThenTheClosestCardWithinItsBand) {
  const QRectF row(0, 100, 1000, 200);
  const QRectF focused(400, 100, 150, 200);  // centre x 475
  struct Case {
    const char* name;
    std::vector<QRectF> candidates;
    bool down;
    std::optional<size_t> expected;
  };
  // The row covers y 100 to 300 and x 0 to 1000. In the 50 px case the tops at 310 and 340 are 30
  // apart, so both count as one row and the centre at 475 beats the one at 75. With tops at 310
  // and 500 the gap is 190, and the nearer row wins although its card is badly aligned.
  const std::vector<Case> cases = {
      {"nothing below", {QRectF(400, 0, 150, 90)}, true, std::nullopt},
      {"the next row's closest card",
       {QRectF(0, 320, 150, 200), QRectF(420, 320, 150, 200), QRectF(800, 320, 150, 200)},
       true,
       1},
      {"a clearly nearer row wins over a better aligned far one",
       {QRectF(400, 500, 150, 200), QRectF(0, 310, 150, 200)},
       true,
       1},
      {"within 50 px of the nearest row the closer card wins",
       {QRectF(0, 310, 150, 200), QRectF(400, 340, 150, 200)},
       true,
       1},
      {"a card outside the row's width is skipped",
       {QRectF(1200, 310, 150, 200), QRectF(0, 600, 150, 200)},
       true,
       1},
      {"an overlapping neighbour is not beyond", {QRectF(400, 250, 150, 200)}, true, std::nullopt},
      {"up takes the row above", {QRectF(0, 320, 150, 200), QRectF(500, -120, 150, 200)}, false, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tvRowVerticalTarget(row, focused, c.candidates, c.down), c.expected) << c.name;
  }
  const std::vector<QRectF> around = {QRectF(0, 0, 100, 90), QRectF(0, 500, 100, 50),
                                      QRectF(0, 320, 100, 50)};
  // There is no focused card here, only distance from the row: going down, the top at 320 is 20
  // away and the one at 500 is 200 away. Going up, the first rectangle ends at 90, just above the
  // row's top.
  EXPECT_EQ(nearestBeyondRow(row, around, true), 2u);
  EXPECT_EQ(nearestBeyondRow(row, around, false), 0u);
}

class TvCenteredRowScene : public ::testing::Test {
 protected:
  // The flags reach the scene as initial properties, so they already hold while it is being built.
  // A second call replaces the earlier scene.
  void open(bool tv, bool withHeader = false) {
    scene = std::make_unique<test::QuickScene>(
        engine,
        QUrl::fromLocalFile(
            QStringLiteral(OMBRIX_SOURCE_DIR "/tests/runtime/focus/TvCenteredRowScene.qml")),
        600, 280, QVariantMap{{"tv", tv}, {"withHeader", withHeader}});
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    scene->settle();
  }
  void focus(const char* name) {
    QQuickItem* item = scene->find(QString::fromUtf8(name));
    ASSERT_TRUE(item) << name;
    item->forceActiveFocus(Qt::TabFocusReason);
    scene->settle();
  }
  // Returns false after two seconds instead of failing, so a caller can combine it with another
  // condition.
  bool waitForFocus(const QString& name) {
    return test::processEventsUntil([&] { return scene->focusedName() == name; },
                                    std::chrono::milliseconds(2000));
  }

  test::QmlEngine engine;
  std::unique_ptr<test::QuickScene> scene;
};

TEST_F(TvCenteredRowScene, TheRemoteScrollsTheNextRowInAndTakesItsNearestCard) {
  test::TvModeOverride tvMode;
  open(true);
  ASSERT_EQ(scene->find("card-1-0"), nullptr) << "the second row is below the fold, not built";
  focus("card-0-2");
  scene->tap(Qt::Key_Down);
  ASSERT_TRUE(waitForFocus("card-1-0"))
      << "the row scrolled in; its first card lies nearest beyond, now "
      << scene->focusedName().toStdString();
  // Moves off the first card, so that the way up starts from the third column.
  scene->tap(Qt::Key_Right);
  scene->tap(Qt::Key_Right);
  ASSERT_EQ(scene->focusedName(), "card-1-2");
  scene->tap(Qt::Key_Up);
  // Any card of the first row will do; card-0-0 is merely the one waited for.
  ASSERT_TRUE(waitForFocus("card-0-0") || scene->focusedName().startsWith("card-0-"))
      << scene->focusedName().toStdString();
  // Taken before the extra Up, to show that a key with no row above it does not scroll the list
  // either.
  const double top = scene->find("rowsList")->property("contentY").toDouble();
  scene->tap(Qt::Key_Up);
  scene->settle();
  EXPECT_TRUE(scene->focusedName().startsWith("card-0-")) << "nothing above the first row";
  EXPECT_EQ(scene->find("rowsList")->property("contentY").toDouble(), top);
}

TEST_F(TvCenteredRowScene, TheFirstRowLeadsUpAndOffTvTheRowsTakeNoKeys) {
  {
    // The inner scope ends the TV override before the scene is opened again for the off-TV half.
    test::TvModeOverride tvMode;
    open(true, true);
    focus("card-0-1");
    scene->tap(Qt::Key_Up);
    EXPECT_EQ(scene->root()->property("ups").toInt(), 1);
    // The first row only reports the key through the ups counter; focus stays on the card.
    EXPECT_EQ(scene->focusedName(), "card-0-1");
  }
  open(false, true);
  focus("card-0-1");
  scene->tap(Qt::Key_Up);
  EXPECT_EQ(scene->root()->property("ups").toInt(), 0) << "no first-row-up off TV";
}

}  // namespace
}  // namespace ombrix
