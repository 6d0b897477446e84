// The audio and subtitle panel in the real player scene over libmpv
// playing the multi-track film of the test media, by keys alone: open it
// from its pill, pick the German audio and the French subtitle, open the
// style editor and come back. Needs a display with OpenGL (runs itself
// under Xvfb).
#include <gtest/gtest.h>

#include <QQmlEngine>

#include "core/player/mpv_player.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_controls.h"
#include "core/player/player_panels.h"
#include "core/player/player_screen_state.h"
#include "core/preferences/token_storage.h"
#include "fixtures/test_http_server.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/file_secure_storage.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "support/player_layer_scene.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_media.h"
#include "support/xvfb_handover.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

constexpr const char* kTracksSceneName =
    "PlayerTracksScene.KeysPickAudioAndSubtitleAndOpenTheStyleEditor";

TEST(PlayerTracksScene, KeysPickAudioAndSubtitleAndOpenTheStyleEditor) {
  if (test::handOverToXvfb(kTracksSceneName, "1280x800x24")) return;
  AppLocalizations::instance().setLocale({"en", ""});
  test::TempDir dir;
  TokenStorage::resetForTesting();
  TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                           std::make_shared<FileSecureStorage>(dir / "s.json"), nullptr});
  test::TestHttpServer media;
  media.file("/tracks.mkv", test::TestMedia::instance().longMultiTrackMkv(), "video/x-matroska");
  FakeClock clock;
  PersistentPlayerPresentation presentation;
  test::QmlEngine qml;
  test::PlayerLayerScene scene(qml, presentation);
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();

  PlayerScreenServices services;
  services.clock = &clock;
  services.presentation = &presentation;
  std::optional<UnifiedActiveTrack> active;
  services.createPlayer = [&active] {
    auto player = std::shared_ptr<UnifiedPlayer>(
        createPlayer({.videoOutput = true, .audioOutput = false, .logLevel = "warn"}));
    QObject::connect(player.get(), &UnifiedPlayer::activeTrackChanged,
                     [&active](const UnifiedActiveTrack& a) { active = a; });
    return player;
  };
  const PlayerScreen film = PlayerScreen::fromRequest(
      PlaybackRequest(RouteExtraMap{{"streamUrl", std::any(media.url("/tracks.mkv"))},
                                    {"channelId", std::any(std::string("film-tracks"))},
                                    {"title", std::string("Tracks")}}));
  auto* state = test::openPlayerScreen(presentation, film, services);
  ASSERT_TRUE(state);
  ASSERT_TRUE(test::processEventsUntil([&] { return state->isPlaying() && active; }, 30s));
  scene.settle();
  auto focused = [&] { return scene.focusedName().toStdString(); };

  // Tab walks the controls to the pill; Enter opens the panel.
  if (!state->controls()->visible()) scene.tap(Qt::Key_Tab);
  for (int i = 0; i < 30 && focused() != "playerAudioSubtitlesPill"; ++i) scene.tap(Qt::Key_Tab);
  ASSERT_EQ(focused(), "playerAudioSubtitlesPill");
  scene.tap(Qt::Key_Return);
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return state->panels()->kind() == PlayerPanels::Kind::Tracks; }));
  scene.settle();
  EXPECT_EQ(focused(), "audioTrackRow0") << "the chosen audio row";

  // Down to the German audio, Enter; Down to the French subtitle, Enter.
  scene.tap(Qt::Key_Down);
  EXPECT_EQ(focused(), "audioTrackRow1");
  scene.tap(Qt::Key_Return);
  EXPECT_TRUE(test::processEventsUntil([&] { return active->audio.language == "deu"; }, 10s));
  scene.tap(Qt::Key_Down);
  EXPECT_EQ(focused(), "subtitleTrackRow0");
  scene.tap(Qt::Key_Down);
  EXPECT_EQ(focused(), "subtitleTrackRow1");
  scene.tap(Qt::Key_Enter);
  EXPECT_TRUE(test::processEventsUntil([&] { return active->subtitle.language == "fre"; }, 10s));
  EXPECT_TRUE(state->panels()->open()) << "picks keep the panel open";

  // On to "Customize subtitles": the style editor replaces the panel.
  scene.tap(Qt::Key_Down);
  EXPECT_EQ(focused(), "customizeSubtitlesButton");
  scene.tap(Qt::Key_Return);
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return state->panels()->kind() == PlayerPanels::Kind::SubtitleStyle; }));
  scene.settle();
  EXPECT_TRUE(scene.find("subtitleStyleEditor"));
  EXPECT_EQ(state->controls()->openPanelCount(), 1);

  // Escape comes back to the player.
  scene.tap(Qt::Key_Escape);
  ASSERT_TRUE(test::processEventsUntil([&] { return !state->panels()->open(); }));
  scene.settle();
  EXPECT_EQ(state->controls()->openPanelCount(), 0);
  EXPECT_EQ(focused(), "playerRootFocus");
  EXPECT_EQ(test::await(TokenStorage::getAudioPreference("film-tracks"))->language, "de");
  EXPECT_EQ(test::await(TokenStorage::getSubtitlePreference("film-tracks"))->language, "fr");

  test::await(presentation.close());
  scene.settle();
  TokenStorage::resetForTesting();
}

}  // namespace
}  // namespace ombrix
