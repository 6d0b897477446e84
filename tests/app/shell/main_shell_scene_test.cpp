// The real main shell in a QML scene, driven with keys and the mouse: the
// side rail (toggle, Tab containment, Escape, destinations, scrim, focus
// leaving) on a wide window, the dock, back and the quit question on a
// narrow one.
#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <vector>

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>

#include "app/kit/kit_style.h"
#include "app/shell/main_shell_model.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/theme/theme.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"

namespace ombrix {
namespace {

// The shell with the window's back keys and arrow and Tab moves, written
// as if it were a page beside it.
const char* kScene = R"(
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
    }
}
)";

// The shell with a page of its own in every tab, made as the real tabs
// are; its first item sits at the page's start.
const char* kPagesScene = R"(
import QtQuick
import Ombrix.Shell
Item {
    id: root
    required property MainShellModel shellModel
    MainShell {
        anchors.fill: parent
        model: root.shellModel
        reducedMotion: true
        focus: true
        tabPage: Component {
            Item {
                id: page
                property int tabIndex
                property var shell
                property var tvFocus
                objectName: "tabPage-" + page.tabIndex
                Rectangle {
                    objectName: "tabPageFirst-" + page.tabIndex
                    anchors.left: parent.left
                    width: 40
                    height: 40
                }
            }
        }
    }
}
)";

