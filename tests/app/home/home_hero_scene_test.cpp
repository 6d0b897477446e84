// The home hero in a real scene at 1280×800: Tab reaches the Info button
// and Enter opens the title, the next arrow shows the second title, hover
// holds the automatic move on the fake clock and leaving lets it run 8 s
// later; under the TV flag inside the shell, the slider takes the focus
// when the cover goes, the remote pages and opens, and back from the rail
// returns to the slider.
#include <gtest/gtest.h>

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

class HomeHeroScene : public ::testing::Test {
 protected:
  void SetUp() override {
    AppLocalizations::instance().setLocale({"en", ""});
    KitStyle::instance().setReducedMotion(false);
  }
  void TearDown() override {
    scene.reset();
    hero.reset();
    shell.reset();
    TvHomeFocusTracker::reset();
  }
  void makeHero(bool tv) {
    HomeHeroModel::Services s;
    s.clock = &clock;
    s.push = [this](const std::string& route) { pushed.push_back(route); };
    hero = std::make_unique<HomeHeroModel>(std::move(s), HeroSliderController::Options{.tv = tv});
    hero->setItems(heroSceneTitles(5));
  }
  int current() const { return hero->slider()->currentIndex(); }
  // Waits (real time) for the pager's animation to bring `index` in.
  bool shows(int index) {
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
  EXPECT_DOUBLE_EQ(scene->find("hero")->height(), 528);

  scene->tap(Qt::Key_Tab);
  ASSERT_EQ(scene->focusedName(), "wide-featured-action");
  scene->tap(Qt::Key_Return);
  EXPECT_EQ(pushed, (std::vector<std::string>{heroSceneTitles(1)[0].detailRoute()}));

  scene->find("below")->forceActiveFocus();
  scene->click(scene->find("heroNextArrow"));
  ASSERT_TRUE(shows(1));
  EXPECT_DOUBLE_EQ(scene->find("wide-featured-indicator-1")->width(), 24) << "the strip moved";
  EXPECT_DOUBLE_EQ(scene->find("wide-featured-indicator-0")->width(), 6);

  QQuickItem* heroItem = scene->find("hero");
  QTest::mouseMove(&scene->window(), heroItem->mapToScene(QPointF(640, 200)).toPoint());
  scene->settle();
  ASSERT_TRUE(hero->slider()->hovered());
  clock.advance(20s);
  scene->settle();
  EXPECT_EQ(current(), 1) << "no move while the pointer is over the hero";
  EXPECT_FALSE(hero->slider()->pagerScrolling());

  QTest::mouseMove(&scene->window(), QPoint(640, 760));
  scene->settle();
  ASSERT_FALSE(hero->slider()->hovered());
  clock.advance(7900ms);
  scene->settle();
  EXPECT_FALSE(hero->slider()->pagerScrolling());
  clock.advance(100ms);
  EXPECT_TRUE(shows(2)) << "the hero moves 8 s after the pointer left";
}

TEST_F(HomeHeroScene, TheRemoteDrivesTheSliderInsideTheShell) {
  test::TvModeOverride tv;
  KitStyle::instance().setReducedMotion(true);
  makeHero(true);
  MainShellInputs in;
  in.sources = std::vector<SourceSyncFlags>{SourceSyncFlags{}};
  in.addons = std::vector<StremioAddonEntry>{};
  shell = std::make_unique<MainShellModel>(MainShellServices{}, [in] { return in; });
  scene = std::make_unique<test::QuickScene>(
      qml, QByteArray(kHeroTvScene),
      QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/home/HeroTvScene.qml")),
      1280, 800,
      QVariantMap{{"shellModel", QVariant::fromValue(shell.get())},
                  {"hero", QVariant::fromValue(hero.get())}});
  ASSERT_TRUE(scene->root()) << scene->error().toStdString();
  scene->frame();
  scene->root()->setProperty("covered", false);
  scene->frame();
  scene->settle();
  ASSERT_TRUE(test::processEventsUntil([&] { return scene->focusedName() == "heroFocus"; }))
      << "the slider holds the focus once the cover goes, now "
      << scene->focusedName().toStdString();

  scene->tap(Qt::Key_Right);
  ASSERT_TRUE(shows(1));
  scene->tap(Qt::Key_Select);
  EXPECT_EQ(pushed, (std::vector<std::string>{heroSceneTitles(2)[1].detailRoute()}));

  scene->tap(Qt::Key_Left);
  scene->frame();
  scene->settle();
  EXPECT_NE(scene->focusedName(), "heroFocus") << "the previous key hands the focus to the rail";
  scene->tap(Qt::Key_Escape);
  scene->frame();
  scene->settle();
  EXPECT_EQ(scene->focusedName(), "heroFocus") << "back returns the focus to the slider";
}

}  // namespace
}  // namespace ombrix
