// The home hero in a real scene at 1280×800: Tab reaches the Info button
// and Enter opens the title, the next arrow shows the second title, hover
// holds the automatic move on the fake clock and leaving lets it run 8 s
// later; under the TV flag inside the shell, the slider takes the focus
// when the cover goes, the remote pages and opens, and back from the rail
// returns to the slider.
#include <gtest/gtest.h>

#include <QFont>
#include <QQuickItem>
#include <QTest>

#include "app/home/home_hero_model.h"
#include "app/kit/kit_style.h"
#include "app/shell/main_shell_model.h"
#include "base/async/clock.h"
#include "runtime/focus/tv_home_focus_tracker.h"
#include "runtime/l10n/app_localizations.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

// The extra focus scope sits at y 700, under the hero, and gives the keyboard focus a place to go
// outside it.
const char* kHeroDesktopScene = R"(
import QtQuick
import Ombrix.Home
Item {
    id: root
    required property HomeHeroModel hero
    HomeHero { objectName: "hero"; model: root.hero; width: root.width }
    FocusScope {
        objectName: "below"
        y: 700; width: 100; height: 40
        activeFocusOnTab: true
    }
}
)";

// The desktop hero under a layout direction of the test's choice.
const char* kHeroDirectionScene = R"(
import QtQuick
import Ombrix.Home
Item {
    id: root
    required property HomeHeroModel hero
    required property bool mirrored
    LayoutMirroring.enabled: root.mirrored
    LayoutMirroring.childrenInherit: true
    HomeHero { objectName: "hero"; model: root.hero; width: root.width }
}
)";

// Puts the hero on the shell's first tab, starting covered, so the test decides when the slider
// may take the focus. The page registers "home_featured" as its row order for the focus tracker,
// and the hero's moveLeft signal is passed to the shell's focus object, which moves to the menu.
// Both steps are tied to tab 0, so other tabs don't show the hero or register a row.
const char* kHeroTvScene = R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Shell
import Ombrix.Home
Item {
    id: root
    required property MainShellModel shellModel
    required property HomeHeroModel hero
    property bool covered: true
    DirectionalFocusTraversal {}
    TVBackHandler {}
    MainShell {
        id: shell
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
                Component.onCompleted: if (page.tabIndex === 0) TvHomeFocusTracker.setPageRowOrder(["home_featured"])
                HomeHero {
                    visible: page.tabIndex === 0
                    model: root.hero
                    width: page.width
                    tabActive: page.tabIndex === 0
                    Connections {
                        target: root.hero
                        function onMoveLeft() { page.tvFocus.moveLeftToMenu() }
                    }
                }
            }
        }
    }
    TvSliderFocusHandBack { covered: root.covered; scope: shell }
}
)";

// The root is the scrolling list itself and is handed to the hero as its feed, so a test scrolls
// by setting contentY on the root. The content is 3000 high to leave room for that.
const char* kHeroPhoneScene = R"(
import QtQuick
import Ombrix.Home
Flickable {
    id: root
    required property HomeHeroModel hero
    contentHeight: 3000
    HomeHero { objectName: "hero"; model: root.hero; width: root.width; feed: root }
}
)";

// Ids and names follow the index alone, so title 1 is the same in a list of two as in a list of
// five. The tests use this to work out the expected route from a shorter list.
std::vector<Channel> heroSceneTitles(int n) {
  std::vector<Channel> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    out.push_back(Channel{.id = "h" + std::to_string(i),
                          .sourceId = "s1",
                          .name = "Hero " + std::to_string(i),
                          .streamUrl = "",
                          .type = "movie",
                          .createdAt = DateTime::local(2025, 1, 1)});
  }
  return out;
}

