// The guide grid's model on a fake clock: its time model and geometry, the
// clock it follows, the data window it asks for, the slots of a row, the
// keys with their hold, the pointer, and the TV branches.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <QVariantMap>

#include "app/live/live_epg_grid_fixture.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::gridAt;
using test::gridChannel;
using test::gridProgramme;
using test::kGridMinute;

using LiveEpgGrid = test::LiveEpgGridTest;

TEST_F(LiveEpgGrid, FirstLayoutSetsColumnTimeAreaSpanAndRulerStep) {
  struct Case {
    double width;
    bool tv;
    double column;
    double timeWidth;
    double spanMinutes;
  };
  for (const Case& c : {Case{1000, false, 170, 830, 180}, Case{599, false, 92, 507, 90},
                        Case{1000, true, 170, 830, 120}}) {
    SCOPED_TRACE(c.width);
    LiveEpgGridModel& g = make({gridChannel(0)}, c.width, 600, c.tv);
    EXPECT_EQ(g.channelColumnWidth(), c.column);
    EXPECT_EQ(g.timeWidth(), c.timeWidth);
    EXPECT_NEAR(g.spanMinutes(), c.spanMinutes, 1e-9);
    EXPECT_EQ(g.windowStart(), gridAt(11, 47));
    const auto labels = g.rulerLabelTimes();
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ(labels[0].at, gridAt(12, 0));
    EXPECT_EQ(labels[1].at.millisecondsSinceEpoch() - labels[0].at.millisecondsSinceEpoch(),
              30 * kGridMinute);
  }
  // A later, wider layout keeps the scale: the span grows.
  grid->layout(1170, 600);
  EXPECT_NEAR(grid->spanMinutes(), 1000 / (830.0 / 120), 1e-9);
  grid->layout(1000, 600, 2);
  EXPECT_EQ(grid->rowHeight(), 168);

  EXPECT_EQ(liveEpgGridRulerStep(210), 30);
  EXPECT_EQ(liveEpgGridRulerStep(211), 60);
  EXPECT_EQ(liveEpgGridRulerStep(70), 30);
  EXPECT_EQ(liveEpgGridRulerStep(69.9), 15);
}

TEST_F(LiveEpgGrid, FollowsTheClockUntilTheUserMovesTheWindow) {
  LiveEpgGridModel& g = make({gridChannel(0)});
  clock.advance(60s);
  EXPECT_EQ(g.windowStart(), gridAt(11, 48));
  EXPECT_EQ(g.selection().time, static_cast<double>(gridAt(12, 8).millisecondsSinceEpoch()));

  g.wheel(50, 0, false, 400);
  const double moved = g.startMs();
  const double nowLine = g.nowX();
  clock.advance(60s);
  EXPECT_EQ(g.startMs(), moved);
  EXPECT_GT(g.nowX(), nowLine);

  // While inactive the ticks do nothing.
  g.setActive(false);
  clock.advance(120s);
  EXPECT_EQ(g.now(), gridAt(12, 9));
}

TEST_F(LiveEpgGrid, QueriesTheRowsNearTheViewportOverWholeHours) {
  std::vector<Channel> channels;
  channels.reserve(40);
  for (int i = 0; i < 40; ++i) channels.push_back(gridChannel(i));
  LiveEpgGridModel& g = make(channels, 1000, 600);
  // 600 px hold ceil(600 / 84) = 8 rows; 4 more below, none above row 0.
  ASSERT_TRUE(g.dataWindow());
  EXPECT_EQ(g.dataWindow()->channels.pairs().size(), 12u);
  EXPECT_EQ(g.dataWindow()->start, gridAt(10, 0));
  EXPECT_EQ(g.dataWindow()->end, gridAt(16, 0));

  const size_t asked = guide->asked.size();
  g.wheel(5 * (830.0 / 180), 0, false, 400);  // 5 min later, inside the hour
  EXPECT_EQ(guide->asked.size(), asked);

  g.scrolled(10 * 84 + 20, 40 * 84 - 562, 562);
  EXPECT_EQ(g.firstVisibleRow(), 10);
  EXPECT_EQ(g.dataWindow()->channels.pairs().front().tvgId, "t10");  // sorted: t10 … t7
  EXPECT_EQ(g.dataWindow()->channels.pairs().size(), 15u);           // rows 7 to 21
  EXPECT_EQ(guide->asked.size(), asked + 1);
}

