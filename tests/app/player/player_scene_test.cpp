// The player layer over a page in a real QML scene, driven with keys and the
// mouse: a film opens full screen, the title chip minimises it into the mini
// player, Back then reaches the page, a click brings the player back, and
// the mini player's close button closes it.
#include <gtest/gtest.h>

#include <QQmlEngine>

#include "app/kit/kit_style.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_controls.h"
#include "core/player/player_lifecycle.h"
#include "core/player/player_panels.h"
#include "core/player/player_screen_state.h"
#include "runtime/l10n/app_localizations.h"
#include "support/fake_unified_player.h"
#include "support/player_screen_open.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

const char* kScene = R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Domain
import Ombrix.Player
Item {
    id: root
    required property PersistentPlayerPresentation presentation
    property int pageBacks: 0
    TVBackHandler {}
    Rectangle {
        objectName: "page"
        anchors.fill: parent
        color: "#203040"
        BackStep { level: BackStep.Page; onTriggered: root.pageBacks++ }
    }
    PersistentPlayerLayer {
        anchors.fill: parent
        presentation: root.presentation
    }
}
)";

// A film on the fake engine in the player layer of the scene above, 1280 ×
// 800; the stream slot's release goes to the journal.
class PlayerScene : public ::testing::Test {
 protected:
  void SetUp() override {
    AppLocalizations::instance().setLocale({"en", ""});
    ASSERT_TRUE(scene.root()) << scene.error().toStdString();
    PlayerScreenServices services;
    services.clock = &clock;
    services.presentation = &presentation;
    services.createPlayer = [this] { return std::static_pointer_cast<UnifiedPlayer>(engine); };
    services.miniPlayerEnabled = []() -> QCoro::Task<bool> { co_return true; };
    services.releaseStreamSlot = [journal = journal]() -> QCoro::Task<void> {
      journal->push_back("release");
      co_return;
    };
    const PlayerScreen film = PlayerScreen::fromRequest(
        PlaybackRequest(RouteExtraMap{{"streamUrl", std::string("http://127.0.0.1:9/film.mkv")},
                                      {"title", std::string("Film")}}));
    test::openPlayerScreen(presentation, film, services);
    scene.settle();
  }
  PlayerScreenState* screen() const {
    return qobject_cast<PlayerScreenState*>(presentation.player());
  }

  FakeClock clock;
  std::shared_ptr<std::vector<std::string>> journal = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<test::FakeUnifiedPlayer> engine =
      std::make_shared<test::FakeUnifiedPlayer>(journal);
  PersistentPlayerPresentation presentation;
  test::QmlEngine qml;
  test::QuickScene scene{qml,
                         QByteArray(kScene),
                         QUrl::fromLocalFile(QStringLiteral(
                             OMBRIX_SOURCE_DIR "/tests/app/player/PlayerUnderTest.qml")),
                         1280,
                         800,
                         QVariantMap{{"presentation", QVariant::fromValue(&presentation)}}};
};

