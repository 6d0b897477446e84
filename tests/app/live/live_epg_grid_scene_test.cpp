// The guide grid in a window, driven with real key, mouse and wheel events:
// only the rows near the viewport exist, keys move the selection and open
// programmes, the mouse opens channels, drags and wheels pan the window.
#include <gtest/gtest.h>

#include <QPointer>
#include <QQmlEngine>
#include <algorithm>
#include <functional>
#include <set>
#include "app/live/live_epg_grid_fixture.h"
#include "app/live/live_scroll_offsets.h"

#include "support/qml_engine.h"
#include "support/quick_scene.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

const char* kGuideGridScene = R"(
import QtQuick
import Ombrix.Live
Item {
    id: root
    required property LiveEpgGridModel grid
    LiveEpgGrid {
        objectName: "grid"
        anchors.fill: parent
        model: root.grid
        focus: true
    }
}
)";

// The same with the host's padding and scroll position.
const char* kPaddedGuideGridScene = R"(
import QtQuick
import Ombrix.Live
Item {
    id: root
    required property LiveEpgGridModel grid
    LiveEpgGrid {
        objectName: "grid"
        anchors.fill: parent
        model: root.grid
        focus: true
        padding: 40
        scrollKey: "guide-grid-under-test"
    }
}
)";

class LiveEpgGridScene : public test::LiveEpgGridTest {
 protected:
  void SetUp() override {
    test::LiveEpgGridTest::SetUp();
    for (int i = 0; i < 200; ++i) {
      const std::string tvg = "t" + std::to_string(i);
      guide->rows[tvg] = {test::gridProgramme(tvg, "past" + std::to_string(i), test::gridAt(11, 0),
                                              test::gridAt(11, 40)),
                          test::gridProgramme(tvg, "air" + std::to_string(i), test::gridAt(11, 40),
                                              test::gridAt(12, 40)),
                          test::gridProgramme(tvg, "next" + std::to_string(i), test::gridAt(12, 40),
                                              test::gridAt(14, 0))};
      channels.push_back(test::gridChannel(i));
    }
  }