TEST_F(LiveEpgGrid, RowsKeepTheLastMapWhileAWindowLoads) {
  threeProgrammes();
  guide->delay = 1s;
  LiveEpgGridModel& g = make({gridChannel(0)});
  EXPECT_TRUE(g.slotsOf(0).empty());
  EXPECT_EQ(g.rowState(0), LiveEpgGridModel::RowState::loading);
  clock.advance(1s);
  ASSERT_EQ(g.slotsOf(0).size(), 3u);

  g.wheel(2 * 60 * (830.0 / 180), 0, false, 400);  // 2 h later: a new window
  EXPECT_EQ(guide->asked.size(), 2u);
  EXPECT_EQ(g.slotsOf(0).size(), 3u);
  clock.advance(1s);
  EXPECT_EQ(g.slotsOf(0).size(), 2u);  // "past" ends before 12:00
}

TEST_F(LiveEpgGrid, SlotsOfARow) {
  // Same start: only the later one listed; an overlap is cut at the next
  // start; a programme without duration has no slot.
  const std::vector<EpgProgram> programmes = {
      gridProgramme("t0", "a", gridAt(12, 0), gridAt(12, 30)),
      gridProgramme("t0", "b", gridAt(12, 0), gridAt(12, 45)),
      gridProgramme("t0", "c", gridAt(12, 45), gridAt(13, 0)),  // c runs past d's start
      gridProgramme("t0", "c2", gridAt(12, 50), gridAt(12, 50)),
      gridProgramme("t0", "d", gridAt(12, 55), gridAt(13, 30))};
  const std::vector<LiveEpgGridSlot> rowSlots = liveEpgGridSlots(programmes);
  std::vector<std::string> ids;
  ids.reserve(rowSlots.size());
  for (const auto& s : rowSlots) ids.push_back(s.program.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"b", "c", "d"}));
  EXPECT_EQ(rowSlots[1].end, gridAt(12, 50));
  EXPECT_EQ(rowSlots[1].program.endTime, gridAt(13, 0));

  // The cell's time text shows its own end.
  guide->rows["t0"] = programmes;
  LiveEpgGridModel& g = make({gridChannel(0)});
  const LiveEpgGridCellList cells =
      g.data(g.index(0), LiveEpgGridModel::CellsRole).value<LiveEpgGridCellList>();
  ASSERT_EQ(cells.size(), 3);
  EXPECT_EQ(cells[1].timeText, QStringLiteral("12:45 – 13:00"));
}