class MainShellScene : public ::testing::Test {
 protected:
  void SetUp() override {
    AppLocalizations::instance().setLocale({"en", ""});
    KitStyle::instance().setReducedMotion(true);
  }
  void TearDown() override { AppLocalizations::instance().setLocale({"en", ""}); }
  void load(int width, int height, const char* qml = kScene) {
    in.sources = std::vector<SourceSyncFlags>{SourceSyncFlags{}};
    in.addons = std::vector<StremioAddonEntry>{};
    MainShellServices services;
    services.push = [this](const std::string& l) { pushes.push_back(l); };
    services.closeApplication = [this] { ++closes; };
    model = std::make_unique<MainShellModel>(std::move(services), [this] { return in; });
    scene = std::make_unique<test::QuickScene>(
        engine, QByteArray(qml),
        QUrl::fromLocalFile(
            QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/shell/ShellUnderTest.qml")),
        width, height, QVariantMap{{"shellModel", QVariant::fromValue(model.get())}});
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
  }
  QQuickItem* item(const char* name) {
    QQuickItem* found = scene->find(QString::fromUtf8(name));
    EXPECT_TRUE(found) << name;
    return found;
  }
  bool focusInRail() {
    for (QQuickItem* at = scene->focused(); at; at = at->parentItem()) {
      if (at->objectName() == QLatin1String("sideRail")) return true;
    }
    return false;
  }
  qreal railWidth() { return item("sideRail")->width(); }
  QRectF sceneRect(const char* name) {
    QQuickItem* at = item(name);
    return at->mapRectToScene(QRectF(0, 0, at->width(), at->height()));
  }
  // Where an item's left and right edges are in the window.
  qreal leftOf(const char* name) { return item(name)->mapToScene(QPointF(0, 0)).x(); }
  qreal rightOf(const char* name) {
    QQuickItem* at = item(name);
    return at->mapToScene(QPointF(at->width(), 0)).x();
  }
  // As the application's window does: a right-to-left layout mirrors every
  // view from the window's root down, popups included.
  void mirrorLikeTheWindow() {
    const bool mirrored = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    for (const char* name : {"LayoutMirroring.enabled", "LayoutMirroring.childrenInherit"}) {
      QQmlProperty(scene->window().contentItem(), QString::fromLatin1(name),
                   qmlContext(scene->root()))
          .write(mirrored);
    }
  }
  void switchTo(const char* language) {
    AppLocalizations::instance().setLocale({language, ""});
    mirrorLikeTheWindow();
    scene->frame();
    scene->settle();
  }
  // The quit question: a popup, outside the visual tree until it opens.
  QObject* quitDialog() {
    auto* found = scene->root()->findChild<QObject*>(QStringLiteral("exitConfirmDialog"));
    EXPECT_TRUE(found);
    return found;
  }

  MainShellInputs in;
  std::vector<std::string> pushes;
  int closes = 0;
  test::QmlEngine engine;
  std::unique_ptr<MainShellModel> model;
  std::unique_ptr<test::QuickScene> scene;
};

TEST_F(MainShellScene, RailExpandsCollapsesAndKeepsTabInsideWhileWide) {
  load(1280, 800);
  EXPECT_TRUE(model->rail());
  EXPECT_FALSE(item("phoneAppBar")->isVisible());
  EXPECT_EQ(railWidth(), 88);
  EXPECT_FALSE(item("railPanel")->isVisible());
  EXPECT_EQ(item("side-navigation-profile")->property("label").toString(), "Manage profiles");

  // The toggle widens it and takes focus.
  scene->click(item("side-navigation-toggle"));
  EXPECT_EQ(railWidth(), 248);
  EXPECT_TRUE(model->railExpanded());
  EXPECT_EQ(scene->focusedName(), "side-navigation-toggle");
  // Wide: Tab goes round inside the rail (profile, toggle, four tabs,
  // search, settings).
  for (int i = 0; i < 8; ++i) {
    scene->tap(Qt::Key_Tab);
    EXPECT_TRUE(focusInRail()) << "Tab " << i;
  }
  EXPECT_EQ(scene->focusedName(), "side-navigation-toggle");
  // Escape collapses it and leaves focus on the toggle.
  scene->tap(Qt::Key_Down);
  scene->tap(Qt::Key_Escape);
  EXPECT_EQ(railWidth(), 88);
  EXPECT_FALSE(model->railExpanded());
  EXPECT_EQ(scene->focusedName(), "side-navigation-toggle");
  // Narrow: Tab from the last entry leaves the rail.
  item("side-navigation-settings")->forceActiveFocus(Qt::TabFocusReason);
  scene->tap(Qt::Key_Tab);
  EXPECT_FALSE(focusInRail());

  // Choosing a destination while wide collapses the rail and changes the tab.
  scene->click(item("side-navigation-toggle"));
  scene->click(item("side-navigation-movies"));
  EXPECT_FALSE(model->railExpanded());
  EXPECT_EQ(railWidth(), 88);
  EXPECT_EQ(model->activeItem(), "movies");
  EXPECT_TRUE(model->builtTabs() & 2);
  // The calendar entry shows on Series only.
  EXPECT_FALSE(item("side-navigation-calendar")->isVisible());
  scene->click(item("side-navigation-series"));
  EXPECT_TRUE(item("side-navigation-calendar")->isVisible());
  scene->click(item("side-navigation-calendar"));
  scene->click(item("side-navigation-search"));
  EXPECT_EQ(pushes, (std::vector<std::string>{"/series-calendar", "/search"}));
  EXPECT_EQ(model->activeItem(), "series");

  // A tap on the scrim collapses it.
  scene->click(item("side-navigation-toggle"));
  ASSERT_TRUE(model->railExpanded());
  scene->click(item("wide-navigation-scrim"), Qt::LeftButton, QPointF(900, 400));
  EXPECT_FALSE(model->railExpanded());
  EXPECT_EQ(railWidth(), 88);
  // Focus leaving another way collapses it.
  scene->click(item("side-navigation-toggle"));
  ASSERT_TRUE(model->railExpanded());
  item("home-content")->forceActiveFocus(Qt::OtherFocusReason);
  scene->settle();
  EXPECT_FALSE(model->railExpanded());
  // Back is not intercepted beside the rail: no quit question.
  scene->tap(Qt::Key_Escape);
  ASSERT_TRUE(quitDialog());
  EXPECT_FALSE(quitDialog()->property("opened").toBool());
}

// Down from the avatar walks the rail's entries (Up walks back); a
// tooltip opens beside its entry, never over the entry above or below, and
// only for a pointer that moved there: the rail widening from the keyboard
// under a still pointer raises none.
TEST_F(MainShellScene, RailArrowsWalkItsEntriesAndTooltipsSitBesideThem) {
  load(1280, 800);
  scene->frame();
  const std::vector<QString> order{"side-navigation-profile", "side-navigation-toggle",
                                   "side-navigation-home",    "side-navigation-movies",
                                   "side-navigation-series",  "side-navigation-live",
                                   "side-navigation-search",  "side-navigation-settings"};
  item("side-navigation-profile")->forceActiveFocus(Qt::TabFocusReason);
  for (size_t i = 1; i < order.size(); ++i) {
    scene->tap(Qt::Key_Down);
    EXPECT_EQ(scene->focusedName(), order[i]);
  }
  for (size_t i = order.size() - 1; i-- > 0;) {
    scene->tap(Qt::Key_Up);
    EXPECT_EQ(scene->focusedName(), order[i]);
  }

  const auto tooltipOf = [](QQuickItem* entry) {
    return entry->findChild<QObject*>(QStringLiteral("railTooltip"));
  };
  const auto sceneRectOf = [](QQuickItem* at) {
    return QRectF(at->mapToScene(QPointF(0, 0)), at->size());
  };
  QQuickItem* movies = item("side-navigation-movies");
  const QPointF centre = movies->mapToScene(QPointF(movies->width() / 2, movies->height() / 2));
  QTest::mouseMove(&scene->window(), (centre - QPointF(0, 4)).toPoint());
  QTest::mouseMove(&scene->window(), centre.toPoint());
  scene->settle();
  QObject* tip = tooltipOf(movies);
  ASSERT_TRUE(tip);
  EXPECT_TRUE(tip->property("shown").toBool());
  // Placed once it opens (after its delay).
  ASSERT_TRUE(test::processEventsUntil([&] { return tip->property("opened").toBool(); }));
  const QRectF tipRect(
      movies->mapToScene(QPointF(tip->property("x").toReal(), tip->property("y").toReal())),
      QSizeF(tip->property("width").toReal(), tip->property("height").toReal()));
  for (const char* neighbour : {"side-navigation-home", "side-navigation-series"}) {
    EXPECT_FALSE(tipRect.intersects(sceneRectOf(item(neighbour)))) << neighbour;
  }
  EXPECT_GE(tipRect.left(), sceneRectOf(movies).right());
  EXPECT_NEAR(tipRect.center().y(), centre.y(), 1);

  // The pointer rests over the content beside the avatar; the toggle,
  // pressed from the keyboard, widens the rail under it.
  QQuickItem* profile = item("side-navigation-profile");
  const QPoint beside =
      profile->mapToScene(QPointF(profile->width() + 60, profile->height() / 2)).toPoint();
  QTest::mouseMove(&scene->window(), beside);
  scene->settle();
  item("side-navigation-toggle")->forceActiveFocus(Qt::TabFocusReason);
  scene->tap(Qt::Key_Return);
  ASSERT_EQ(railWidth(), 248);
  scene->frame();
  scene->settle();
  scene->frame();
  ASSERT_TRUE(profile->property("hovered").toBool());
  EXPECT_FALSE(tooltipOf(profile)->property("shown").toBool());
  // Once the pointer moves over it, its tooltip shows.
  QTest::mouseMove(&scene->window(), beside + QPoint(0, 3));
  scene->settle();
  EXPECT_TRUE(tooltipOf(profile)->property("shown").toBool());
}

// Each new visit of Live replaces its tab's view; the view on its way out
// binds nothing to a parent it no longer has (on TV as on the desktop).
TEST_F(MainShellScene, ANewLiveVisitReplacesItsTabWithoutBindingErrors) {
  for (const bool tv : {false, true}) {
    SCOPED_TRACE(tv ? "TV" : "desktop");
    PlatformUtils::setTVOverride(tv);
    test::QmlWarnings warnings(engine);
    load(1280, 800);
    for (const char* tab : {"live", "home", "live", "movies", "live"}) {
      model->select(QString::fromLatin1(tab));
      scene->frame();
      scene->settle();
    }
    EXPECT_EQ(model->liveGeneration(), 3);
    EXPECT_FALSE(warnings.text().find("MainShell.qml") != std::string::npos) << warnings.text();
    scene.reset();
    model.reset();
    PlatformUtils::setTVOverride(std::nullopt);
  }
}

TEST_F(MainShellScene, AFocusedRailEntryScrollsIntoViewOfAShortRail) {
  load(1280, 360);
  QQuickItem* scroller = item("railScroller");
  auto fullyShown = [&](const char* name) {
    const QRectF r = item(name)->mapRectToItem(
        scroller, QRectF(0, 0, item(name)->width(), item(name)->height()));
    return r.top() >= -0.5 && r.bottom() <= scroller->height() + 0.5;
  };
  ASSERT_GT(scroller->property("contentHeight").toDouble(), scroller->height());
  EXPECT_FALSE(fullyShown("side-navigation-settings"));
  // Below the view: its bottom comes to the view's bottom.
  item("side-navigation-settings")->forceActiveFocus(Qt::TabFocusReason);
  scene->frame();
  scene->settle();
  EXPECT_TRUE(fullyShown("side-navigation-settings"));
  const double down = scroller->property("contentY").toDouble();
  EXPECT_GT(down, 0);
  // Above it: its top to the view's top.
  item("side-navigation-profile")->forceActiveFocus(Qt::TabFocusReason);
  scene->frame();
  scene->settle();
  EXPECT_TRUE(fullyShown("side-navigation-profile"));
  EXPECT_NEAR(item("side-navigation-profile")->mapToItem(scroller, QPointF(0, 0)).y(), 0, 0.5);
  EXPECT_LT(scroller->property("contentY").toDouble(), down);
}

TEST_F(MainShellScene, PhoneDockBackAndTheQuitQuestion) {
  load(500, 900);
  EXPECT_FALSE(model->rail());
  EXPECT_FALSE(item("sideRail")->isVisible());
  ASSERT_TRUE(item("phoneAppBar")->isVisible());

  scene->click(item("dock-movies"));
  EXPECT_EQ(model->activeItem(), "movies");
  EXPECT_FALSE(item("appBarCalendar")->isVisible());
  scene->click(item("dock-series"));
  EXPECT_TRUE(item("appBarCalendar")->isVisible());
  // Back on Series goes Home; back on Home asks.
  scene->tap(Qt::Key_Escape);
  EXPECT_EQ(model->activeItem(), "home");
  QObject* dialog = quitDialog();
  ASSERT_TRUE(dialog);
  scene->tap(Qt::Key_Escape);
  ASSERT_TRUE(test::processEventsUntil([&] { return dialog->property("opened").toBool(); }));
  scene->settle();
  EXPECT_EQ(scene->focusedName(), "exitConfirmNo");
  scene->tap(Qt::Key_Return);
  EXPECT_FALSE(dialog->property("opened").toBool());
  EXPECT_EQ(closes, 0);
  scene->tap(Qt::Key_Escape);
  ASSERT_TRUE(test::processEventsUntil([&] { return dialog->property("opened").toBool(); }));
  scene->click(item("exitConfirmYes"));
  EXPECT_EQ(closes, 1);
}

// Over the Home hero the phone app bar is clear and its logo name, search
// and settings icons are white with the hero's shadows; once the feed has
// passed the hero, all of them take the theme's text colour without shadows.
TEST_F(MainShellScene, TheAppBarOverTheHomeHeroIsClearWithWhiteShadowedContent) {
  in.heroItems = true;
  load(500, 900);
  const auto shadowCopies = [](QQuickItem* at) {
    int n = 0;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
      n += i->objectName() == QLatin1String("shadowCopy") && i->isVisible();
      for (QQuickItem* child : i->childItems()) walk(child);
    };
    walk(at);
    return n;
  };
  const char* content[] = {"appBarLogoName", "appBarSearchIcon", "appBarSettingsIcon"};
  EXPECT_EQ(item("phoneAppBar")->property("color").value<QColor>().alpha(), 0);
  for (const char* name : content) {
    SCOPED_TRACE(name);
    QQuickItem* at = item(name);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->property("color").value<QColor>(), QColor(Qt::white));
    EXPECT_GT(shadowCopies(at), 0);
  }
  model->feedScrolled(0, 2000, true);
  scene->settle();
  EXPECT_EQ(item("phoneAppBar")->property("color").value<QColor>(),
            Theme::instance().scaffoldBackground());
  for (const char* name : content) {
    SCOPED_TRACE(name);
    QQuickItem* at = item(name);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->property("color").value<QColor>(), Theme::instance().text());
    EXPECT_EQ(shadowCopies(at), 0);
  }
}

