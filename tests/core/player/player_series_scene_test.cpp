// The series views of the player in a real QML scene over libmpv playing
// ffmpeg-made episodes, by keys alone: the options panel opens the episode
// browser, Down and Enter pick the next episode, which plays in place, and
// Enter on the hidden controls skips its intro. Needs a display with OpenGL
// (runs itself under Xvfb).
#include <gtest/gtest.h>

#include <QQmlEngine>

#include "core/player/episode_playback_navigation.h"
#include "core/player/mpv_player.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_controls.h"
#include "core/player/player_episode_catalog.h"
#include "core/player/player_panels.h"
#include "core/player/player_screen_state.h"
#include "core/player/player_skip_segment_control.h"
#include "fixtures/test_http_server.h"
#include "runtime/l10n/app_localizations.h"
#include "series_test_seasons.h"
#include "support/player_layer_scene.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_media.h"
#include "support/xvfb_handover.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

constexpr const char* kSeriesSceneTest = "PlayerSeriesScene.ABrowserChoiceAndAnIntroSkipByKeys";

TEST(PlayerSeriesScene, ABrowserChoiceAndAnIntroSkipByKeys) {
  if (test::handOverToXvfb(kSeriesSceneTest, "1280x800x24")) return;
  AppLocalizations::instance().setLocale({"en", ""});
  test::TestHttpServer media;
  media.file("/e1.ts", test::TestMedia::instance().longTransportStream(), "video/mp2t");
  media.file("/e2.ts", test::TestMedia::instance().longTransportStream(), "video/mp2t");
  FakeClock clock;
  PersistentPlayerPresentation presentation;
  test::QmlEngine qml;
  test::PlayerLayerScene scene(qml, presentation);
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();

  // e11 and e12 play /e1.ts and /e2.ts; their lengths come from the media.
  const std::vector<EpisodeSeason> seasons = test::testSeriesSeasons(
      1, 2, [&](const std::string& id) { return media.url("/e" + id.substr(2) + ".ts"); },
      std::nullopt);
  PlayerScreenServices services;
  services.clock = &clock;
  services.presentation = &presentation;
  services.createPlayer = [] {
    return std::shared_ptr<UnifiedPlayer>(
        createPlayer({.videoOutput = true, .audioOutput = false, .logLevel = "warn"}));
  };
  services.series.identity = [](std::string,
                                std::optional<std::string>) -> QCoro::Task<nlohmann::json> {
    co_return nlohmann::json{{"tmdb_id", 1399}};
  };
  services.series.skipSegments = [](SkipSegmentsKey key) -> QCoro::Task<SkipSegments> {
    SkipSegments segments;
    if (key.episode == 2) segments.intro = SkipSegment{SkipSegmentType::intro, 1'000, 8'000};
    co_return segments;
  };
  const PlayerScreen screen =
      PlayerScreen::fromRequest(buildXtreamEpisodeExtra(seasons, 0, 0, "series-1"));
  test::await(presentation.open([&]() -> std::unique_ptr<QObject> {
    auto state = std::make_unique<PlayerScreenState>(screen, services);
    QQmlEngine::setObjectOwnership(state.get(), QQmlEngine::CppOwnership);
    state->start();
    return state;
  }));
  auto* state = qobject_cast<PlayerScreenState*>(presentation.player());
  ASSERT_TRUE(state);
  ASSERT_TRUE(test::processEventsUntil([&] { return state->isPlaying(); }, 30s));
  scene.settle();
  PlayerControls& controls = *state->controls();
  auto focused = [&] { return scene.focusedName().toStdString(); };
  if (controls.visible()) scene.tap(Qt::Key_Escape);
  ASSERT_FALSE(controls.visible());

  // Tab shows the controls and walks them to the options pill.
  for (int i = 0; i < 20 && focused() != "playerOptionsPill"; ++i) scene.tap(Qt::Key_Tab);
  ASSERT_EQ(focused(), "playerOptionsPill");
  scene.tap(Qt::Key_Return);
  ASSERT_TRUE(test::processEventsUntil([&] { return focused() == "playerOption_episodes"; }, 5s))
      << focused();
  scene.tap(Qt::Key_Return);
  PlayerEpisodeCatalog& browser = *state->episodeBrowser();
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return browser.status() == PlayerEpisodeCatalog::Status::Loaded; }, 5s));
  ASSERT_TRUE(test::processEventsUntil([&] { return focused() == "player-episode-e11"; }, 5s))
      << focused();
  scene.tap(Qt::Key_Down);
  ASSERT_EQ(focused(), "player-episode-e12");
  scene.tap(Qt::Key_Return);
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return state->content().episodeId == std::string("e12") && state->isPlaying(); }, 30s));
  EXPECT_FALSE(state->panels()->open());

  // The intro of the new episode: offered once playback is in it.
  PlayerSkipSegmentControl& skip = *state->skipSegmentControl();
  ASSERT_TRUE(test::processEventsUntil(
      [&] {
        clock.advance(500ms);
        return skip.hasActiveSegment();
      },
      30s));
  EXPECT_EQ(skip.label(), "Skip intro");
  if (controls.visible()) scene.tap(Qt::Key_Escape);
  ASSERT_FALSE(controls.visible());
  scene.settle();
  QQuickItem* pill = scene.find("playerSkipSegmentPill");
  ASSERT_TRUE(pill);
  EXPECT_TRUE(pill->isVisible());
  // Enter with the controls hidden skips to the intro's end.
  scene.tap(Qt::Key_Return);
  EXPECT_FALSE(skip.hasActiveSegment());
  EXPECT_FALSE(controls.visible());
  ASSERT_TRUE(test::processEventsUntil([&] { return state->position() >= 7900ms; }, 30s));
  presentation.discard();
}

}  // namespace
}  // namespace ombrix