// Holds the models and the scene that shows them. The scene's items are bound to the models
// through raw pointers, so a scene has to go before the hero or shell it was built with, both at
// the end and when a test builds a second one.
class HomeHeroScene : public ::testing::Test {
 protected:
  // Language and reduced motion are kept in process-wide objects, and the remote test turns
  // reduced motion on, so each test sets both anew.
  void SetUp() override {
    AppLocalizations::instance().setLocale({"en", ""});
    KitStyle::instance().setReducedMotion(false);
  }
  // Takes the scene down first, then the models it points to, and last clears the focus tracker,
  // which is shared between tests and would keep the row order of the TV page.
  void TearDown() override {
    scene.reset();
    hero.reset();
    shell.reset();
    TvHomeFocusTracker::reset();
  }
  // Replaces the hero, so no scene may still be showing the old one when this is called. The phone
  // flag sets both mobile options, and no menu service is given: in the TV scene the move to the
  // menu runs through the model's signal instead.
  void makeHero(bool tv, bool phone = false) {
    HomeHeroModel::Services s;
    s.clock = &clock;
    s.push = [this](const std::string& route) { pushed.push_back(route); };
    hero = std::make_unique<HomeHeroModel>(
        std::move(s),
        HeroSliderController::Options{.tv = tv, .mobilePlatform = phone, .mobileMotion = phone});
    hero->setItems(heroSceneTitles(5));
  }
  int current() const { return hero->slider()->currentIndex(); }
  // Waits (real time) for the pager's animation to bring `index` in.
  bool shows(int index) {
    // The index alone doesn't show that the move is over, so the pager must also be at rest with
    // the displayed page within 0.001 of the target. The fake clock stands still during this wait,
    // so the automatic move can't start by itself.
    return test::processEventsUntil([&] {
      return current() == index && !hero->slider()->pagerScrolling() &&
             std::abs(hero->slider()->displayPage() - index) < 0.001;
    });
  }

  FakeClock clock;
  test::QmlEngine qml;
  std::unique_ptr<HomeHeroModel> hero;
  std::unique_ptr<MainShellModel> shell;
  std::unique_ptr<test::QuickScene> scene;
  std::vector<std::string> pushed;
};

TEST_F(HomeHeroScene, KeysArrowsAndHoverDriveTheWideHero) {
  makeHero(false);
  scene = std::make_unique<test::QuickScene>(
      qml, QByteArray(kHeroDesktopScene),
      QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/home/HeroScene.qml")), 1280,
      800, QVariantMap{{"hero", QVariant::fromValue(hero.get())}});
  ASSERT_TRUE(scene->root()) << scene->error().toStdString();
  scene->frame();
  ASSERT_TRUE(hero->slider()->wide());
  // The same 0.66 of the height as in the model's wide layout: 0.66 * 800 = 528. The mouse
  // positions below rely on it.
  EXPECT_DOUBLE_EQ(scene->find("hero")->height(), 528);

  scene->tap(Qt::Key_Tab);
  ASSERT_EQ(scene->focusedName(), "wide-featured-action");
  scene->tap(Qt::Key_Return);
  EXPECT_EQ(pushed, (std::vector<std::string>{heroSceneTitles(1)[0].detailRoute()}));

  // Takes the focus off the Info button, so the steps from here on test the pointer alone.
  scene->find("below")->forceActiveFocus();
  scene->click(scene->find("heroNextArrow"));
  ASSERT_TRUE(shows(1));
  // The current title's bar is 24 wide and the others 6, so the two widths together show that the
  // mark has left the first title.
  EXPECT_DOUBLE_EQ(scene->find("wide-featured-indicator-1")->width(), 24) << "the strip moved";
  EXPECT_DOUBLE_EQ(scene->find("wide-featured-indicator-0")->width(), 6);

  QQuickItem* heroItem = scene->find("hero");
  // The point (640, 200) lies inside the hero, which ends at 528.
  QTest::mouseMove(&scene->window(), heroItem->mapToScene(QPointF(640, 200)).toPoint());
  scene->settle();
  ASSERT_TRUE(hero->slider()->hovered());
  // Far more than the 8 s of an automatic move, so a hero that ignored the hover would have turned
  // its page by now.
  clock.advance(20s);
  scene->settle();
  EXPECT_EQ(current(), 1) << "no move while the pointer is over the hero";
  EXPECT_FALSE(hero->slider()->pagerScrolling());

  // At y 760 the pointer is below the hero but still inside the window, which ends the hover.
  QTest::mouseMove(&scene->window(), QPoint(640, 760));
  scene->settle();
  ASSERT_FALSE(hero->slider()->hovered());
  // The wait starts afresh when the pointer leaves; the 20 s spent hovering don't count towards
  // it. 7.9 s is just short of the move, and the 0.1 s that follows makes it 8.
  clock.advance(7900ms);
  scene->settle();
  EXPECT_FALSE(hero->slider()->pagerScrolling());
  clock.advance(100ms);
  EXPECT_TRUE(shows(2)) << "the hero moves 8 s after the pointer left";
}