TEST_F(MainShellScene, TheFloatingDockCompactsOnUserScrollsAndReselectionScrollsBack) {
  load(500, 900);
  QQuickItem* dock = item("dock");
  const qreal fullWidth = dock->width();
  EXPECT_EQ(fullWidth, 468);
  // The user drags the Home feed down.
  QQuickItem* feed = item("feed-0");
  auto scrollDown = [&] {
    scene->drag(QPointF(250, 600), QPointF(250, 200));
    ASSERT_TRUE(test::processEventsUntil([&] { return !feed->property("moving").toBool(); }));
    scene->settle();
  };
  scrollDown();
  EXPECT_TRUE(model->dockCompact());
  EXPECT_GT(feed->property("contentY").toDouble(), 80);
  EXPECT_EQ(dock->width(), 4 * 56 + 10);
  // Home again: its feed goes back to the start and the dock expands.
  scene->click(item("dock-home"));
  EXPECT_FALSE(model->dockCompact());
  EXPECT_EQ(dock->width(), fullWidth);
  EXPECT_LE(feed->property("contentY").toDouble() - feed->property("originY").toDouble(), 0.5);

  // The attached bar never compacts.
  in.floatingDock = false;
  model->inputsChanged();
  scrollDown();
  EXPECT_TRUE(model->dockCompact());
  EXPECT_EQ(dock->width(), 500);
}

