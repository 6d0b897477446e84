// What the player screen needs of the libmpv wrapper, on a real engine:
// probing values in the engine's units, the failing open's messages on the
// error stream, the subtitle text for the view's own layer, diagnostics, and
// files of the device (downloads, recordings) played as well as addresses.
#include <gtest/gtest.h>

#include "core/player/buffer_plan.h"
#include "core/player/mpv_names.h"
#include "core/player/mpv_player.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/playback_diagnostics.h"
#include "core/player/player_config.h"
#include "core/player/player_engine_events.h"
#include "core/player/player_opening.h"
#include "core/player/player_screen_state.h"
#include "fixtures/test_http_server.h"
#include "support/test_media.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::processEventsUntil;
using test::TestMedia;

// A real engine without sound or picture output, so the tests need neither a display nor an audio
// device. The subtitle layer is off unless a test asks for it.
std::unique_ptr<MpvPlayer> engine(bool textSubtitleLayer = false) {
  return createPlayer({.videoOutput = false,
                       .audioOutput = false,
                       .logLevel = "warn",
                       .textSubtitleLayer = textSubtitleLayer});
}

// A rejected property is skipped without an error, so a completed applyConfiguration proves
// nothing by itself. Reading the values back shows that the engine took them: the probe size in
// bytes, the analysis time in seconds.
TEST(MpvPlayerForTheScreen, ReplayProbingIsAcceptedInTheEnginesUnits) {
  auto player = engine();
  await(player->applyConfiguration(PlayerOpening::replayProbeProperties()));
  auto probe = await(player->getProperty(mpv_names::kDemuxerLavfProbeSize));
  auto analyze = await(player->getProperty(mpv_names::kDemuxerLavfAnalyzeDuration));
  EXPECT_EQ(probe, "50000000");
  // Stops the test if the property gave no value, before the optional is dereferenced. The number
  // is parsed because the engine may print 50 with any number of decimals.
  ASSERT_TRUE(analyze);
  EXPECT_DOUBLE_EQ(std::stod(*analyze), 50.0);
  await(player->dispose());
}

// A film's plan leaves most of its forward budget unused; lent to the back
// cache, that room would hold every packet played.
TEST(MpvPlayerForTheScreen, TheBackCacheKeepsTheFilmPlansBound) {
  auto player = engine();
  const MpvPropertyMap plan = resolveBufferPlan(std::nullopt, false).mediaKitProps();
  await(PlayerConfig::applyPresetToPlayer(
      *player, PlayerConfig::preset(DeviceType::desktop, QualityLevel::high), plan));
  // 15728640 bytes are 15 MiB (15 * 1024 * 1024). The engine reports sizes in plain bytes,
  // whatever form they were set in.
  EXPECT_EQ(await(player->getProperty(mpv_names::kDemuxerMaxBackBytes)), "15728640");
  EXPECT_EQ(await(player->getProperty(mpv_names::kDemuxerDonateBuffer)), "no");
  await(player->dispose());
}

TEST(MpvPlayerForTheScreen, AFailingOpenReportsTheSourcesHttpStatus) {
  test::TestHttpServer server;
  server.on("GET", "/movie/1.mkv", test::Reply::withStatus(520));
  auto player = engine();
  std::vector<std::string> errors;
  // Declared after the vector and the player, so it is destroyed before them. Its connections go
  // with it, and no late signal can write into a vector that is gone.
  QObject context;
  QObject::connect(player.get(), &UnifiedPlayer::errorOccurred, &context,
                   [&](const std::string& e) { errors.push_back(e); });
  // The open itself completes normally even though the server answers 520. The failure arrives
  // later as a signal, which is why the test then processes events until one is there.
  await(player->open(server.url("/movie/1.mkv?username=u&password=secret"), {}));
  ASSERT_TRUE(processEventsUntil([&] { return !errors.empty(); }, 20s));
  EXPECT_TRUE(PlayerEngineEvents::isSourceHttp520(errors.front())) << errors.front();
  EXPECT_EQ(errors.front().find("secret"), std::string::npos) << "no credentials in errors";
  await(player->dispose());
}

// With the layer on, the subtitle text has to arrive as a signal while libmpv's own drawing is
// switched off; otherwise the line would appear twice on the screen.
TEST(MpvPlayerForTheScreen, TextSubtitlesReachTheViewAndLibmpvHidesThem) {
  auto player = engine(true);
  std::string line;
  QObject context;
  QObject::connect(player.get(), &UnifiedPlayer::subtitleTextChanged, &context,
                   [&](const std::string& t) {
                     // Empty text is ignored so that the last real line stays recorded, even if it
                     // has already left the screen when the condition is checked.
                     if (!t.empty()) line = t;
                   });
  await(player->openLocalFile(TestMedia::instance().multiTrackMkv().string()));
  // The track list is filled after the file has been loaded, not when the open returns, so the
  // track cannot be selected earlier.
  ASSERT_TRUE(processEventsUntil([&] { return player->tracks().subtitle.size() == 1; }, 20s));
  await(player->setSubtitleTrack(player->tracks().subtitle[0]));
  ASSERT_TRUE(processEventsUntil([&] { return !line.empty(); }, 20s));
  EXPECT_EQ(await(player->getProperty(mpv_names::kSubVisibility)), "no");
  await(player->dispose());
}

