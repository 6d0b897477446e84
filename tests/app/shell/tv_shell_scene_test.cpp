// The main shell in TV mode, driven with keys through the real QML scene:
// the rail at every width that widens while it has focus, the moves
// between rail and content, the back ladder on Movies and Home, and the
// quit question. Each tab is a test page of rows of cards (and a slider on
// Home) that registers with the home focus tracker as the home and
// catalogue views do.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string_view>
#include <vector>

#include <QQmlEngine>

#include "app/kit/kit_style.h"
#include "app/shell/main_shell_model.h"
#include "runtime/focus/tv_home_focus_tracker.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/platform_utils.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"

namespace ombrix {
namespace {

const char* kTvShellScene = R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Shell
Item {
    id: root
    required property MainShellModel shellModel
    DirectionalFocusTraversal {}
    TVBackHandler {}
    MainShell {
        objectName: "shell"
        anchors.fill: parent
        model: root.shellModel
        reducedMotion: true
        focus: true
        tabPage: Component {
            Item {
                id: page
                property int tabIndex: 0
                property MainShellModel shell
                property TvShellFocus tvFocus
                readonly property string prefix: "t" + page.tabIndex + "-"
                readonly property bool home: page.tabIndex === 0
                function register() {
                    if (!page.visible) return
                    const rows = page.home ? ["home_featured"] : []
                    rows.push(page.prefix + "row0", page.prefix + "row1")
                    TvHomeFocusTracker.setPageRowOrder(rows)
                    TvHomeFocusTracker.setPageScrollController(pageView)
                    if (page.home) TvHomeFocusTracker.registerSlider(slider)
                    for (let r = 0; r < 2; ++r)
                        TvHomeFocusTracker.restoreFirstCard(rowsView.itemAt(r).firstCard, page.prefix + "row" + r)
                }
                onVisibleChanged: Qt.callLater(page.register)
                Component.onCompleted: {
                    Qt.callLater(page.register)
                    if (page.tabIndex === 1 || page.tabIndex === 2)
                        page.tvFocus.registerContentEntry(page.tabIndex === 1 ? "movies" : "series",
                                                          rowsView.itemAt(0).firstCard)
                }
                Flickable {
                    id: pageView
                    anchors.fill: parent
                    anchors.leftMargin: 48
                    contentHeight: column.height
                    Column {
                        id: column
                        spacing: 16
                        TvFocusable {
                            id: slider
                            objectName: page.prefix + "slider"
                            visible: page.home
                            width: 400; height: page.home ? 120 : 0
                            onSelect: {}
                            onActiveFocusChanged: if (activeFocus) TvHomeFocusTracker.markSliderFocused()
                        }
                        Repeater {
                            id: rowsView
                            model: 2
                            delegate: Flickable {
                                id: rowView
                                required property int index
                                readonly property Item firstCard: cards.count > 0 ? cards.itemAt(0) : null
                                readonly property string rowId: page.prefix + "row" + rowView.index
                                width: 700; height: 80
                                contentWidth: 6 * 110
                                Component.onCompleted: TvHomeFocusTracker.registerRowScrollController(rowView.rowId, rowView)
                                Row {
                                    spacing: 10
                                    Repeater {
                                        id: cards
                                        model: 6
                                        delegate: TvFocusable {
                                            required property int index
                                            objectName: page.prefix + "r" + rowView.index + "c" + index
                                            width: 100; height: 80
                                            borderRadius: 8
                                            onSelect: {}
                                            onActiveFocusChanged: if (activeFocus) TvHomeFocusTracker.registerCard(this, rowView.rowId, index)
                                            Component.onCompleted: if (index === 0) TvHomeFocusTracker.registerFirstCard(this, rowView.rowId)
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
)";

class TvShellScene : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformUtils::setTVOverride(true);
    AppLocalizations::instance().setLocale({"en", ""});
    KitStyle::instance().setReducedMotion(true);
  }
  void TearDown() override {
    scene.reset();
    model.reset();
    PlatformUtils::setTVOverride(std::nullopt);
    TvHomeFocusTracker::reset();
  }
  void load(int width, int height) {
    in.sources = std::vector<SourceSyncFlags>{SourceSyncFlags{}};
    in.addons = std::vector<StremioAddonEntry>{};
    MainShellServices services;
    services.push = [this](const std::string& l) { pushes.push_back(l); };
    services.closeApplication = [this] { ++closes; };
    model = std::make_unique<MainShellModel>(std::move(services), [this] { return in; });
    scene = std::make_unique<test::QuickScene>(
        engine, QByteArray(kTvShellScene),
        QUrl::fromLocalFile(
            QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/shell/ShellUnderTest.qml")),
        width, height, QVariantMap{{"shellModel", QVariant::fromValue(model.get())}});
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    scene->frame();
  }
  QQuickItem* item(const QString& name) {
    QQuickItem* found = scene->find(name);
    EXPECT_TRUE(found) << name.toStdString();
    return found;
  }
  void focus(const QString& name) {
    item(name)->forceActiveFocus(Qt::TabFocusReason);
    scene->settle();
  }
  // A key, then a drawn frame (moves wait for it) and the deferred calls.
  void key(int k) {
    scene->tap(k);
    scene->frame();
    scene->settle();
  }
  qreal railWidth() { return item("sideRail")->width(); }
  int visibleNamed(const QString& name) {
    int count = 0;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
      if (at->objectName() == name && at->isVisible()) ++count;
      for (QQuickItem* child : at->childItems()) walk(child);
    };
    walk(scene->window().contentItem());
    return count;
  }
  QObject* quitDialog() {
    return scene->root()->findChild<QObject*>(QStringLiteral("exitConfirmDialog"));
  }

  MainShellInputs in;
  std::vector<std::string> pushes;
  int closes = 0;
  test::QmlEngine engine;
  std::unique_ptr<MainShellModel> model;
  std::unique_ptr<test::QuickScene> scene;
};

TEST_F(TvShellScene, RailAtEveryWidthOpensWithFocusAndHandsFocusToTheContent) {
  load(500, 900);  // a phone-sized window still gets the rail
  ASSERT_TRUE(model->rail());
  EXPECT_TRUE(item("sideRail")->isVisible());
  EXPECT_FALSE(item("phoneAppBar")->isVisible());
  EXPECT_FALSE(item("side-navigation-toggle")->isVisible());
  // Search is a menu entry; the bottom button of that name does not show.
  EXPECT_EQ(visibleNamed("side-navigation-search"), 1);
  EXPECT_EQ(visibleNamed("side-navigation-calendar"), 0);
  EXPECT_EQ(railWidth(), 88);

  // A card in the content; Left at its row's start goes to the rail, which
  // widens to 224.
  focus("t0-r1c0");
  key(Qt::Key_Left);
  EXPECT_EQ(scene->focusedName(), "side-navigation-home");
  EXPECT_EQ(railWidth(), 224);
  EXPECT_TRUE(model->railExpanded());
  // Up and Down step through the entries and stop at the ends.
  key(Qt::Key_Down);
  EXPECT_EQ(scene->focusedName(), "side-navigation-movies");
  key(Qt::Key_Up);
  key(Qt::Key_Up);
  EXPECT_EQ(scene->focusedName(), "side-navigation-profile");
  key(Qt::Key_Up);
  EXPECT_EQ(scene->focusedName(), "side-navigation-profile");
  // Right goes back to the card left in the content; the rail narrows.
  key(Qt::Key_Right);
  EXPECT_EQ(scene->focusedName(), "t0-r1c0");
  EXPECT_EQ(railWidth(), 88);
  EXPECT_FALSE(model->railExpanded());
  // Escape on the rail does the same.
  key(Qt::Key_Left);
  ASSERT_EQ(scene->focusedName(), "side-navigation-home");
  key(Qt::Key_Escape);
  EXPECT_EQ(scene->focusedName(), "t0-r1c0");
  EXPECT_FALSE(quitDialog()->property("opened").toBool());
}

TEST_F(TvShellScene, BackLadderOnMoviesEndsOnHome) {
  load(1280, 720);
  focus("side-navigation-movies");
  key(Qt::Key_Return);
  ASSERT_EQ(model->activeItem(), "movies");
  // The pending move hands focus to the tab's entry point.
  EXPECT_EQ(scene->focusedName(), "t1-r0c0");

  focus("t1-r1c4");  // the fifth card of the second row
  key(Qt::Key_Escape);
  EXPECT_EQ(scene->focusedName(), "t1-r1c0");
  key(Qt::Key_Escape);
  EXPECT_EQ(scene->focusedName(), "t1-r0c0");
  key(Qt::Key_Escape);
  EXPECT_EQ(model->activeItem(), "home");
  EXPECT_FALSE(quitDialog()->property("opened").toBool());
}

// "Escape" and the remote's back key are one back intent, and a held key
// repeats it: each repeat climbs one more step of the ladder.
TEST_F(TvShellScene, EscapeAndGoBackClimbTheLadderAlikeAndAHeldKeyRepeats) {
  load(1280, 720);
  for (const int back : {Qt::Key_Escape, Qt::Key_Back}) {
    SCOPED_TRACE(back == Qt::Key_Escape ? "Escape" : "GoBack");
    focus("side-navigation-movies");
    key(Qt::Key_Return);
    ASSERT_EQ(model->activeItem(), "movies");
    focus("t1-r1c4");
    key(back);
    EXPECT_EQ(scene->focusedName(), "t1-r1c0");
    key(back);
    EXPECT_EQ(scene->focusedName(), "t1-r0c0");
    key(back);
    EXPECT_EQ(model->activeItem(), "home");

    // Held: the first press and two repeats take the same three steps.
    focus("side-navigation-movies");
    key(Qt::Key_Return);
    ASSERT_EQ(model->activeItem(), "movies");
    focus("t1-r1c4");
    const std::vector<std::string> steps{"t1-r1c0", "t1-r0c0"};
    for (int i = 0; i < 3; ++i) {
      scene->press(back, Qt::NoModifier, i > 0);
      scene->frame();
      scene->settle();
      if (i < 2) {
        EXPECT_EQ(scene->focusedName().toStdString(), steps[i]) << "press " << i;
      }
    }
    scene->release(back);
    EXPECT_EQ(model->activeItem(), "home");
    EXPECT_FALSE(quitDialog()->property("opened").toBool());
  }
}

TEST_F(TvShellScene, BackLadderOnHomeAsksBeforeQuitting) {
  load(1920, 1080);
  focus("t0-r0c3");
  key(Qt::Key_Escape);
  EXPECT_EQ(scene->focusedName(), "t0-r0c0");
  key(Qt::Key_Escape);
  EXPECT_EQ(scene->focusedName(), "t0-slider");
  QObject* dialog = quitDialog();
  ASSERT_TRUE(dialog);
  key(Qt::Key_Escape);
  ASSERT_TRUE(test::processEventsUntil([&] { return dialog->property("opened").toBool(); }));
  scene->settle();
  // "Cancel" has the first focus, in the TV dialog button style.
  ASSERT_EQ(scene->focusedName(), "exitConfirmNo");
  QQuickItem* style = test::QuickScene::findUnder(scene->focused(), "tvDialogButtonStyle");
  ASSERT_TRUE(style);
  EXPECT_TRUE(style->isVisible());
  EXPECT_EQ(style->property("border").value<QObject*>()->property("width").toDouble(), 2.5);
  key(Qt::Key_Return);
  EXPECT_FALSE(dialog->property("opened").toBool());
  EXPECT_EQ(scene->focusedName(), "t0-slider");  // where it was
  EXPECT_EQ(closes, 0);
  // Asked again, "Quit" closes the application.
  key(Qt::Key_Escape);
  ASSERT_TRUE(test::processEventsUntil([&] { return dialog->property("opened").toBool(); }));
  scene->settle();
  key(Qt::Key_Right);
  ASSERT_EQ(scene->focusedName(), "exitConfirmYes");
  key(Qt::Key_Return);
  EXPECT_EQ(closes, 1);
}

TEST_F(TvShellScene, HiddenTabCorrectedHandsFocusToTheNewTabsRailEntry) {
  struct Case {
    const char* tab;      // the chosen tab, hidden afterwards
    const char* focused;  // where focus is when it hides
    const char* expected;
  };
  const Case cases[] = {
      {"movies", "t1-r1c2", "side-navigation-home"},                     // in the content
      {"series", "side-navigation-series", "side-navigation-home"},      // on its own entry
      {"series", "side-navigation-profile", "side-navigation-profile"},  // elsewhere: stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.focused);
    in.menu.hidden.clear();
    load(1280, 720);
    focus(QStringLiteral("side-navigation-") + c.tab);
    key(Qt::Key_Return);
    ASSERT_EQ(model->activeItem(), c.tab);
    focus(c.focused);
    in.menu.hidden = {*appMenuItemFromName(c.tab)};
    model->inputsChanged();
    scene->frame();
    scene->settle();
    EXPECT_EQ(model->selected(), AppMenuItem::home);
    EXPECT_EQ(scene->focusedName().toStdString(), c.expected);
    scene.reset();
    model.reset();
    TvHomeFocusTracker::reset();
  }
}

TEST_F(TvShellScene, MenuChangeKeepsFocusOnItsRailEntry) {
  struct Case {
    std::set<AppMenuItem> hiddenBefore;
    std::set<AppMenuItem> hiddenAfter;
    const char* focused;   // a rail entry other than the active tab's
    const char* expected;  // where focus is after the change
    const char* below;     // what Down reaches from there
  };
  const Case cases[] = {
      // Another entry goes, or comes back: the focused entry keeps focus.
      {{}, {AppMenuItem::series}, "movies", "movies", "live"},
      {{AppMenuItem::series}, {}, "movies", "movies", "series"},
      {{}, {AppMenuItem::lists, AppMenuItem::live}, "series", "series", "search"},
      // The focused entry goes: the one below takes focus, above for the last.
      {{}, {AppMenuItem::movies}, "movies", "series", "live"},
      {{}, {AppMenuItem::search}, "search", "lists", "settings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.focused);
    in.menu.hidden = c.hiddenBefore;
    load(1280, 720);
    ASSERT_EQ(model->activeItem(), "home");
    const QString focused = QStringLiteral("side-navigation-") + c.focused;
    focus(focused);
    QQuickItem* entry = scene->focused();
    in.menu.hidden = c.hiddenAfter;
    model->inputsChanged();
    scene->frame();
    scene->settle();
    EXPECT_EQ(scene->focusedName().toStdString(), std::string("side-navigation-") + c.expected);
    if (std::string_view(c.focused) == c.expected) {
      EXPECT_EQ(scene->focused(), entry);  // the same entry, not a new one
    }
    EXPECT_EQ(railWidth(), 224);  // the rail stays open
    key(Qt::Key_Down);
    EXPECT_EQ(scene->focusedName().toStdString(), std::string("side-navigation-") + c.below);
    scene.reset();
    model.reset();
    TvHomeFocusTracker::reset();
  }
}

}  // namespace
}  // namespace ombrix