// Arabic mirrors the shown shell at once and English turns it back: the
// rail at the start edge (its panel glyph pointing the way it moves), the
// content beside it, and the arrow keys move along the rail and into the
// content the way they read.
TEST_F(MainShellScene, ArabicMirrorsTheRailAndBackWhileShown) {
  load(1280, 800);
  EXPECT_EQ(leftOf("sideRail"), 0);
  EXPECT_EQ(item("side-navigation-toggle")->property("symbol").toInt(), 9);  // PanelLeftOpen

  for (const char* language : {"ar", "en"}) {
    switchTo(language);
    const bool rtl = std::string_view(language) == "ar";
    SCOPED_TRACE(language);
    EXPECT_EQ(item("side-navigation-profile")->property("semanticLabel").toString(),
              AppLocalizations::instance().manageProfiles());
    // The rail at the start edge, the feed after it.
    EXPECT_EQ(rtl ? rightOf("sideRail") : leftOf("sideRail"), rtl ? 1280 : 0);
    EXPECT_EQ(rtl ? rightOf("railPanel") : leftOf("railPanel"), rtl ? 1280 - 12 : 12);
    EXPECT_EQ(item("side-navigation-toggle")->property("symbol").toInt(), rtl ? 8 : 9);

    // Down the rail from the toggle to Movies, Enter, then the next key
    // (ArrowLeft in Arabic) leaves the rail for the content and the
    // previous key comes back.
    item("side-navigation-toggle")->forceActiveFocus(Qt::TabFocusReason);
    scene->tap(Qt::Key_Down);
    scene->tap(Qt::Key_Down);
    EXPECT_EQ(scene->focusedName(), "side-navigation-movies");
    scene->tap(Qt::Key_Return);
    EXPECT_EQ(model->activeItem(), "movies");
    const Qt::Key next = rtl ? Qt::Key_Left : Qt::Key_Right;
    const Qt::Key previous = rtl ? Qt::Key_Right : Qt::Key_Left;
    scene->tap(next);
    EXPECT_FALSE(focusInRail()) << scene->focusedName().toStdString();
    scene->tap(previous);
    EXPECT_TRUE(focusInRail()) << scene->focusedName().toStdString();
    // Wide, the panel opens towards the content and the glyph turns.
    scene->click(item("side-navigation-toggle"));
    EXPECT_EQ(railWidth(), 248);
    EXPECT_EQ(rtl ? rightOf("sideRail") : leftOf("sideRail"), rtl ? 1280 : 0);
    EXPECT_EQ(item("side-navigation-toggle")->property("symbol").toInt(), rtl ? 9 : 8);
    scene->tap(Qt::Key_Escape);
    EXPECT_EQ(railWidth(), 88);
    scene->click(item("side-navigation-home"));
  }
}