  void load(int width = 1280, int height = 800, const char* qml = kGuideGridScene) {
    build(channels);
    scene = std::make_unique<test::QuickScene>(
        engine, QByteArray(qml),
        QUrl::fromLocalFile(
            QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/live/GuideGridUnderTest.qml")),
        width, height, QVariantMap{{"grid", QVariant::fromValue(grid.get())}});
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    scene->settle();
  }

  // How many rows exist as items.
  int rowItems() const {
    int n = 0;
    for (int i = 0; i < 200; ++i) {
      if (scene->find(QString("liveEpgGridChannel_%1").arg(i))) ++n;
    }
    return n;
  }

  // The artwork item of the cell named `name`, if the cell exists.
  QQuickItem* artworkOf(const char* name) const {
    QQuickItem* cell = scene->find(name);
    if (!cell) return nullptr;
    for (QQuickItem* child : cell->childItems()) {
      if (child->objectName() == "liveEpgGridCellArtwork") return child;
    }
    return nullptr;
  }
  static bool asksForAnImage(const QQuickItem* artwork) {
    return !artwork->property("source").toUrl().isEmpty();
  }

  void TearDown() override {
    scene.reset();
    test::LiveEpgGridTest::TearDown();
  }

  std::vector<Channel> channels;
  test::QmlEngine engine;
  std::unique_ptr<test::QuickScene> scene;
};

TEST_F(LiveEpgGridScene, KeysMoveTheSelectionAndOpenProgrammes) {
  load();
  ASSERT_TRUE(scene->find("liveEpgGridCell_0_1"));
  const int rows = rowItems();
  EXPECT_GT(rows, 5);
  EXPECT_LT(rows, 20);  // 200 channels, a screenful of rows

  scene->tap(Qt::Key_Left);  // the programme before the one on air
  scene->tap(Qt::Key_Return);
  EXPECT_EQ(opened, std::vector<std::string>{"details:c0:past0"});

  opened.clear();
  scene->tap(Qt::Key_Right);
  scene->tap(Qt::Key_Down);
  scene->tap(Qt::Key_Return);  // back on air, one row down
  EXPECT_EQ(opened, std::vector<std::string>{"channel:c1"});

  // Held: the quick actions.
  opened.clear();
  scene->press(Qt::Key_Return);
  clock.advance(600ms);
  scene->release(Qt::Key_Return);
  EXPECT_EQ(opened, std::vector<std::string>{"actions:c1"});

  // Far down: the list scrolls to the selection, rows stay few.
  for (int i = 0; i < 40; ++i) scene->tap(Qt::Key_Down);
  scene->settle();
  EXPECT_EQ(grid->selectedRow(), 41);
  EXPECT_TRUE(scene->find("liveEpgGridChannel_41"));
  EXPECT_GE(grid->firstVisibleRow(), 30);
  EXPECT_LT(rowItems(), 20);

  scene->tap(Qt::Key_Escape);
  EXPECT_EQ(leaves, 1);
}

TEST_F(LiveEpgGridScene, TheMouseOpensPansAndZooms) {
  load();
  scene->click(scene->find("liveEpgGridChannel_2"));
  EXPECT_EQ(opened, std::vector<std::string>{"channel:c2"});
  opened.clear();
  scene->click(scene->find("liveEpgGridCell_1_2"));
  EXPECT_EQ(opened, std::vector<std::string>{"details:c1:next1"});
  opened.clear();
  scene->click(scene->find("liveEpgGridCell_1_1"), Qt::RightButton);
  EXPECT_EQ(opened, std::vector<std::string>{"actions:c1"});

  // A drag to the left shows later times; the next click opens again.
  const double before = grid->startMs();
  scene->drag({900, 300}, {600, 300});
  EXPECT_GT(grid->startMs(), before);
  opened.clear();
  scene->click(scene->find("liveEpgGridChannel_2"));
  EXPECT_EQ(opened, std::vector<std::string>{"channel:c2"});
  opened.clear();

  // Shift + wheel pans; Ctrl + wheel zooms.
  const double panned = grid->startMs();
  scene->wheel(scene->find("liveEpgGridRows"), {0, -120}, Qt::ShiftModifier);
  EXPECT_NE(grid->startMs(), panned);
  const double span = grid->spanMinutes();
  scene->wheel(scene->find("liveEpgGridRows"), {0, 120}, Qt::ControlModifier);
  EXPECT_LT(grid->spanMinutes(), span);
  EXPECT_TRUE(opened.empty());
}

TEST_F(LiveEpgGridScene, CellsKeepTheirItemsWhileTheWindowPansAndRowsScroll) {
  load();
  QPointer<QQuickItem> onAir = scene->find("liveEpgGridCell_1_1");
  ASSERT_TRUE(onAir);
  const double width = onAir->width();
  scene->wheel(scene->find("liveEpgGridRows"), {0, -120}, Qt::ShiftModifier);
  scene->settle();
  ASSERT_TRUE(onAir) << "the pan made the cell again";
  EXPECT_NE(onAir->width(), width);
  EXPECT_EQ(scene->find("liveEpgGridCell_1_1"), onAir.data());

  // Far down and back: the row items reused on the way show the first
  // rows' cells again, and no cell left over from another row.
  auto firstRowsCells = [&] {
    std::set<QString> names;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
      const QStringList parts = item->objectName().split('_');
      if (parts.size() == 3 && parts[0] == "liveEpgGridCell" && parts[1].toInt() < 5 &&
          item->isVisible()) {
        names.insert(item->objectName());
      }
      for (QQuickItem* child : item->childItems()) walk(child);
    };
    walk(scene->root());
    return names;
  };
  const std::set<QString> before = firstRowsCells();
  ASSERT_FALSE(before.empty());
  QQuickItem* rows = scene->find("liveEpgGridRows");
  for (int y = 0; y <= 120 * 84; y += 10 * 84) {
    rows->setProperty("contentY", y);
    scene->settle();
  }
  rows->setProperty("contentY", 0);
  EXPECT_TRUE(test::processEventsUntil([&] { return firstRowsCells() == before; }));
}

// A wide cell with a programme image shows it behind its text; a cell
// without one shows none, also after the row item moves to another row.
TEST_F(LiveEpgGridScene, WideCellsShowTheirProgrammesArtwork) {
  guide->rows["t2"][1].iconUrl = "http://img/air2.jpg";
  load();
  QQuickItem* shown = artworkOf("liveEpgGridCell_2_1");
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->isVisible());
  EXPECT_TRUE(test::processEventsUntil([&] { return asksForAnImage(shown); }));
  for (const char* plain : {"liveEpgGridCell_2_2", "liveEpgGridCell_3_1"}) {
    QQuickItem* none = artworkOf(plain);
    ASSERT_TRUE(none) << plain;
    EXPECT_FALSE(none->isVisible()) << plain;
    EXPECT_FALSE(asksForAnImage(none)) << plain;
  }
}