// The wide text column keeps to its start side and the action row mirrors
// as one piece: Info on the start side, the
// page strip after it, the arrows at the end, none over another, and each
// arrow pointing the way its page lies.
TEST_F(HomeHeroScene, TheActionRowRunsFromTheStartSideInEitherDirection) {
  // Both directions run through the same steps with a new hero and scene, so a result of the first
  // pass can't leak into the second.
  for (const bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "right to left" : "left to right");
    makeHero(false);
    scene = std::make_unique<test::QuickScene>(
        qml, QByteArray(kHeroDirectionScene),
        QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/home/HeroScene.qml")),
        1280, 800, QVariantMap{{"hero", QVariant::fromValue(hero.get())}, {"mirrored", mirrored}});
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    scene->frame();
    // Gives the left and right edges of an item in the scene. A missing item fails the check and
    // gives (0, 0), so the test goes on without touching a null pointer.
    const auto span = [&](const char* name) {
      QQuickItem* item = scene->find(QString::fromLatin1(name));
      EXPECT_TRUE(item && item->isVisible()) << name;
      if (!item) return std::pair<qreal, qreal>(0, 0);
      const qreal left = item->mapToScene(QPointF(0, 0)).x();
      return std::pair(left, left + item->width());
    };
    const auto info = span("wide-featured-action");
    const auto strip = span("wideFeaturedStrip");
    const auto previous = span("heroPreviousArrow");
    const auto next = span("heroNextArrow");
    // The arrow's picture is taken to be the button's first child, so adding an item before it in
    // the button would break the rotation checks.
    QQuickItem* nextGlyph = scene->find("heroNextArrow")->childItems().value(0);
    ASSERT_TRUE(nextGlyph);
    // The mirrored limits are the same ones seen from the other edge: an arrow ending past 1100 of
    // 1280 becomes one starting before 1280 - 1100 = 180. The glyph itself is turned by 180
    // degrees, as the next page then lies to the left.
    if (!mirrored) {
      EXPECT_LT(info.second, strip.first);
      EXPECT_LT(strip.second, previous.first);
      EXPECT_LT(previous.second, next.first);
      EXPECT_GT(next.second, 1100);
      EXPECT_EQ(nextGlyph->rotation(), 0);
    } else {
      EXPECT_GT(info.first, strip.second);
      EXPECT_GT(strip.first, previous.second);
      EXPECT_GT(previous.first, next.second);
      EXPECT_LT(next.first, 180);
      EXPECT_GT(info.second, 1100);
      EXPECT_EQ(nextGlyph->rotation(), 180);
    }
    // Every line of the text column keeps to its start side.
    EXPECT_EQ(scene->find("wideFeaturedMetadata")->property("effectiveHorizontalAlignment").toInt(),
              mirrored ? Qt::AlignRight : Qt::AlignLeft);
    // Spaced capitals in Latin; Arabic letters stay joined.
    EXPECT_EQ(scene->find("wideFeaturedLabel")->property("font").value<QFont>().letterSpacing(),
              mirrored ? 0 : 2);
    // The first title's bar is the one at the start side.
    const auto first = span("wide-featured-indicator-0");
    const auto second = span("wide-featured-indicator-1");
    // One check for both directions: the first bar is left of the second in left-to-right text and
    // right of it when mirrored.
    EXPECT_EQ(first.first < second.first, !mirrored);
    // The next round replaces the hero, so this round's scene must be gone by then.
    scene.reset();
  }
}