TEST(MpvPlayerForTheScreen, DiagnosticsOfAPlayingClip) {
  auto player = engine();
  await(player->openLocalFile(TestMedia::instance().surround1080().string()));
  PlaybackDiagnostics d;
  ASSERT_TRUE(processEventsUntil(
      [&] {
        // The values are read one by one while the video starts: wait for
        // a reading taken after it started.
        d = await(readPlaybackDiagnosticsFromPlayer(*player));
        // Both values are needed because a reading taken during the start can hold one without the
        // other.
        return d.width.has_value() && d.videoCodec.has_value();
      },
      20s));
  EXPECT_EQ(d.width, 1920);
  EXPECT_EQ(d.height, 1080);
  EXPECT_TRUE(d.videoCodec);
  await(player->dispose());
  // A disposed engine answers nothing, and that is no failure.
  EXPECT_EQ(await(readPlaybackDiagnosticsFromPlayer(*player)), PlaybackDiagnostics{});
}

// Without headers in the request the default agent is sent; a User-Agent in the request replaces
// it. Each case has its own server, so the requests checked at the end belong to that case alone.
TEST(MpvPlayerForTheScreen, AFilmPlaysSendingTheDefaultOrItsOwnUserAgent) {
  struct Case {
    std::optional<std::map<std::string, std::string>> headers;
    std::string agent;
  } cases[] = {{std::nullopt, "VLC/3.0.20"},
               {std::map<std::string, std::string>{{"User-Agent", "Panel/2"}}, "Panel/2"}};
  for (const auto& c : cases) {
    test::TestHttpServer server;
    server.on("GET", "/movie/u/p/1.ts", [](const test::RecordedRequest&) {
      test::Reply reply = test::Reply::bytes(
          test::BodySource::file(TestMedia::instance().transportStream()), "video/mp2t");
      reply.ranges = true;
      return reply;
    });
    PersistentPlayerPresentation presentation;
    // The services hold a plain pointer to the presentation, which is therefore declared first and
    // outlives them.
    PlayerScreenServices services;
    services.presentation = &presentation;
    services.createPlayer = [] { return std::shared_ptr<UnifiedPlayer>(engine()); };
    RouteExtraMap request{{"streamUrl", server.url("/movie/u/p/1.ts")}};
    // The key is left out altogether when the case has no headers, which is not the same as
    // passing an empty map.
    if (c.headers) request["streamHeaders"] = *c.headers;
    const PlayerScreen film = PlayerScreen::fromRequest(PlaybackRequest(request));
    await(presentation.open([&]() -> std::unique_ptr<QObject> {
      auto state = std::make_unique<PlayerScreenState>(film, services);
      state->start();
      return state;
    }));
    // The presentation hands out a general object; the cast gives null if it holds something other
    // than the player screen's state.
    auto* state = qobject_cast<PlayerScreenState*>(presentation.player());
    ASSERT_TRUE(state);
    ASSERT_TRUE(processEventsUntil([&] { return state->hasStartedPlayback(); }, 20s));
    // The loop below would pass without checking anything if no request had been made.
    ASSERT_GE(server.requestCount(), 1u);
    for (const auto& r : server.requests()) EXPECT_EQ(r.header("User-Agent"), c.agent);
    // Closed while the server of this case still exists, so the engine does not lose its source in
    // the middle of playing.
    await(presentation.close());
  }
}

// A download or a recording plays from its file, given as a path or as a
// file address, as the downloads and recordings screens ask for it.
TEST(MpvPlayerForTheScreen, AFileOnTheDevicePlays) {
  const std::string path = TestMedia::instance().transportStream().string();
  // The player's open() refuses both forms as a source's stream, so the screen has to recognise a
  // device file and start it another way.
  for (const std::string& stream : {path, "file://" + path}) {
    SCOPED_TRACE(stream);
    PersistentPlayerPresentation presentation;
    PlayerScreenServices services;
    services.presentation = &presentation;
    services.createPlayer = [] { return std::shared_ptr<UnifiedPlayer>(engine()); };
    // The request looks like that of a recording: a channel id with the "recording:" prefix,
    // played as a movie. Its address is the one thing that differs between the two rounds.
    const PlayerScreen film = PlayerScreen::fromRequest(
        PlaybackRequest(RouteExtraMap{{"streamUrl", stream},
                                      {"title", std::string("Walk Recording")},
                                      {"channelId", std::string("recording:job-1")},
                                      {"playbackContentType", std::string("movie")}}));
    await(presentation.open([&]() -> std::unique_ptr<QObject> {
      auto state = std::make_unique<PlayerScreenState>(film, services);
      state->start();
      return state;
    }));
    auto* state = qobject_cast<PlayerScreenState*>(presentation.player());
    ASSERT_TRUE(state);
    // EXPECT rather than ASSERT, so the presentation is closed even if playback never started, and
    // the second form is still tried.
    EXPECT_TRUE(processEventsUntil([&] { return state->hasStartedPlayback(); }, 20s))
        << "terminal error " << state->terminalErrorShown();
    await(presentation.close());
  }
}

}  // namespace
}  // namespace ombrix
