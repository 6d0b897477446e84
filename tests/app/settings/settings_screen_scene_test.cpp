// The settings screen's frame in a real QML scene: the overview's rows and
// groups, the search button of the category pages, the centred column, the
// search chord, and the scroll position kept per page and window.
#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QSignalSpy>

#include "app/settings/settings_screen_model.h"
#include "runtime/focus/flickable_scroll.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"

namespace ombrix {
namespace {

const QUrl kSettingsScreen =
    ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Settings"), QStringLiteral("SettingsScreen.qml"));

// Builds the scene's initial properties: pageOf("about") gives entry.args.category = "about". An
// empty category opens the overview.
QVariantMap pageOf(const char* category) {
  return {{"entry", QVariantMap{{"args", QVariantMap{{"category", category}}}}}};
}

// One engine serves all scenes of a test, so the loops below can open a new window for each case
// without loading the QML modules into a new engine.
class SettingsScreenScene : public ::testing::Test {
 protected:
  // The model is made by the screen itself and read back from its root property, so it lives no
  // longer than the scene.
  static SettingsScreenModel* frameOf(test::QuickScene& scene) {
    return scene.root()->property("frame").value<SettingsScreenModel*>();
  }
  // Walks the item tree depth first, parent before children, and returns the visible names without
  // the prefix: "settingsCategory-account" becomes "account". The result follows the order of the
  // child items, so a test can compare the order as well as the set.
  static std::vector<std::string> rowsUnder(QQuickItem* item, const QString& prefix) {
    std::vector<std::string> names;
    if (item->objectName().startsWith(prefix) && item->isVisible())
      names.push_back(item->objectName().mid(prefix.size()).toStdString());
    for (QQuickItem* child : item->childItems()) {
      for (auto& n : rowsUnder(child, prefix)) names.push_back(n);
    }
    return names;
  }
  test::QmlEngine engine;
};

TEST_F(SettingsScreenScene, TheOverviewListsTheSearchAndThreeGroupsWithoutASearchButton) {
  test::QuickScene scene(engine, kSettingsScreen, 1280, 800, pageOf(""));
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  scene.settle();
  EXPECT_EQ(scene.find("settingsTitle")->property("text").toString(), "Settings");
  EXPECT_FALSE(scene.find("settingsSearchButton")->isVisible());
  ASSERT_TRUE(scene.find("settingsSearchRow"));
  const std::vector<std::string> categories{"account", "sources",    "playback",
                                            "live",    "appearance", "notifications",
                                            "storage", "services",   "help"};
  // Comparing the whole list catches a missing row, an extra one and a changed order alike.
  EXPECT_EQ(rowsUnder(scene.root(), "settingsCategory-"), categories);
  // One row is taken from each group, and their heights in the scene are compared further down.
  QQuickItem* account = scene.find("settingsCategory-account");
  QQuickItem* playback = scene.find("settingsCategory-playback");
  QQuickItem* storage = scene.find("settingsCategory-storage");
  // Three cards: each group starts below the last.
  EXPECT_LT(account->mapToScene({0, 0}).y(), playback->mapToScene({0, 0}).y());
  EXPECT_LT(playback->mapToScene({0, 0}).y(), storage->mapToScene({0, 0}).y());
  EXPECT_EQ(account->property("subtitle").toString(), "Profiles, linked devices, and account");

  // The rows, the search row and the chord open their routes.
  QSignalSpy opened(frameOf(scene), &SettingsScreenModel::opened);
  scene.click(scene.find("settingsCategory-storage"));
  scene.click(scene.find("settingsSearchRow"));
  // The chord is a key event and needs a focused item inside the screen to start from.
  scene.find("settingsCategory-help")->forceActiveFocus();
  scene.press(Qt::Key_F, Qt::ControlModifier);
  scene.press(Qt::Key_F, Qt::MetaModifier);
  // Two clicks and two chords make four signals. The first is the storage row, whose route is
  // /settings/data and not its category name; the other three lead to the search.
  ASSERT_EQ(opened.count(), 4);
  EXPECT_EQ(opened[0].first().toString(), "/settings/data");
  for (int i = 1; i < 4; ++i) EXPECT_EQ(opened[i].first().toString(), "/settings/search");
}

TEST_F(SettingsScreenScene, CategoryPagesHaveTheSearchButtonAndTheColumnIsCentred) {
  for (const char* category : {"account", "services", "about", "playback", "data"}) {
    test::QuickScene scene(engine, kSettingsScreen, 1280, 800, pageOf(category));
    ASSERT_TRUE(scene.root()) << scene.error().toStdString();
    scene.settle();
    EXPECT_TRUE(scene.find("settingsSearchButton")->isVisible()) << category;
    QSignalSpy opened(frameOf(scene), &SettingsScreenModel::opened);
    scene.click(scene.find("settingsSearchButton"));
    EXPECT_EQ(opened.count(), 1) << category;
  }
  // The column is at most 840 wide and the rest is split in two: 841 leaves 0.5 a side, 1240
  // leaves (1240 - 840) / 2 = 200, and at 840 or below the margin is 0 and the column fills the
  // window.
  for (const auto& [width, margin] :
       std::vector<std::pair<int, double>>{{841, 0.5}, {840, 0}, {1240, 200}, {500, 0}}) {
    test::QuickScene scene(engine, kSettingsScreen, width, 800, pageOf("about"));
    ASSERT_TRUE(scene.root());
    scene.settle();
    QQuickItem* section = scene.find("communitySection");
    ASSERT_TRUE(section);
    EXPECT_DOUBLE_EQ(section->mapToScene({0, 0}).x(), margin) << width;
    EXPECT_DOUBLE_EQ(section->width(), width - 2 * margin) << width;
  }
}

TEST_F(SettingsScreenScene, APageOpenedAgainInTheWindowRestoresItsOffset) {
  const char* host = R"(
import QtQuick
Item {
    id: host
    property string category: ""
    property int generation: 0
    Loader {
        id: loader
        anchors.fill: parent
        function reload() {
            loader.setSource("qrc:/qt/qml/Ombrix/Settings/SettingsScreen.qml",
                             { "entry": { "args": { "category": host.category } } })
        }
    }
    onGenerationChanged: loader.reload()
}
)";
  // The window is only 400 high so that the overview has something to scroll. The host stays while
  // its Loader replaces the page, which keeps all the visits in one window.
  test::QuickScene scene(engine, QByteArray(host),
                         QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/Host.qml")),
                         500, 400);
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  auto open = [&](const char* category) {
    // The category must be set before the generation, because the change of generation triggers
    // the reload and the reload reads the category. Raising the number reloads even when the
    // category is unchanged.
    scene.root()->setProperty("category", QString::fromLatin1(category));
    scene.root()->setProperty("generation", scene.root()->property("generation").toInt() + 1);
    scene.settle();
    // setSource replaces the page, so the scroller is looked up anew after each open; a pointer
    // from the page before must not be used.
    return scene.find("settingsScroller");
  };
  QQuickItem* scroller = open("");
  ASSERT_TRUE(scroller);
  // An extent above 200 makes sure that the jump to 180 isn't cut short by the end of the content.
  ASSERT_GT(flickable::maxExtent(scroller, Qt::Vertical), 200);
  flickable::jumpTo(scroller, Qt::Vertical, 180);
  scroller = open("about");
  // Another category starts at the top, so the offset is kept per page and not carried over; the
  // next open shows that the overview's 180 outlived its page.
  EXPECT_EQ(flickable::offset(scroller, Qt::Vertical), 0);
  scroller = open("");
  EXPECT_EQ(flickable::offset(scroller, Qt::Vertical), 180);
}

}  // namespace
}  // namespace ombrix
