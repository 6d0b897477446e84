// The statistics panel in a real QML scene over a fake engine: chosen from
// the options panel by keys alone it shows its rows over the video; its
// close button hides it.
#include <gtest/gtest.h>

#include <QQmlEngine>

#include "core/player/persistent_player_presentation.h"
#include "core/player/player_controls.h"
#include "core/player/player_panels.h"
#include "core/player/player_screen_state.h"
#include "core/player/player_statistics.h"
#include "runtime/l10n/app_localizations.h"
#include "support/fake_unified_player.h"
#include "support/player_layer_scene.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

TEST(PlayerStatisticsScene, TheOptionsEntryShowsThePanelByKeysAndItsCloseButtonHidesIt) {
  AppLocalizations::instance().setLocale({"en", ""});
  FakeClock clock;
  // The test keeps its own reference to the engine the screen plays through, so it can emit engine
  // signals and change property text after the screen has opened.
  auto engine = std::make_shared<test::FakeUnifiedPlayer>();
  engine->values = {
      {"video-codec", "h264"}, {"video-params/w", "1920"}, {"video-params/h", "1080"}};
  PersistentPlayerPresentation presentation;
  test::QmlEngine qml;
  // Declared after the QML engine and the presentation it is built on, so it is destroyed before
  // both.
  test::PlayerLayerScene scene(qml, presentation);
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  PlayerScreenServices services;
  services.clock = &clock;
  services.presentation = &presentation;
  services.createPlayer = [engine] { return std::static_pointer_cast<UnifiedPlayer>(engine); };
  const PlayerScreen film = PlayerScreen::fromRequest(
      PlaybackRequest(RouteExtraMap{{"streamUrl", std::string("http://127.0.0.1:9/film.mkv")},
                                    {"title", std::string("Coast Road")}}));
  auto* state = test::openPlayerScreen(presentation, film, services);
  ASSERT_TRUE(state);
  // The test reports the duration and the playing state by hand, so the panel opens over a film
  // that counts as running.
  emit engine->durationChanged(10min);
  emit engine->playingChanged(true);
  scene.settle();

  QQuickItem* overlay = scene.find("playerStatistics");
  ASSERT_TRUE(overlay);
  EXPECT_FALSE(overlay->isVisible());
  state->controls()->openPlayerOptions();
  scene.settle();
  // At most eight presses: an entry that cannot be reached by Down ends the loop and fails the
  // assertion below instead of hanging.
  for (int i = 0; i < 8 && scene.focusedName() != "playerOption_statistics"; ++i)
    scene.tap(Qt::Key_Down);
  ASSERT_EQ(scene.focusedName(), "playerOption_statistics");
  scene.tap(Qt::Key_Return);
  // Choosing the entry swaps the panels: the options close in the same step that shows the
  // statistics.
  EXPECT_FALSE(state->panels()->open());
  ASSERT_TRUE(state->statistics()->shown());
  EXPECT_TRUE(overlay->isVisible());
  // The fake engine does not hold its reads here, so the first reading has completed by now and no
  // spinner is left.
  EXPECT_FALSE(state->statistics()->loading());

  QQuickItem* close = scene.find("playerStatisticsClose");
  ASSERT_TRUE(close);
  scene.click(close);
  EXPECT_FALSE(state->statistics()->shown());
  EXPECT_FALSE(overlay->isVisible());
  presentation.discard();
}

}  // namespace
}  // namespace ombrix