// A tab's own page leaves the collapsed rail its room on the rail's side:
// in Arabic the rail stands at the right edge and the page runs from the
// left edge up to it, its first item at the reading start beside the rail.
TEST_F(MainShellScene, ATabsPageLeavesTheRailItsRoomOnTheRailsSide) {
  for (const char* language : {"en", "ar"}) {
    SCOPED_TRACE(language);
    const bool rtl = std::string_view(language) == "ar";
    AppLocalizations::instance().setLocale({language, ""});
    load(1280, 800, kPagesScene);
    for (const char* tab : {"movies", "series"}) {
      SCOPED_TRACE(tab);
      model->select(QString::fromLatin1(tab));
      scene->frame();
      scene->settle();
      const int index = model->activeIndex();
      const QByteArray page = "tabPage-" + QByteArray::number(index);
      const QByteArray first = "tabPageFirst-" + QByteArray::number(index);
      const QRectF rail = sceneRect("sideRail");
      EXPECT_EQ(rtl ? rail.right() : rail.left(), rtl ? 1280 : 0);
      EXPECT_FALSE(rail.intersects(sceneRect(page))) << "the page under the rail";
      EXPECT_EQ(sceneRect(page).width(), 1280 - 88);
      EXPECT_EQ(rtl ? sceneRect(first).right() : sceneRect(first).left(), rtl ? 1280 - 88 : 88);
    }
    scene.reset();
    model.reset();
  }
}