// Titles that come after the first one bring the page strip and the
// arrows at once (the first popular list often arrives before the other).
TEST_F(HomeHeroScene, TheActionRowFollowsTheTitlesThatArrive) {
  makeHero(false);
  // Cuts the five titles of makeHero down to one before the scene exists, so the scene starts with
  // a hero that has nothing to page through.
  hero->setItems(heroSceneTitles(1));
  scene = std::make_unique<test::QuickScene>(
      qml, QByteArray(kHeroDesktopScene),
      QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/home/HeroScene.qml")), 1280,
      800, QVariantMap{{"hero", QVariant::fromValue(hero.get())}});
  ASSERT_TRUE(scene->root()) << scene->error().toStdString();
  scene->frame();
  EXPECT_FALSE(scene->find("wideFeaturedStrip")->isVisible());
  EXPECT_FALSE(scene->find("heroNextArrow")->isVisible());
  // The list grows while the scene is live. The strip and arrows must follow the new count without
  // the scene being built again, and the fourth title must have a bar of its own.
  hero->setItems(heroSceneTitles(4));
  scene->frame();
  EXPECT_TRUE(scene->find("wideFeaturedStrip")->isVisible());
  EXPECT_TRUE(scene->find("heroNextArrow")->isVisible());
  EXPECT_TRUE(scene->find("heroNextArrow")->isEnabled());
  EXPECT_TRUE(scene->find("wide-featured-indicator-3"));
}

TEST_F(HomeHeroScene, TheRemoteDrivesTheSliderInsideTheShell) {
  // In place before the hero and the shell are made, so that everything built below sees the TV
  // mode.
  test::TvModeOverride tv;
  KitStyle::instance().setReducedMotion(true);
  makeHero(true);
  MainShellInputs in;
  in.sources = std::vector<SourceSyncFlags>{SourceSyncFlags{}};
  in.addons = std::vector<StremioAddonEntry>{};
  // The inputs are captured by value because the shell lives on until TearDown, when this local is
  // already gone.
  shell = std::make_unique<MainShellModel>(MainShellServices{}, [in] { return in; });
  scene = std::make_unique<test::QuickScene>(
      qml, QByteArray(kHeroTvScene),
      QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/home/HeroTvScene.qml")),
      1280, 800,
      QVariantMap{{"shellModel", QVariant::fromValue(shell.get())},
                  {"hero", QVariant::fromValue(hero.get())}});
  ASSERT_TRUE(scene->root()) << scene->error().toStdString();
  scene->frame();
  // Lifting the cover is what makes the scene hand the focus to the slider. The focus may arrive
  // some events later, hence the wait below rather than a direct check.
  scene->root()->setProperty("covered", false);
  scene->frame();
  scene->settle();
  ASSERT_TRUE(test::processEventsUntil([&] { return scene->focusedName() == "heroFocus"; }))
      << "the slider holds the focus once the cover goes, now "
      << scene->focusedName().toStdString();

  scene->tap(Qt::Key_Right);
  ASSERT_TRUE(shows(1));
  // Title 1 is on show after the move, so its route is the one to expect, not the first title's.
  scene->tap(Qt::Key_Select);
  EXPECT_EQ(pushed, (std::vector<std::string>{heroSceneTitles(2)[1].detailRoute()}));

  // The slider is on title 1, and Left still leads to the rail instead of back to title 0, as in
  // the model's key test.
  scene->tap(Qt::Key_Left);
  scene->frame();
  scene->settle();
  EXPECT_NE(scene->focusedName(), "heroFocus") << "the previous key hands the focus to the rail";
  // Escape plays the remote's back key here, and the scene's back handler brings the focus home
  // from the rail.
  scene->tap(Qt::Key_Escape);
  scene->frame();
  scene->settle();
  EXPECT_EQ(scene->focusedName(), "heroFocus") << "back returns the focus to the slider";
}

