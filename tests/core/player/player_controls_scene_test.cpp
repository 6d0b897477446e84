// The player's controls in a real QML scene over libmpv playing a film made
// with ffmpeg, driven with keys and the mouse, windowed and full screen:
// focus moves through the controls, Enter and Space activate them, the
// full-screen button enters and leaves full screen, the title chip
// minimises. Needs a display with OpenGL (runs itself under Xvfb).
#include <gtest/gtest.h>

#include <QQmlEngine>

#include "core/player/mpv_names.h"
#include "core/player/mpv_player.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_controls.h"
#include "core/player/player_screen_state.h"
#include "core/player/player_view_rules.h"
#include "fixtures/test_http_server.h"
#include "runtime/l10n/app_localizations.h"
#include "support/player_layer_scene.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_media.h"
#include "support/xvfb_handover.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

constexpr const char* kTestName = "PlayerControlsScene.KeysAndMouseDriveAFilmWindowedAndFullScreen";

TEST(PlayerControlsScene, KeysAndMouseDriveAFilmWindowedAndFullScreen) {
  if (test::handOverToXvfb(kTestName, "1280x800x24")) return;
  AppLocalizations::instance().setLocale({"en", ""});
  test::TestHttpServer media;
  media.file("/film.ts", test::TestMedia::instance().longTransportStream(), "video/mp2t");
  FakeClock clock;
  PersistentPlayerPresentation presentation;
  test::QmlEngine qml;
  test::PlayerLayerScene scene(qml, presentation);
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();

  PlayerScreenServices services;
  services.clock = &clock;
  services.presentation = &presentation;
  std::weak_ptr<UnifiedPlayer> made;
  services.createPlayer = [&made] {
    auto player = std::shared_ptr<UnifiedPlayer>(
        createPlayer({.videoOutput = true, .audioOutput = false, .logLevel = "warn"}));
    made = player;
    return player;
  };
  services.miniPlayerEnabled = []() -> QCoro::Task<bool> { co_return true; };
  const PlayerScreen film = PlayerScreen::fromRequest(PlaybackRequest(RouteExtraMap{
      {"streamUrl", std::any(media.url("/film.ts"))}, {"title", std::string("Coast Road")}}));
  auto* state = test::openPlayerScreen(presentation, film, services);
  ASSERT_TRUE(state);
  ASSERT_TRUE(test::processEventsUntil([&] { return state->isPlaying(); }, 30s));
  scene.settle();
  PlayerControls& controls = *state->controls();
  QQuickItem* layer = scene.find("playerControls");
  ASSERT_TRUE(layer);
  auto focused = [&] { return scene.focusedName().toStdString(); };
  // The engine's subtitle position, as libmpv reports it (-1: unreadable).
  auto engineSubtitlePosition = [&] {
    const std::optional<std::string> value =
        test::await(state->engine()->getProperty(mpv_names::kSubPosition));
    return value ? static_cast<int>(std::lround(std::stod(*value))) : -1;
  };
  // The display's pointer may rest over the window: its hover shows them.
  if (controls.visible()) scene.tap(Qt::Key_Escape);
  ASSERT_FALSE(controls.visible());
  EXPECT_FALSE(layer->isVisible());

  // A key with the controls hidden only shows them; Tab then walks them.
  scene.tap(Qt::Key_Tab);
  EXPECT_TRUE(controls.visible());
  EXPECT_TRUE(layer->isVisible());
  // The engine's subtitles rise above the bottom bar with the controls.
  ASSERT_GT(controls.subtitleLift(), 0);
  EXPECT_TRUE(test::processEventsUntil(
      [&] {
        return engineSubtitlePosition() == subtitleEnginePosition(controls.subtitleLift(), 720);
      },
      5s))
      << engineSubtitlePosition();
  EXPECT_EQ(focused(), "playerRootFocus");
  scene.tap(Qt::Key_Tab);
  EXPECT_EQ(focused(), "playerTitleChip");
  scene.tap(Qt::Key_Tab);
  EXPECT_EQ(focused(), "playerFormatButton");
  scene.tap(Qt::Key_Return);
  EXPECT_EQ(controls.scaleMode(), VideoScaleMode::fill);
  scene.tap(Qt::Key_Tab);
  ASSERT_EQ(focused(), "playerFullscreenButton");

  // Enter on the full-screen button: the window goes full screen and back.
  scene.tap(Qt::Key_Return);
  ASSERT_TRUE(test::processEventsUntil([&] { return controls.fullscreen(); }, 5s));
  EXPECT_TRUE(scene.window().windowStates() & Qt::WindowFullScreen);
  scene.tap(Qt::Key_Enter);
  ASSERT_TRUE(test::processEventsUntil([&] { return !controls.fullscreen(); }, 5s));
  EXPECT_FALSE(scene.window().windowStates() & Qt::WindowFullScreen);

  // Down reaches the centre row; Space on play/pause pauses.
  scene.tap(Qt::Key_Down);
  EXPECT_EQ(focused(), "playerRewind");
  scene.tap(Qt::Key_Tab);
  EXPECT_EQ(focused(), "playerPlayPause");
  scene.tap(Qt::Key_Space);
  EXPECT_TRUE(test::processEventsUntil([&] { return !state->isPlaying(); }, 10s));
  EXPECT_TRUE(controls.visible());
  scene.tap(Qt::Key_Down);
  EXPECT_EQ(focused(), "playerSeekBar");

  // The mouse: the full-screen button by click, in and out.
  QQuickItem* fullscreenButton = scene.find("playerFullscreenButton");
  ASSERT_TRUE(fullscreenButton);
  scene.click(fullscreenButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return controls.fullscreen(); }, 5s));
  scene.click(fullscreenButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return !controls.fullscreen(); }, 5s));

  // Escape hides the controls (and takes the focus back to the player);
  // the subtitles go back to their place.
  scene.tap(Qt::Key_Escape);
  EXPECT_FALSE(controls.visible());
  EXPECT_TRUE(test::processEventsUntil([&] { return engineSubtitlePosition() == 100; }, 5s))
      << engineSubtitlePosition();
  EXPECT_EQ(focused(), "playerRootFocus");
  EXPECT_TRUE(presentation.shown());

  // A mouse move brings them back; the title chip minimises the player.
  QTest::mouseMove(&scene.window(), QPoint(640, 300));
  scene.settle();
  ASSERT_TRUE(test::processEventsUntil([&] { return controls.visible(); }, 5s));
  QQuickItem* chip = scene.find("playerTitleChip");
  ASSERT_TRUE(chip);
  scene.click(chip);
  ASSERT_TRUE(test::processEventsUntil([&] { return presentation.isMinimized(); }, 5s));
  scene.settle();
  QQuickItem* entry = scene.find("persistentPlayerEntry");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->size(), QSizeF(240, 135));

  test::await(presentation.close());
  scene.settle();
  EXPECT_FALSE(presentation.shown());
  // The engine and its video surface go before the window does.
  EXPECT_TRUE(test::processEventsUntil([&] { return made.expired(); }, 10s));
  scene.settle();
}

}  // namespace
}  // namespace ombrix