// The dock mirrors too: the first destination at the start edge (right in
// Arabic), its highlight under the chosen one, and the arrows move to the
// neighbour they point at.
TEST_F(MainShellScene, ArabicMirrorsTheDockAndItsArrowKeys) {
  load(500, 900);
  for (const char* language : {"ar", "en", "ar"}) {
    switchTo(language);
    const bool rtl = std::string_view(language) == "ar";
    SCOPED_TRACE(language);
    EXPECT_EQ(rtl, leftOf("dock-home") > leftOf("dock-movies"));
    EXPECT_EQ(rtl, leftOf("dock-movies") > leftOf("dock-series"));
    EXPECT_EQ(rtl, leftOf("appBarSettings") < 250);

    item("dock-home")->forceActiveFocus(Qt::TabFocusReason);
    scene->tap(rtl ? Qt::Key_Left : Qt::Key_Right);
    EXPECT_EQ(scene->focusedName(), "dock-movies");
    scene->tap(Qt::Key_Return);
    EXPECT_EQ(model->activeItem(), "movies");
    scene->frame();
    EXPECT_EQ(leftOf("dockHighlight"), leftOf("dock-movies"));
    scene->tap(rtl ? Qt::Key_Right : Qt::Key_Left);
    EXPECT_EQ(scene->focusedName(), "dock-home");
    scene->tap(Qt::Key_Return);
    EXPECT_EQ(model->activeItem(), "home");
  }
  // Popups mirror with the views: the quit question on Home.
  scene->tap(Qt::Key_Escape);
  QObject* dialog = quitDialog();
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(test::processEventsUntil([&] { return dialog->property("opened").toBool(); }));
  EXPECT_TRUE(dialog->property("mirrored").toBool());
}

}  // namespace
}  // namespace ombrix
