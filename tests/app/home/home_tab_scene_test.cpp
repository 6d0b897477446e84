// The Home tab in a real scene at 1280×800: Tab reaches "Reorder home
// screen sections" at the end of the feed and Enter opens the sheet; the
// eye of "Popular Movies" takes that row out of the feed behind the sheet,
// "Reset" brings it back, a mouse drag on a grip moves a section and Esc
// closes. Under the TV flag, Up on the second card moves it first and its
// Down button takes the focus. In Arabic the rows and their headings mirror.
#include <gtest/gtest.h>

#include <string_view>

#include <QQuickItem>
#include <QTest>

#include "app/home/home_tab_fixture.h"
#include "app/kit/kit_style.h"
#include "runtime/focus/tv_home_focus_tracker.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

using test::processEventsUntil;
using test::QuickScene;

const char* kHomeTabScene = R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Home
Item {
    id: root
    required property HomeTabModel tab
    required property HomeSectionReorderSheetModel sheet
    DirectionalFocusTraversal {}
    HomeTab {
        objectName: "home"
        anchors.fill: parent
        model: root.tab
        sheetModel: root.sheet
        focus: true
    }
}
)";

class HomeTabScene : public test::HomeTabTest {
 protected:
  void SetUp() override {
    test::HomeTabTest::SetUp();
    KitStyle::instance().setReducedMotion(true);
  }
  void TearDown() override {
    scene.reset();
    TvHomeFocusTracker::reset();
    test::HomeTabTest::TearDown();
  }
  void show(bool tv) {
    openHome(feed(2, 2), {}, tv);
    scene = std::make_unique<QuickScene>(
        qml, QByteArray(kHomeTabScene),
        QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/home/HomeTabScene.qml")),
        1280, 800,
        QVariantMap{{"tab", QVariant::fromValue(tab.get())},
                    {"sheet", QVariant::fromValue(sheet.get())}});
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    scene->frame();
    scene->settle();
  }
  QObject* popup() const {
    QQuickItem* home = scene->find("home");
    for (QObject* child : home->children()) {
      if (child->objectName() == "homeSectionReorderSheet") return child;
    }
    return nullptr;
  }
  bool feedHas(const QString& key) const {
    QQuickItem* entry = scene->find("homeEntry-" + key);
    return entry && entry->isVisible() && entry->height() > 0;
  }
  QQuickItem* row(const QString& key) const { return scene->find("homeSectionRow-" + key); }

  test::QmlEngine qml;
  std::unique_ptr<QuickScene> scene;
};

TEST_F(HomeTabScene, KeysAndTheMouseReorderTheFeedThroughTheSheet) {
  show(false);
  ASSERT_TRUE(feedHas("popularMovies"));
  for (int i = 0; i < 40 && scene->focusedName() != "homeReorderButton"; ++i) {
    scene->tap(Qt::Key_Tab);
  }
  ASSERT_EQ(scene->focusedName(), "homeReorderButton") << "Tab reaches the end of the feed";
  scene->tap(Qt::Key_Return);
  QObject* sheetItem = popup();
  ASSERT_TRUE(sheetItem);
  ASSERT_TRUE(processEventsUntil([&] { return sheetItem->property("opened").toBool(); }));
  scene->frame();
  scene->settle();

  QQuickItem* movies = row("popularMovies");
  ASSERT_TRUE(movies);
  scene->click(QuickScene::findUnder(movies, "homeSectionEye"));
  ASSERT_TRUE(processEventsUntil([&] { return !feedHas("popularMovies"); }))
      << "the row leaves the feed behind the sheet";
  QQuickItem* label = QuickScene::findUnder(row("popularMovies"), "homeSectionLabelText");
  ASSERT_TRUE(label);
  EXPECT_TRUE(label->property("font").value<QFont>().strikeOut());

  scene->click(scene->find("homeSectionReorderReset"));
  ASSERT_TRUE(processEventsUntil([&] { return feedHas("popularMovies"); })) << "Reset shows it";

  const std::vector<std::string> before = sheet->order();
  QQuickItem* first = row(QString::fromStdString(before[0]));
  QQuickItem* third = row(QString::fromStdString(before[2]));
  ASSERT_TRUE(first && third);
  QQuickItem* grip = QuickScene::findUnder(first, "reorderGrip");
  ASSERT_TRUE(grip);
  const QPointF from = grip->mapToScene(QPointF(grip->width() / 2, grip->height() / 2));
  const QPointF to = third->mapToScene(QPointF(grip->x() + grip->width() / 2, third->height() - 6));
  scene->drag(from, to);
  ASSERT_TRUE(processEventsUntil([&] { return sheet->order()[2] == before[0]; }))
      << "the dragged section lands third";

  scene->tap(Qt::Key_Escape);
  EXPECT_TRUE(processEventsUntil([&] { return !sheetItem->property("visible").toBool(); }));
}

