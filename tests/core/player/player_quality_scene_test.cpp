// The quality picker in a real QML scene over a fake engine: keys alone open
// the options, the picker (on the version playing) and switch to another.
#include <gtest/gtest.h>

#include <QQmlEngine>

#include "base/async/async.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_controls.h"
#include "core/player/player_panels.h"
#include "core/player/player_quality_switch.h"
#include "core/player/player_screen_state.h"
#include "runtime/l10n/app_localizations.h"
#include "support/fake_unified_player.h"
#include "support/player_layer_scene.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

// Playback is simulated: the test emits the engine's duration, position and playing signals by
// hand, sends keys to the scene, then reads back which URLs were opened and where the engine was
// told to seek.
TEST(QualityPickerScene, KeysAloneSwitchAFilmToAnotherVersion) {
  AppLocalizations::instance().setLocale({"en", ""});
  FakeClock clock;
  auto engine = std::make_shared<test::FakeUnifiedPlayer>();
  PersistentPlayerPresentation presentation;
  test::QmlEngine qml;
  test::PlayerLayerScene scene(qml, presentation);
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();

  // Listed lowest first on purpose: the picker sorts 1080p above 720p, so the playing film-sd ends
  // up in row 1 and film-fhd in row 0.
  std::vector<QualityVariant> versions(2);
  versions[0].channelId = "film-sd";
  versions[0].quality = "720p";
  versions[0].name = "Coast Road";
  versions[1].channelId = "film-fhd";
  versions[1].quality = "1080p";
  versions[1].name = "Coast Road";
  PlayerScreenServices services;
  services.clock = &clock;
  services.presentation = &presentation;
  // The same engine is handed out on each call, so the opens and seeks recorded before and after
  // the switch land in one object.
  services.createPlayer = [&] { return std::static_pointer_cast<UnifiedPlayer>(engine); };
  services.quality.variants = [&](std::string) -> QCoro::Task<std::vector<QualityVariant>> {
    std::vector<QualityVariant> answer = versions;
    co_return answer;
  };
  services.live.resolveByChannelId = [](std::string id) -> QCoro::Task<std::optional<std::string>> {
    co_return "http://127.0.0.1:9/" + id + ".mkv";
  };
  const PlayerScreen film = PlayerScreen::fromRequest(
      PlaybackRequest(RouteExtraMap{{"streamUrl", std::string("http://127.0.0.1:9/film-sd.mkv")},
                                    {"channelId", std::string("film-sd")},
                                    {"title", std::string("Coast Road")}}));
  auto* state = test::openPlayerScreen(presentation, film, services);
  ASSERT_TRUE(state);
  emit engine->durationChanged(10min);
  // These 95 s are the position the switch has to restore, so they must be reported before the
  // other version is chosen.
  emit engine->positionChanged(std::chrono::duration_cast<Duration>(95s));
  emit engine->playingChanged(true);
  scene.settle();
  auto focused = [&] { return scene.focusedName().toStdString(); };

  // Tab to the options pill, Enter; Down to "Change quality", Enter.
  for (int i = 0; i < 30 && focused() != "playerOptionsPill"; ++i) scene.tap(Qt::Key_Tab);
  // The loop above gives up after 30 tabs, so a pill that cannot be reached fails here instead of
  // hanging the test.
  ASSERT_EQ(focused(), "playerOptionsPill");
  scene.tap(Qt::Key_Return);
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return state->panels()->kind() == PlayerPanels::Kind::Options; }));
  scene.settle();
  for (int i = 0; i < 6 && focused() != "playerOption_quality"; ++i) scene.tap(Qt::Key_Down);
  ASSERT_EQ(focused(), "playerOption_quality");
  scene.tap(Qt::Key_Return);
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return state->panels()->kind() == PlayerPanels::Kind::Quality; }));
  scene.settle();
  EXPECT_EQ(focused(), "qualityRow1") << "the version playing, below 1080p";

  // Up to 1080p, Enter: the film reopens on it and seeks back 800 ms later.
  scene.tap(Qt::Key_Up);
  EXPECT_EQ(focused(), "qualityRow0");
  scene.tap(Qt::Key_Return);
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return engine->opens.back().url == "http://127.0.0.1:9/film-fhd.mkv"; }));
  scene.settle();
  EXPECT_FALSE(state->panels()->open());
  // The delay runs on the fake clock, so no seek can be due until the test moves it.
  clock.advance(800ms);
  ASSERT_TRUE(test::processEventsUntil([&] { return !engine->seeks.empty(); }));
  EXPECT_EQ(engine->seeks.back(), std::chrono::duration_cast<Duration>(95s));
  EXPECT_EQ(state->activeChannelId(), "film-fhd");

  // The services' lambda refers to `versions`, and locals declared after `presentation` are
  // destroyed before it, so the player is discarded while they still exist.
  presentation.discard();
}

}  // namespace
}  // namespace ombrix