TEST_F(LiveEpgGrid, RowCellItemsFollowTheirProgrammesAndSignalOnlyWhatMoved) {
  for (int h = 11; h < 17; ++h) {
    guide->rows["t0"].push_back(
        gridProgramme("t0", "p" + std::to_string(h), gridAt(h, 0), gridAt(h + 1, 0)));
  }
  guide->rows["t1"] = {gridProgramme("t1", "q1", gridAt(12, 0), gridAt(14, 0)),
                       gridProgramme("t1", "q2", gridAt(14, 0), gridAt(16, 0))};
  LiveEpgGridModel& g = make({gridChannel(0), gridChannel(1)});
  LiveEpgGridRowCells cells;
  int inserted = 0;
  QObject::connect(&cells, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
  auto show = [&](int row) { cells.setCells(g.data(g.index(row), LiveEpgGridModel::CellsRole)); };
  auto titles = [&] {
    std::vector<std::string> out;
    for (const LiveEpgGridCell* item : cells.items()) {
      out.push_back(item->spare() ? "-" : item->title().toStdString());
    }
    return out;
  };
  show(0);  // 11:47 to 14:47
  const std::vector<LiveEpgGridCell*> items = cells.items();
  ASSERT_EQ(titles(), (std::vector<std::string>{"p11", "p12", "p13", "p14"}));
  std::map<const LiveEpgGridCell*, int> content;
  std::map<const LiveEpgGridCell*, int> place;
  for (const LiveEpgGridCell* item : items) {
    QObject::connect(item, &LiveEpgGridCell::contentChanged, [&, item] { ++content[item]; });
    QObject::connect(item, &LiveEpgGridCell::placeChanged, [&, item] { ++place[item]; });
  }

  // 5 minutes later every cell moves and no text changes.
  g.wheel(5 * (830.0 / 180), 0, false, 400);
  show(0);
  EXPECT_EQ(cells.items(), items);
  EXPECT_TRUE(content.empty());
  EXPECT_EQ(place.size(), 4u);

  // 20 more: the first programme leaves and its item takes the one coming.
  g.wheel(20 * (830.0 / 180), 0, false, 400);
  show(0);
  EXPECT_EQ(titles(), (std::vector<std::string>{"p15", "p12", "p13", "p14"}));
  EXPECT_EQ(content, (std::map<const LiveEpgGridCell*, int>{{items[0], 1}}));
  EXPECT_EQ(cells.items()[0]->slot(), 4);

  // The row item shows another channel: its items are refilled in place and
  // the one left over waits hidden; back again, nothing is made.
  show(1);
  EXPECT_EQ(titles(), (std::vector<std::string>{"q1", "q2", "-", "-"}));
  show(0);
  EXPECT_EQ(cells.items(), items);
  const std::vector<std::string> back = titles();
  EXPECT_EQ(std::count(back.begin(), back.end(), "-"), 0) << back.size();
  EXPECT_EQ(inserted, 1);
}

TEST_F(LiveEpgGrid, RowProgrammesFallBackToTheEmbeddedGuide) {
  Channel channel = gridChannel(0);
  const EpgProgram air = gridProgramme("t0", "air", gridAt(11, 30), gridAt(12, 30));
  channel.epg =
      ChannelEpg{.currentProgram = air,
                 .pastPrograms = {gridProgramme("t0", "p", gridAt(11, 0), gridAt(11, 30)),
                                  gridProgramme("t0", "p", gridAt(11, 0), gridAt(11, 30))},
                 .futurePrograms = {}};
  const std::string key = LocalEpgRepository::batchKey("s1", "t0");
  const EpgGuidePrograms emptyRow = {{key, {}}};
  const EpgGuidePrograms otherRow = {{"other", {}}};
  struct Case {
    const char* what;
    const EpgGuidePrograms* map;
    bool refreshing;
    size_t count;
  };
  for (const Case& c : {Case{"no map", nullptr, false, 2}, Case{"key missing", &otherRow, false, 2},
                        Case{"stored row empty", &emptyRow, false, 0},
                        Case{"stored row empty, source refreshing", &emptyRow, true, 1}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(
        liveEpgGridRowPrograms(channel, c.map, c.refreshing, gridAt(12, 7), std::nullopt).size(),
        c.count);
  }
}

TEST_F(LiveEpgGrid, SelectKeyTapOpensAndHoldOpensQuickActions) {
  threeProgrammes();
  struct Case {
    int row;
    int step;  // one horizontal move: -1 back, +1 forward
    std::string opens;
  };
  for (const Case& c : {Case{0, 0, "channel:c0"}, Case{0, -1, "details:c0:past"},
                        Case{0, 1, "details:c0:next"}, Case{1, 0, "channel:c1"}}) {
    SCOPED_TRACE(c.opens);
    make({gridChannel(0), gridChannel(1)});
    opened.clear();
    for (int i = 0; i < c.row; ++i) press(Qt::Key_Down);
    if (c.step != 0) press(c.step < 0 ? Qt::Key_Left : Qt::Key_Right);
    press(Qt::Key_Return);
    clock.advance(549ms);
    release(Qt::Key_Return);
    EXPECT_EQ(opened, std::vector<std::string>{c.opens});
  }

  // Held: the quick actions once; its repeats are swallowed, a second
  // select key does nothing, the release opens nothing.
  opened.clear();
  EXPECT_TRUE(grid->keyEvent(Qt::Key_Return, 0, false, false));
  clock.advance(300ms);
  EXPECT_TRUE(grid->keyEvent(Qt::Key_Return, 0, true, false));
  EXPECT_TRUE(grid->keyEvent(Qt::Key_Return, 0, true, true));
  EXPECT_TRUE(grid->keyEvent(Qt::Key_Space, 0, false, false));
  clock.advance(250ms);
  EXPECT_EQ(opened, std::vector<std::string>{"actions:c1"});
  EXPECT_TRUE(grid->keyEvent(Qt::Key_Return, 0, false, true));
  EXPECT_EQ(opened.size(), 1u);

  // Focus lost while held: nothing, then or on release.
  opened.clear();
  press(Qt::Key_Enter);
  grid->setFocused(false);
  clock.advance(600ms);
  release(Qt::Key_Enter);
  EXPECT_TRUE(opened.empty());

  // The Menu key and Shift+F10 are the long press.
  grid->setFocused(true);
  EXPECT_TRUE(grid->keyEvent(Qt::Key_Menu, 0, false, false));
  EXPECT_TRUE(grid->keyEvent(Qt::Key_F10, Qt::ShiftModifier, false, false));
  EXPECT_EQ(opened, (std::vector<std::string>{"actions:c1", "actions:c1"}));
}

TEST_F(LiveEpgGrid, QuickActionsCarryTheStoredOnAirProgramme) {
  threeProgrammes();
  std::optional<Channel> handed;
  grid = std::make_unique<LiveEpgGridModel>(
      LiveEpgGridServices{.container = container.get(),
                          .clock = &clock,
                          .tv = false,
                          .openChannel = [](const Channel&) {},
                          .channelActions = [&](const Channel& c) { handed = c; }});
  grid->setChannels({gridChannel(0)});
  grid->layout(1000, 600);
  grid->longPressChannel(0);
  ASSERT_TRUE(handed && handed->epg && handed->epg->currentProgram);
  EXPECT_EQ(handed->epg->currentProgram->id, "air");
}

TEST_F(LiveEpgGrid, SelectionMovesOutOfTheWindowBringTheWindow) {
  threeProgrammes();
  LiveEpgGridModel& g = make({gridChannel(0), gridChannel(1)});
  // Back to "past" (10:00), before the window start 11:47: 10 min before.
  press(Qt::Key_Left);
  EXPECT_EQ(g.selection().time, static_cast<double>(gridAt(10, 0).millisecondsSinceEpoch()));
  EXPECT_EQ(g.windowStart(), gridAt(9, 50));
  EXPECT_TRUE(g.userMoved());
  EXPECT_EQ(reports.back(), "0:past");

  // Row 1 has no programmes: right moves 30 min on, until it leaves the
  // window, which then centres it.
  press(Qt::Key_Down);
  for (int i = 0; i < 7; ++i) press(Qt::Key_Right);
  EXPECT_EQ(g.selection().time, static_cast<double>(gridAt(13, 30).millisecondsSinceEpoch()));
  EXPECT_EQ(g.windowStart(), gridAt(11, 30));  // 13:00 left the window: 90 min before it

  // Arrow up on row 0 stays and reports nothing new.
  press(Qt::Key_Up);
  const size_t count = reports.size();
  press(Qt::Key_Up);
  EXPECT_EQ(reports.size(), count);

  g.setActive(false);
  EXPECT_FALSE(g.key(Qt::Key_Down, LiveEpgGridModel::KeyPhase::down));
  EXPECT_FALSE(g.key(Qt::Key_Return, LiveEpgGridModel::KeyPhase::down));
}

TEST_F(LiveEpgGrid, BackMoveAtTheLowerLimitAsksToLeave) {
  guide->coverage = EpgCoverage{gridAt(11, 0), gridAt(18, 0)};
  LiveEpgGridModel& g = make({gridChannel(0)});
  press(Qt::Key_Left);  // 11:37, window to 11:27
  press(Qt::Key_Left);  // 11:07: window clamped at 11:00
  EXPECT_EQ(g.windowStart(), gridAt(11, 0));
  EXPECT_EQ(leaves, 0);
  press(Qt::Key_Left);  // 10:37, before the start that can't move
  EXPECT_EQ(leaves, 1);
}

TEST_F(LiveEpgGrid, HorizontalWheelAndPinch) {
  struct Case {
    bool rtl;
    int minutes;
  };
  for (const Case& c : {Case{false, 20}, Case{true, -20}}) {
    LiveEpgGridModel& g = make({gridChannel(0)}, 170 + 900);  // 900 / 180 = 5 px per minute
    g.setRightToLeft(c.rtl);
    const double before = g.startMs();
    EXPECT_TRUE(g.wheel(100, 0, false, 500));
    EXPECT_EQ(g.startMs() - before, c.minutes * kGridMinute);
    EXPECT_FALSE(g.wheel(0, 40, false, 500));  // vertical: the rows' own
  }

  LiveEpgGridModel& g = make({gridChannel(0)}, 170 + 900);
  auto instantAt = [&](double px) {
    return g.startMs() + (px - 170) / g.pixelsPerMinute() * kGridMinute;
  };
  // A pinch keeps the instant under its midpoint there.
  const double focal = instantAt(500);
  g.pinchStarted(500);
  EXPECT_TRUE(g.pinching());
  g.pinchUpdated(10, 750);  // spread far: at most 45 min
  EXPECT_NEAR(g.spanMinutes(), 45, 1e-6);
  EXPECT_NEAR(instantAt(750), focal, 1);
  g.pinchUpdated(0.01, 750);  // pinched close: at least 6 h
  EXPECT_NEAR(g.spanMinutes(), 360, 1e-6);
  EXPECT_NEAR(instantAt(750), focal, 1);
  g.pinchFinished();
  EXPECT_FALSE(g.pinching());

  // Ctrl + wheel zooms in at the pointer.
  const double under = instantAt(300);
  g.wheel(0, 120, true, 300);
  EXPECT_LT(g.spanMinutes(), 360);
  EXPECT_NEAR(instantAt(300), under, 1);
}

TEST_F(LiveEpgGrid, DragPansAndFlingsAndATapAfterItOpensNothing) {
  threeProgrammes();
  LiveEpgGridModel& g = make({gridChannel(0)}, 170 + 900);
  const double before = g.startMs();
  g.pressed();
  g.dragStarted();
  g.dragUpdated(-50);  // content follows the finger: 10 min later
  EXPECT_EQ(g.startMs() - before, 10 * kGridMinute);
  g.dragEnded(-1000);
  EXPECT_TRUE(g.flinging());
  clock.advance(2s);
  EXPECT_GT(g.startMs() - before, 10 * kGridMinute);
  g.tapCell(0, 1);
  EXPECT_TRUE(opened.empty());
  g.pressed();
  g.tapChannel(0);
  EXPECT_EQ(opened, std::vector<std::string>{"channel:c0"});
}

class LiveEpgGridTv : public LiveEpgGrid {
 protected:
  test::TvModeOverride tvMode;
};

TEST_F(LiveEpgGridTv, LeftOnTheProgrammeOnAirReturnsToNow) {
  threeProgrammes();
  LiveEpgGridModel& g = make({gridChannel(0)}, 1000, 600, std::nullopt);
  ASSERT_TRUE(g.tv());
  press(Qt::Key_Right);  // to "next" at 12:30
  EXPECT_TRUE(g.userMoved());
  clock.advance(30s);
  press(Qt::Key_Left);  // back to "air", which is on air
  press(Qt::Key_Left);  // on air: back to now
  EXPECT_EQ(g.selection().time,
            static_cast<double>(gridAt(12, 7).millisecondsSinceEpoch() + 30000));
  EXPECT_EQ(g.startMs(), g.selection().time - 20 * kGridMinute);
  EXPECT_FALSE(g.userMoved());
  EXPECT_EQ(leaves, 1);
  clock.advance(60s);  // following again
  EXPECT_EQ(g.selection().time, static_cast<double>(gridAt(12, 8).millisecondsSinceEpoch()));
}

TEST_F(LiveEpgGridTv, RightPastTheLoadedProgrammesLooksUpTheNextOne) {
  threeProgrammes();
  LiveEpgGridModel& g = make({gridChannel(0), gridChannel(1)}, 1000, 600, std::nullopt);
  press(Qt::Key_Right);  // next, 12:30 – 13:00
  guide->rows["t0"].push_back(gridProgramme("t0", "later", gridAt(20, 0), gridAt(21, 0)));
  press(Qt::Key_Right);  // nothing loaded after: the lookup
  ASSERT_EQ(guide->lookups.size(), 1u);
  press(Qt::Key_Down);  // before the answer: dropped
  clock.advance(1s);
  EXPECT_FALSE(g.pendingProgram());
  EXPECT_EQ(g.selection().time, static_cast<double>(gridAt(12, 30).millisecondsSinceEpoch()));

  press(Qt::Key_Up);
  guide->delay = 5s;
  press(Qt::Key_Right);  // an equal request shares the lookup
  EXPECT_EQ(guide->lookups.size(), 1u);
  clock.advance(1s);
  ASSERT_TRUE(g.pendingProgram());
  EXPECT_EQ(g.pendingProgram()->id, "later");
  EXPECT_EQ(g.selection().time, static_cast<double>(gridAt(20, 0).millisecondsSinceEpoch()));
  EXPECT_EQ(g.windowStart(), gridAt(19, 0));
  EXPECT_EQ(reports.back(), "0:later");
  // Once a loaded window holds it, the stored row shows it.
  clock.advance(5s);
  EXPECT_FALSE(g.pendingProgram());
  EXPECT_EQ(g.slotsOf(0).back().program.id, "later");
}

}  // namespace
}  // namespace ombrix