TEST_F(HomeTabScene, OnTvUpOnTheSecondCardMovesItFirstAndFocusesItsDownButton) {
  test::TvModeOverride tvMode;
  show(true);
  QObject* sheetItem = popup();
  ASSERT_TRUE(sheetItem);
  QMetaObject::invokeMethod(sheetItem, "showHomeSectionReorderSheet");
  ASSERT_TRUE(processEventsUntil([&] { return sheetItem->property("opened").toBool(); }));
  scene->frame();
  scene->settle();
  EXPECT_FALSE(scene->find("homeSectionReorderList")->isVisible());
  const std::vector<std::string> before = sheet->order();
  const QString second = QString::fromStdString(before[1]);
  QQuickItem* card = scene->find("homeSectionCard-" + second);
  ASSERT_TRUE(card);
  QQuickItem* up = card->property("upButton").value<QQuickItem*>();
  ASSERT_TRUE(up);
  up->forceActiveFocus();
  scene->tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return sheet->order()[0] == before[1]; }));
  ASSERT_TRUE(processEventsUntil([&] {
    QQuickItem* moved = scene->find("homeSectionCard-" + second);
    return moved && scene->focused() == moved->property("downButton").value<QQuickItem*>();
  })) << "now "
      << scene->focusedName().toStdString();
}

// A row mirrors together with its heading: in Arabic the heading and the
// first card end at the reading start, as far from the right edge as they
// begin from the left in English (past the collapsed rail's room), on the
// desktop (with "See All" beside the heading) and on TV.
TEST_F(HomeTabScene, ArabicRowsAndTheirHeadingsStartTogetherAtTheRightEdge) {
  for (const bool tv : {false, true}) {
    SCOPED_TRACE(tv ? "TV" : "desktop");
    test::TvModeOverride tvMode(tv);
    double englishStart = 0;
    for (const char* language : {"en", "ar"}) {
      SCOPED_TRACE(language);
      const bool rtl = std::string_view(language) == "ar";
      AppLocalizations::instance().setLocale({language, ""});
      show(tv);
      QQuickItem* list = scene->find("contentRowList");
      ASSERT_TRUE(list);
      QQuickItem* title = QuickScene::findUnder(list->parentItem(), "sectionHeaderTitle");
      QQuickItem* card = QuickScene::findUnder(list, "contentCard-0");
      ASSERT_TRUE(title && card);
      const QRectF t = title->mapRectToScene(QRectF(0, 0, title->width(), title->height()));
      const QRectF c = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
      if (!rtl) {
        englishStart = c.left();
        EXPECT_GE(c.left(), 88);
        EXPECT_DOUBLE_EQ(t.left(), c.left());
      } else {
        EXPECT_DOUBLE_EQ(c.right(), 1280 - englishStart);
        EXPECT_DOUBLE_EQ(t.right(), c.right());
      }
      scene.reset();
      TvHomeFocusTracker::reset();
    }
  }
  AppLocalizations::instance().setLocale({"en", ""});
}

}  // namespace
}  // namespace ombrix
