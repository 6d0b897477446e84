// The home focus tracker, the catalogue filter header's focus targets and
// the focus utilities, over real items in a window.
#include <gtest/gtest.h>

#include "runtime/focus/focus_utilities.h"
#include "runtime/focus/tv_catalogue_focus_controller.h"
#include "runtime/focus/tv_home_focus_tracker.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"

namespace ombrix {
namespace {

// A page of two rows: "a" scrolls horizontally (20 cards), "b" holds three
// cards; the page itself scrolls vertically. Plus four filter chips.
const char* kPage = R"(
import QtQuick
import Ombrix.Runtime
Item {
    width: 600; height: 400
    Flickable {
        objectName: "page"
        width: 600; height: 300
        contentHeight: 900
        Column {
            ListView {
                objectName: "rowA"
                width: 300; height: 60
                orientation: ListView.Horizontal
                model: 20
                delegate: TvFocusable { required property int index; objectName: "a" + index; width: 100; height: 60 }
            }
            Row {
                objectName: "rowB"
                Repeater {
                    model: 3
                    TvFocusable { required property int index; objectName: "b" + index; width: 100; height: 60 }
                }
            }
            TvFocusable { objectName: "tall"; width: 100; height: 400 }
            TvFocusable { objectName: "low"; width: 100; height: 60 }
        }
    }
    FocusScope {
        objectName: "content"
        x: 400; y: 320
        width: 200; height: 80
        TvFocusable { objectName: "unlaid"; width: 0; height: 0 }
        TvFocusable { objectName: "ready"; x: 100; width: 60; height: 40 }
        TvFocusable { objectName: "preferred"; width: 60; height: 40 }
    }
    Row {
        y: 320
        TvFocusable { objectName: "genreFilter"; width: 60; height: 40 }
        TvFocusable { objectName: "platformFilter"; width: 60; height: 40 }
        TvFocusable { objectName: "clearFilter"; width: 60; height: 40 }
        TvFocusable { objectName: "genreChip"; width: 60; height: 40 }
        TvFocusable { objectName: "platformChip"; width: 60; height: 40; visible: false }
    }
}
)";

class FocusRegistries : public ::testing::Test {
 protected:
  void SetUp() override {
    TvHomeFocusTracker::reset();
    scene = std::make_unique<test::QuickScene>(
        engine, QByteArray(kPage),
        QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/runtime/focus/Page.qml")), 600,
        400);
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
  }
  void TearDown() override { TvHomeFocusTracker::reset(); }
  QQuickItem* item(const char* name) { return scene->find(QString::fromUtf8(name)); }