TEST_F(PlayerScene, FilmMinimisesFromItsTitleRestoresWithAClickAndCloses) {
  QQuickItem* entry = scene.find("persistentPlayerEntry");
  ASSERT_TRUE(entry);
  EXPECT_TRUE(entry->isVisible());
  EXPECT_EQ(entry->size(), QSizeF(1280, 800));

  // The title chip (on the controls a pointer move shows) minimises it.
  QTest::mouseMove(&scene.window(), QPoint(640, 400));
  scene.settle();
  QQuickItem* chip = scene.find("playerTitleChip");
  ASSERT_TRUE(chip);
  ASSERT_TRUE(test::processEventsUntil([&] { return chip->isVisible(); }, 5s));
  scene.click(chip);
  ASSERT_TRUE(test::processEventsUntil([&] { return presentation.isMinimized(); }, 5s));
  scene.settle();
  EXPECT_EQ(entry->size(), QSizeF(240, 135));
  EXPECT_EQ(entry->x() + entry->width(), 1280 - 12);
  EXPECT_EQ(scene.root()->property("pageBacks").toInt(), 0);

  // Back with the mini player: the page's own step.
  scene.tap(Qt::Key_Escape);
  EXPECT_EQ(scene.root()->property("pageBacks").toInt(), 1);
  EXPECT_TRUE(presentation.isMinimized());

  // A click on the mini player brings it back full screen.
  scene.click(entry);
  ASSERT_TRUE(test::processEventsUntil([&] { return !presentation.isMinimized(); }, 5s));
  scene.settle();
  EXPECT_EQ(entry->size(), QSizeF(1280, 800));

  // Minimised again, the mini player's close button closes it.
  test::await(presentation.minimize());
  scene.settle();
  QQuickItem* close = scene.find("miniPlayerClose");
  ASSERT_TRUE(close);
  ASSERT_TRUE(close->isVisible());
  scene.click(close);
  ASSERT_TRUE(test::processEventsUntil([&] { return !presentation.shown(); }, 5s));
  scene.settle();
  EXPECT_FALSE(entry->isVisible());
  EXPECT_TRUE(engine->disposed());
  EXPECT_EQ(std::count(journal->begin(), journal->end(), "release"), 1);
}

// The startup mark pulses only while it shows: under a terminal error (which
// hides it) or in a minimised window it draws no frame, however long the
// start waits.
TEST(PlayerStartupMark, PulsesOnlyWhileItShows) {
  test::QmlEngine qml;
  test::QuickScene scene(
      qml,
      QByteArray("import QtQuick\nimport Ombrix.Player\n"
                 "PlayerStartupLogo { playbackStarted: false }\n"),
      QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/player/Logo.qml")), 640,
      360);
  QQuickItem* logo = scene.root();
  ASSERT_TRUE(logo) << scene.error().toStdString();
  scene.settle();
  EXPECT_EQ(test::runningEndlessAnimations(logo), 1);
  logo->setVisible(false);
  scene.settle();
  EXPECT_EQ(test::runningEndlessAnimations(logo), 0) << "hidden";
  logo->setVisible(true);
  KitStyle::instance().setWindowShown(false);
  scene.settle();
  EXPECT_EQ(test::runningEndlessAnimations(logo), 0) << "window minimised";
  KitStyle::instance().setWindowShown(true);
  scene.settle();
  EXPECT_EQ(test::runningEndlessAnimations(logo), 1);
}

// Back (Escape) in the player's side panel closes the panel and keeps the
// player; with the terminal error view shown it leaves the player, even
// with the controls up under the view.
TEST_F(PlayerScene, BackClosesThePanelAndLeavesFromTheErrorView) {
  PlayerScreenState* screen = this->screen();
  ASSERT_TRUE(screen);

  screen->controls()->openPlayerOptions();
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return scene.find("playerPanel") && scene.find("playerPanel")->isVisible(); }, 5s));
  scene.tap(Qt::Key_Escape);
  ASSERT_TRUE(test::processEventsUntil([&] { return !screen->panels()->open(); }, 5s));
  EXPECT_TRUE(presentation.shown());
  EXPECT_FALSE(presentation.isMinimized());

  QTest::mouseMove(&scene.window(), QPoint(640, 400));
  scene.settle();
  ASSERT_TRUE(screen->controls()->visible());
  screen->lifecycle().showTerminalPlaybackError("vod-playback-error");
  QQuickItem* overlay = scene.find("playerErrorOverlay");
  ASSERT_TRUE(overlay);
  ASSERT_TRUE(test::processEventsUntil([&] { return overlay->isVisible(); }, 5s));
  scene.tap(Qt::Key_Escape);
  ASSERT_TRUE(test::processEventsUntil([&] { return !presentation.shown(); }, 5s))
      << "the error view stayed";
  EXPECT_TRUE(engine->disposed());
}

}  // namespace
}  // namespace ombrix
