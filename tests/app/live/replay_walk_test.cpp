// Replay in the real application over the stand-in backend and a stand-in
// panel with archived channels: the Live tab's Replay switch, a channel's
// row opening its programme sheet, and a past programme played from it, by
// a click on its play mark (which lies over another channel's row of the
// list), by Enter, and after a double click on the channel's row (one
// sheet opens) by a double click on the mark. The player shows the programme with
// nothing over it: no programme sheet, of that channel or another, is left
// open once playback starts.
#include <gtest/gtest.h>

#include <functional>

#include "support/app_walk.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::processEventsUntil;

// Twelve channels in one category, every third with an archive: the
// Replay list has rows under the programme sheet.
tools::XtreamPanelOptions replayPanel() {
  tools::XtreamPanelOptions o = test::smallDemoPanel();
  o.liveCount = 12;
  o.categoryCount = 1;
  return o;
}

class ReplaySheetWalk : public test::AppWalk {
 protected:
  ReplaySheetWalk() : AppWalk(replayPanel()) {}

  // The play mark of a programme row of the open sheet that lies over a
  // row of the channel list (where a click could also reach the list).
  QQuickItem* markOverAChannelRow() {
    for (int p = 0; p < 8; ++p) {
      QQuickItem* programme = visible("catchupProgram_" + QString::number(p));
      QQuickItem* mark = programme ? visibleUnder(programme, "catchupProgramPlay") : nullptr;
      if (!mark) continue;
      const QPointF at = mark->mapToScene(QPointF(mark->width() / 2, mark->height() / 2));
      for (int c = 0; c < 8; ++c) {
        QQuickItem* channel = visible("catchupChannel_" + QString::number(c));
        if (channel && channel->mapRectToScene(channel->boundingRect()).contains(at)) return mark;
      }
    }
    return nullptr;
  }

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
    // Clicked until the replay list shows: a loaded machine may still be
    // placing the tab under the first click (the mode chip takes a second
    // one as the first).
    ASSERT_TRUE(processEventsUntil([&] {
      if (!visible("catchupChannel_0")) click(visible("liveModeReplay"));
      return visible("catchupChannel_0") != nullptr;
    }));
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
  // How many programme sheets show (each is a popup with its rows).
  int sheetsShown() const {
    int count = 0;
    std::function<void(QQuickItem*)> count_ = [&](QQuickItem* item) {
      if (!item->isVisible()) return;
      if (item->objectName() == "catchupProgramRows") ++count;
      for (QQuickItem* child : item->childItems()) count_(child);
    };
    count_(window->contentItem());
    return count;
  }
  // After playback started, the player shows for a while with no programme
  // sheet over it.
  void expectNothingOverThePlayer() {
    ASSERT_TRUE(at("/player", 10s));
    ASSERT_TRUE(processEventsUntil([&] { return shownPlayer() != nullptr; }, 10s));
    // The sheet played from closes (its rows show while it does: it is a
    // popup)...
    EXPECT_TRUE(processEventsUntil([&] { return !visible("catchupProgramRows"); }, 30s))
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

  // The mouse: a programme's play mark, over a row of the channel list.
  QQuickItem* row = openFirstSheet();
  ASSERT_TRUE(row) << "the sheet lists past programmes";
  QQuickItem* mark = markOverAChannelRow();
  ASSERT_TRUE(mark) << "no play mark over a channel row";
  click(mark);
  expectNothingOverThePlayer();
  if (HasFatalFailure()) return;
  closePlayer();
  if (HasFatalFailure()) return;

  // A double click on a channel's row, as people open rows, and then a
  // double click on the programme's play mark: one sheet opens, and once
  // its programme plays nothing is left over the player.
  ASSERT_TRUE(processEventsUntil([&] { return visible("catchupChannel_0") != nullptr; }, 20s));
  // As `click`: on what is drawn, once no page above it is moving.
  const auto doubleClick = [&](QQuickItem* item) {
    (void)processEventsUntil([&] { return !inTransition(item); }, 5s);
    frame();
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier,
                       item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
  };
  doubleClick(visible("catchupChannel_0"));
  ASSERT_TRUE(processEventsUntil(
      [&] {
        row = visible("catchupProgram_0");
        return row && !inTransition(row);
      },
      20s));
  (void)processEventsUntil([] { return false; }, 500ms);
  EXPECT_EQ(sheetsShown(), 1) << "one double click, one sheet";
  mark = markOverAChannelRow();
  ASSERT_TRUE(mark);
  doubleClick(mark);
  expectNothingOverThePlayer();
  if (HasFatalFailure()) return;
  closePlayer();
  if (HasFatalFailure()) return;

  // The keyboard: Enter on the programme's row.
  ASSERT_TRUE(processEventsUntil([&] { return visible("catchupChannel_0") != nullptr; }, 20s));
  row = openFirstSheet();
  ASSERT_TRUE(row);
  ASSERT_TRUE(processEventsUntil([&] { return row->hasActiveFocus(); }, 30s))
      << focusedName().toStdString();
  tap(Qt::Key_Return);
  expectNothingOverThePlayer();
}

}  // namespace
}  // namespace ombrix