// The pictures are asked for once a frame taken with the first programmes
// is on screen, so their requests never hold up the grid's opening: frames
// drawn while the first window loads leave them waiting.
TEST_F(LiveEpgGridScene, ArtworkWaitsForTheFirstFrameWithProgrammes) {
  guide->rows["t2"][1].iconUrl = "http://img/air2.jpg";
  guide->delay = 1s;
  load();
  scene->frame();
  scene->frame();
  EXPECT_FALSE(grid->artworkShown());
  clock.advance(1s);
  // The programmes are in the cells before any frame shows them.
  QQuickItem* artwork = artworkOf("liveEpgGridCell_2_1");
  ASSERT_TRUE(artwork);
  EXPECT_TRUE(artwork->isVisible());
  EXPECT_FALSE(asksForAnImage(artwork));
  scene->frame();
  EXPECT_TRUE(test::processEventsUntil([&] { return asksForAnImage(artwork); }));
  EXPECT_TRUE(grid->artworkShown());
}

// A guide closed while its pictures load takes every picture item with it,
// while the engine that made them (and its image reader) is there.
TEST_F(LiveEpgGridScene, AClosedGuideLeavesNoPictureBehind) {
  for (int i = 0; i < 200; ++i) {
    guide->rows["t" + std::to_string(i)][1].iconUrl = "http://127.0.0.1:9/p" + std::to_string(i);
  }
  load();
  QQuickItem* rows = scene->find("liveEpgGridRows");
  ASSERT_TRUE(rows);
  std::vector<QPointer<QQuickItem>> pictures;
  std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
    if (item->objectName() == QLatin1String("liveEpgGridCellArtwork")) pictures.emplace_back(item);
    for (QQuickItem* child : item->childItems()) collect(child);
  };
  for (double y : {0.0, 600.0, 1800.0, 900.0}) {
    rows->setProperty("contentY", y);
    scene->frame();
    collect(scene->window().contentItem());
  }
  ASSERT_FALSE(pictures.empty());
  scene.reset();
  EXPECT_TRUE(std::all_of(pictures.begin(), pictures.end(), [](const auto& p) { return !p; }));
}

// The pointer over a cell makes its tooltip: the title, a line break and the
// time text.
TEST_F(LiveEpgGridScene, ACellUnderThePointerHasItsTooltip) {
  load();
  QQuickItem* cell = scene->find("liveEpgGridCell_2_1");
  ASSERT_TRUE(cell);
  scene->frame();
  auto tooltip = [&]() -> QObject* {
    for (QQuickItem* child : cell->childItems()) {
      if (QObject* made = child->property("item").value<QObject*>()) return made;
    }
    return nullptr;
  };
  EXPECT_EQ(tooltip(), nullptr);  // made only under the pointer
  QTest::mouseMove(&scene->window(), cell->mapToScene(QPointF(20, 20)).toPoint());
  ASSERT_TRUE(test::processEventsUntil([&] { return tooltip() != nullptr; }));
  const QString text = tooltip()->property("text").toString();
  EXPECT_TRUE(text.startsWith(QStringLiteral("air2\n"))) << text.toStdString();
  EXPECT_GT(text.size(), 5);
}

TEST_F(LiveEpgGridScene, TheHostsPaddingAndScrollPositionHoldAcrossRebuilds) {
  LiveScrollOffsets::instance().forget("guide-grid-under-test");
  load(1280, 800, kPaddedGuideGridScene);
  QQuickItem* rows = scene->find("liveEpgGridRows");
  QQuickItem* first = scene->find("liveEpgGridChannel_0");
  ASSERT_TRUE(rows && first);
  // Inside the rows' padding on every side; the ruler's times over the rows'.
  const QPointF corner = first->mapToItem(rows, QPointF(0, 0));
  EXPECT_DOUBLE_EQ(corner.y(), 40);
  EXPECT_DOUBLE_EQ(rows->width(), 1280 - 80);
  EXPECT_DOUBLE_EQ(grid->timeWidth(), 1280 - 80 - 170);

  // Far down: the selected row is revealed below the padding, and a grid
  // built again starts there.
  for (int i = 0; i < 60; ++i) scene->tap(Qt::Key_Down);
  scene->settle();
  QQuickItem* selected = scene->find("liveEpgGridChannel_60");
  ASSERT_TRUE(selected);
  const double top = selected->mapToItem(rows, QPointF(0, 0)).y();
  EXPECT_GE(top, 0);
  EXPECT_LE(top + grid->rowHeight(), rows->height());
  const int firstRow = grid->firstVisibleRow();
  EXPECT_GT(firstRow, 40);

  scene.reset();
  load(1280, 800, kPaddedGuideGridScene);
  EXPECT_TRUE(test::processEventsUntil([&] { return grid->firstVisibleRow() == firstRow; }))
      << grid->firstVisibleRow();
}

}  // namespace
}  // namespace ombrix