// The phones' branches, with the mobile flags given: the compact slides
// crossfade over an empty pager with the loop page, the dots are the
// track's, a tap on its fourth cell shows title 4, and the backdrop grows as
// the feed scrolls. Without the flags none of it.
TEST_F(HomeHeroScene, OnAPhoneTheCompactHeroCrossfadesZoomsAndShowsTheTrack) {
  // Builds the same 390 by 844 scene with or without the phone flags, so what differs between the
  // two runs comes from the flags and not from the size. The old scene goes first, since makeHero
  // replaces the hero it shows.
  const auto open = [&](bool phone) {
    scene.reset();
    makeHero(false, phone);
    scene = std::make_unique<test::QuickScene>(
        qml, QByteArray(kHeroPhoneScene),
        QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/home/HeroPhone.qml")), 390,
        844, QVariantMap{{"hero", QVariant::fromValue(hero.get())}});
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    scene->frame();
  };
  // Returns -1 when the slide or its zoom is missing. No real zoom has that value, so the
  // comparison fails instead of the test crashing.
  const auto zoomOf = [&](int page) {
    QQuickItem* slide = scene->find(QStringLiteral("featured-page-%1").arg(page));
    QObject* zoom = slide ? slide->findChild<QObject*>("featuredBackdropZoom") : nullptr;
    return zoom ? zoom->property("xScale").toReal() : -1;
  };
  // An item that doesn't exist counts as not shown, the same as a hidden one, so the checks hold
  // whether a branch is unloaded or just invisible.
  const auto shown = [&](const char* name) {
    QQuickItem* item = scene->find(QString::fromLatin1(name));
    return item && item->isVisible();
  };

  // A failed assertion inside the lambda returns from the lambda alone. This wrapper ends the test
  // as well, before it uses a scene that didn't load.
  ASSERT_NO_FATAL_FAILURE(open(true));
  ASSERT_FALSE(hero->slider()->wide());
  EXPECT_TRUE(hero->slider()->hasLoopPage());
  // Five titles and the loop page that follows them.
  EXPECT_EQ(hero->slider()->pageCount(), 6);
  EXPECT_TRUE(shown("featuredCompactCrossfade"));
  EXPECT_TRUE(shown("featured-mobile-pagination"));
  EXPECT_FALSE(shown("featuredPageIndicators"));
  QQuickItem* track = scene->find("featured-mobile-pagination-track");
  ASSERT_TRUE(track);
  EXPECT_DOUBLE_EQ(track->width(), 5 * 14);
  // The tap is at x = 3 * 14 + 7 = 49, the middle of the fourth cell, which is index 3.
  scene->click(track, Qt::LeftButton, QPointF(3 * 14 + 7, 18));
  EXPECT_TRUE(shows(3));
  EXPECT_TRUE(pushed.empty()) << "the tap is the track's, not the slide's";
  EXPECT_TRUE(test::processEventsUntil([&] {
    return scene->find("featuredMobileDot-3")->width() == 8;
  })) << "the current dot is 8 wide";

  EXPECT_DOUBLE_EQ(zoomOf(3), 1);
  const qreal artwork = scene->find("featured-page-3")->property("artworkHeight").toReal();
  ASSERT_GT(artwork, 0);
  auto* feed = qobject_cast<QQuickItem*>(scene->root());
  // The full zoom comes at 0.42 of the artwork's height, so 0.21 is half way: 1 + 0.16 / 2 = 1.08.
  // The height is read from the slide, so the check doesn't depend on the window's size.
  feed->setProperty("contentY", 0.21 * artwork);
  scene->settle();
  EXPECT_NEAR(zoomOf(3), 1.08, 1e-6) << "half way to the full zoom";
  // A whole artwork height is well past the 0.42 where the zoom is full, so this checks that it
  // stops at 1.16.
  feed->setProperty("contentY", artwork);
  scene->settle();
  EXPECT_NEAR(zoomOf(3), 1.16, 1e-6);

  ASSERT_NO_FATAL_FAILURE(open(false));
  EXPECT_FALSE(hero->slider()->hasLoopPage()) << "no loop page in the desktop's compact hero";
  EXPECT_FALSE(shown("featuredCompactCrossfade"));
  EXPECT_FALSE(shown("featured-mobile-pagination"));
  EXPECT_TRUE(shown("featuredPageIndicators"));
  // Scrolls a good way down, where the zoom would show if it were on. The new hero starts at title
  // 0, so that slide is the one to look at.
  qobject_cast<QQuickItem*>(scene->root())->setProperty("contentY", 400);
  scene->settle();
  EXPECT_DOUBLE_EQ(zoomOf(0), 1) << "no zoom without the phones' motion";
}

}  // namespace
}  // namespace ombrix