  test::QmlEngine engine;
  std::unique_ptr<test::QuickScene> scene;
};

TEST_F(FocusRegistries, RowsAndTheRememberedCard) {
  QQuickItem* a0 = item("a0");
  QQuickItem* a3 = item("a3");
  TvHomeFocusTracker::registerCard(a0, "a", 0);
  TvHomeFocusTracker::registerCard(a3, "a", 3);
  // Index 3 moves the remembered position, not the row's first card.
  EXPECT_EQ(TvHomeFocusTracker::firstCard("a"), a0);
  EXPECT_EQ(TvHomeFocusTracker::focusedNode(), a3);
  EXPECT_EQ(TvHomeFocusTracker::focusedIndex(), 3);
  EXPECT_EQ(TvHomeFocusTracker::firstRowId(), "a");

  // Without a row order every row autofocuses; with one only the first.
  EXPECT_TRUE(TvHomeFocusTracker::shouldAutofocusRow("b"));
  TvHomeFocusTracker::setPageRowOrder({"a", "b"});
  EXPECT_TRUE(TvHomeFocusTracker::shouldAutofocusRow("a"));
  EXPECT_FALSE(TvHomeFocusTracker::shouldAutofocusRow("b"));
  // A first card registered while the order is set keeps the first row.
  TvHomeFocusTracker::registerFirstCard(item("b0"), "b");
  EXPECT_EQ(TvHomeFocusTracker::firstRowId(), "a");
  EXPECT_TRUE(TvHomeFocusTracker::isFocusedRowFirst());
  // restoreFirstCard only for rows of the order.
  TvHomeFocusTracker::restoreFirstCard(item("b1"), "c");
  EXPECT_EQ(TvHomeFocusTracker::firstCard("c"), nullptr);

  // Unregistering the remembered row's first card: with a remembered index
  // of 3 the row stays remembered; at index 0 it is forgotten.
  TvHomeFocusTracker::unregister(a0);
  EXPECT_EQ(TvHomeFocusTracker::focusedRowId(), "a");
  TvHomeFocusTracker::registerCard(a0, "a", 0);
  TvHomeFocusTracker::unregister(a0);
  EXPECT_FALSE(TvHomeFocusTracker::focusedRowId());
  EXPECT_FALSE(TvHomeFocusTracker::focusedIndex());

  TvHomeFocusTracker::registerSlider(item("b2"));
  TvHomeFocusTracker::markSliderFocused();
  EXPECT_EQ(TvHomeFocusTracker::focusedRowId(), TvHomeFocusTracker::kSliderRowId);
  TvHomeFocusTracker::resetRows();
  EXPECT_EQ(TvHomeFocusTracker::sliderNode(), item("b2"));
  TvHomeFocusTracker::reset();
  EXPECT_EQ(TvHomeFocusTracker::sliderNode(), nullptr);
}

TEST_F(FocusRegistries, SectionStartFocusesAtOnceOrAfterScrollingBack) {
  QQuickItem* row = item("rowA");
  TvHomeFocusTracker::registerRowScrollController("a", row);
  TvHomeFocusTracker::registerCard(item("a0"), "a", 0);
  TvHomeFocusTracker::registerCard(item("a2"), "a", 2);
  EXPECT_TRUE(TvHomeFocusTracker::focusSectionStart());
  EXPECT_EQ(scene->focusedName(), "a0");

  // Scrolled away: the row animates back first, then focuses.
  item("a2")->forceActiveFocus();
  row->setProperty("contentX", 150);
  scene->settle();
  EXPECT_TRUE(TvHomeFocusTracker::focusSectionStart());
  EXPECT_EQ(scene->focusedName(), "a2");
  EXPECT_TRUE(test::processEventsUntil([&] { return scene->focusedName() == "a0"; }));
  EXPECT_DOUBLE_EQ(row->property("contentX").toDouble(), 0);

  TvHomeFocusTracker::resetRows();
  EXPECT_FALSE(TvHomeFocusTracker::focusSectionStart());
}

TEST_F(FocusRegistries, PageStartJumpsToTheTopAndFocusesAfterTheFrame) {
  QQuickItem* page = item("page");
  TvHomeFocusTracker::setPageRowOrder({"b"});
  EXPECT_FALSE(TvHomeFocusTracker::focusPageStart());  // nothing to go to
  TvHomeFocusTracker::setPageScrollController(page);
  page->setProperty("contentY", 200);
  EXPECT_TRUE(TvHomeFocusTracker::focusPageStart());
  EXPECT_DOUBLE_EQ(page->property("contentY").toDouble(), 0);
  // The first card registers later; after the frame it takes focus.
  TvHomeFocusTracker::registerFirstCard(item("b0"), "b");
  EXPECT_TRUE(test::processEventsUntil([&] { return scene->focusedName() == "b0"; }));
  TvHomeFocusTracker::clearPageScrollController(nullptr);
  EXPECT_EQ(TvHomeFocusTracker::pageScrollController(), page);
  TvHomeFocusTracker::clearPageScrollController(page);
  EXPECT_EQ(TvHomeFocusTracker::pageScrollController(), nullptr);
}

TEST_F(FocusRegistries, SliderFocusRespectsItsScope) {
  EXPECT_FALSE(TvHomeFocusTracker::focusSlider());
  TvHomeFocusTracker::registerSlider(item("b1"));
  EXPECT_FALSE(TvHomeFocusTracker::focusSlider(item("rowA")));
  EXPECT_TRUE(TvHomeFocusTracker::focusSlider(item("rowB")));
  EXPECT_EQ(scene->focusedName(), "b1");
}

TEST_F(FocusRegistries, CatalogueFilterTargetsInOrder) {
  TvCatalogueFocusController controller;
  EXPECT_FALSE(controller.focusAboveClearFilter());
  controller.setNodes(item("genreFilter"), item("platformFilter"), item("clearFilter"));
  controller.rememberGenre(item("genreChip"));
  controller.rememberPlatform(item("platformChip"));  // hidden: skipped
  struct Step {
    bool (TvCatalogueFocusController::*request)();
    const char* focused;
  };
  const Step steps[] = {
      {&TvCatalogueFocusController::focusAboveClearFilter, "platformFilter"},
      {&TvCatalogueFocusController::restoreAfterFilterRemoval, "genreChip"},
      {&TvCatalogueFocusController::focusClearFilter, "clearFilter"},
      {&TvCatalogueFocusController::focusPlatform, "platformFilter"},
  };
  for (const Step& s : steps) {
    EXPECT_TRUE((controller.*s.request)());
    EXPECT_EQ(scene->focusedName(), s.focused);
  }
  item("platformFilter")->setVisible(false);
  EXPECT_TRUE(controller.focusAboveClearFilter());
  EXPECT_EQ(scene->focusedName(), "genreChip");
}

TEST_F(FocusRegistries, ResumeRailTakesItsLastFocusedItemElseItsFirst) {
  TvCatalogueFocusController controller;
  EXPECT_FALSE(controller.focusResumeRail());  // no rail
  controller.setResumeRailNode(item("rowB"));
  controller.rememberResume(item("b2"));
  EXPECT_TRUE(controller.focusResumeRail());
  EXPECT_EQ(scene->focusedName(), "b2");
  controller.rememberResume(item("a1"));  // outside the rail: its first item
  EXPECT_TRUE(controller.focusResumeRail());
  EXPECT_EQ(scene->focusedName(), "b0");
  item("rowB")->setVisible(false);
  EXPECT_FALSE(controller.focusResumeRail());
  item("rowB")->setVisible(true);
}

TEST_F(FocusRegistries, CenterFocusedRowAlignsBelowTheTopOrAtTheTopWhenTaller) {
  QQuickItem* page = item("page");
  struct Case {
    const char* name;
    double contentY;
  };
  // "low" sits at 520 in a 300-high viewport: its top at 30 %. "tall" is
  // higher than the viewport: its top at the top.
  for (const Case& c : {Case{"low", 520 - 0.3 * 300}, Case{"tall", 120}}) {
    item(c.name)->forceActiveFocus();
    centerTvFocusedRow(item(c.name), true);
    EXPECT_TRUE(test::processEventsUntil([&] {
      return page->property("contentY").toDouble() == c.contentY;
    })) << c.name
        << " " << page->property("contentY").toDouble();
  }
}

TEST_F(FocusRegistries, LiveContentTakesTheRememberedThenPreferredThenFirstReadyItem) {
  QQuickItem* content = item("content");
  // The remembered item is not laid out: the preferred one takes focus.
  item("unlaid")->setFocus(true);
  EXPECT_TRUE(focusLiveContent(content, item("preferred")));
  EXPECT_EQ(scene->focusedName(), "preferred");
  // Remembered and laid out now: it wins.
  EXPECT_TRUE(focusLiveContent(content, item("ready")));
  EXPECT_EQ(scene->focusedName(), "preferred");
  // Neither remembered nor preferred usable: the first ready item.
  item("preferred")->setVisible(false);
  item("unlaid")->setFocus(true);
  EXPECT_TRUE(focusLiveContent(content, nullptr));
  EXPECT_EQ(scene->focusedName(), "ready");
  // Nothing ready: false, focus unchanged.
  item("ready")->setEnabled(false);
  item("b0")->forceActiveFocus();
  EXPECT_FALSE(focusLiveContent(content, item("preferred")));
  EXPECT_EQ(scene->focusedName(), "b0");
}

}  // namespace
}  // namespace ombrix
