// Replay in the real application over the stand-in backend and a stand-in
// panel with archived channels: the Live tab's Replay switch, a channel's
// row opening its programme sheet, and a past programme played from it, by
// a click on its play mark, a double click on it and by Enter. The player shows the programme with
// nothing over it: no programme sheet, of that channel or another, is left
// open once playback starts.
#include <gtest/gtest.h>

#include <functional>

#include "support/app_walk.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::processEventsUntil;

class ReplaySheetWalk : public test::AppWalk {
 protected:
  ReplaySheetWalk() : AppWalk(test::smallDemoPanel()) {}

  // The Replay switch of the Live tab, chosen with the mouse.
  void openReplay() {
    ASSERT_TRUE(
        processEventsUntil([&] { return visible("side-navigation-live") != nullptr; }, 20s));
    ASSERT_TRUE(processEventsUntil(
        [&] {
          if (!visible("liveModeReplay")) click(visible("side-navigation-live"));
          return visible("liveModeReplay") != nullptr;
        },
        20s));
    click(visible("liveModeReplay"));
    ASSERT_TRUE(processEventsUntil([&] { return visible("catchupChannel_0") != nullptr; }, 30s));
  }
  // The sheet of the first channel, opened by a click on its row, once its
  // programmes show.
  QQuickItem* openFirstSheet() {
    click(visible("catchupChannel_0"));
    QQuickItem* row = nullptr;
    (void)processEventsUntil(
        [&] {
          row = visible("catchupProgram_0");
          return row != nullptr;
        },
        20s);
    if (!row) {
      QStringList names;
      std::function<void(QQuickItem*)> list = [&](QQuickItem* item) {
        if (!item->isVisible()) return;
        if (!item->objectName().isEmpty()) names << item->objectName();
        for (QQuickItem* child : item->childItems()) list(child);
      };
      list(window->contentItem());
      ADD_FAILURE() << "shown: " << names.join(' ').toStdString();
    }
    return row;
  }
  // After playback started, the player shows for a while with no programme
  // sheet over it.
  void expectNothingOverThePlayer() {
    ASSERT_TRUE(at("/player", 10s));
    ASSERT_TRUE(processEventsUntil([&] { return shownPlayer() != nullptr; }, 10s));
    // The sheet played from closes (its rows show while it does: it is a
    // popup)...
    EXPECT_TRUE(processEventsUntil([&] { return !visible("catchupProgramRows"); }, 5s))
        << "a programme sheet stays open over the player";
    // ...and none opens after it, for as long as a click or a key could
    // have been taken twice.
    bool reopened = false;
    (void)processEventsUntil(
        [&] {
          reopened = reopened || visible("catchupProgramRows") != nullptr;
          return reopened;
        },
        2s);
    EXPECT_FALSE(reopened) << "a programme sheet opens over the player";
  }
};

TEST_F(ReplaySheetWalk, APlayedProgrammeLeavesNoSheetOverThePlayer) {
  launch();
  signUpAndOnboard("replay.viewer@example.com", panel);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(uncovered());
  openReplay();
  if (HasFatalFailure()) return;

  // The mouse: the programme's play mark.
  QQuickItem* row = openFirstSheet();
  ASSERT_TRUE(row) << "the sheet lists past programmes";
  QQuickItem* mark = visibleUnder(row, "catchupProgramPlay");
  ASSERT_TRUE(mark);
  click(mark);
  expectNothingOverThePlayer();
  if (HasFatalFailure()) return;
  closePlayer();
  if (HasFatalFailure()) return;

  // A double click on the play mark, as people click rows: the second
  // click lands where the sheet was, on the channel rows.
  ASSERT_TRUE(processEventsUntil([&] { return visible("catchupChannel_0") != nullptr; }, 20s));
  row = openFirstSheet();
  ASSERT_TRUE(row);
  mark = visibleUnder(row, "catchupProgramPlay");
  ASSERT_TRUE(mark);
  frame();
  const QPoint point = mark->mapToScene(QPointF(mark->width() / 2, mark->height() / 2)).toPoint();
  QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, point);
  expectNothingOverThePlayer();
  if (HasFatalFailure()) return;
  closePlayer();
  if (HasFatalFailure()) return;

  // The keyboard: Enter on the programme's row.
  ASSERT_TRUE(processEventsUntil([&] { return visible("catchupChannel_0") != nullptr; }, 20s));
  row = openFirstSheet();
  ASSERT_TRUE(row);
  ASSERT_TRUE(processEventsUntil([&] { return row->hasActiveFocus(); }, 5s))
      << focusedName().toStdString();
  tap(Qt::Key_Return);
  expectNothingOverThePlayer();
}

}  // namespace
}  // namespace ombrix
