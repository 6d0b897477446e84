// The playback statistics panel over a film.
#include "player_statistics_shots.h"

#include <QCoreApplication>

#include "core/player/persistent_player_presentation.h"
#include "core/player/player_screen_state.h"
#include "core/player/player_statistics.h"
#include "support/fake_unified_player.h"

namespace ombrix {

// For each size, opens a film on a fake engine, feeds it playback data, shows the statistics panel
// and takes a picture. Presentation and engine are made anew each time, so the panel starts closed
// and the first toggle opens it.
bool shootPlayerStatistics(const ShootFile& shoot, const OpenStillFilm& openFilm) {
  auto pump = [] {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  };
  const QString overPage =
      QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/PlayerOverPage.qml");
  bool ok = true;
  for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{500, 900}}) {
    PersistentPlayerPresentation presentation;
    auto engine = std::make_shared<test::FakeUnifiedPlayer>();
    // The properties are given under mpv's names and as text, the way the panel's values are read
    // from the engine. They describe a 3840×2160 HDR film; the bitrates are in bits per second, so
    // 14500000 is 14.5 Mbit/s and 640000 is 640 kbit/s. They are set before the film opens, so no
    // early read finds them missing.
    engine->values = {{"hwdec-current", "vaapi"},
                      {"estimated-vf-fps", "23.976"},
                      {"frame-drop-count", "2"},
                      {"video-codec", "hevc (H.265 / HEVC)"},
                      {"video-params/w", "3840"},
                      {"video-params/h", "2160"},
                      {"demuxer-cache-duration", "18.42"},
                      {"video-params/colormatrix", "bt.2020-ncl"},
                      {"video-params/primaries", "bt.2020"},
                      {"video-params/gamma", "pq"},
                      {"video-params/colorlevels", "limited"},
                      {"audio-codec-name", "eac3"},
                      {"file-format", "matroska,webm"},
                      {"video-bitrate", "14500000"},
                      {"audio-bitrate", "640000"}};
    openFilm(presentation, engine,
             {{"streamUrl", std::string("http://127.0.0.1:9/film.mkv")},
              {"title", std::string("The Coast Road")},
              {"channelId", std::string("vod:603")}},
             [](PlayerScreenServices& services) {
               // This lookup and the next ignore their arguments and answer at once: the first
               // gives the source id, the second a readable name for a source. Neither needs a
               // playlist or a backend.
               services.nativePlayerIdentity = [](std::string) -> QCoro::Task<nlohmann::json> {
                 co_return nlohmann::json{{"source_id", "src-1"}};
               };
               services.sourceName = [](std::string) -> QCoro::Task<std::optional<std::string>> {
                 co_return std::string("Demo panel");
               };
             });
    auto* state = qobject_cast<PlayerScreenState*>(presentation.player());
    emit engine->durationChanged(std::chrono::seconds(5400));
    emit engine->positionChanged(std::chrono::seconds(1800));
    emit engine->playingChanged(true);
    // The audio layout arrives by signal and not through the property values above, so it has to
    // be emitted separately: six channels at 48 kHz.
    emit engine->audioParamsChanged(
        UnifiedAudioParams{.channels = std::string("5.1"), .channelCount = 6, .sampleRate = 48000});
    pump();
    state->statistics()->toggle();
    // Gives the opened panel up to 20 event passes to fill in its values before the picture.
    pump();
    ok &= shoot(overPage, {{"presentation", QVariant::fromValue(&presentation)}}, width, height,
                QString("player-statistics-%1x%2").arg(width).arg(height), nullptr);
    // The second toggle closes the panel, and the passes after it let that take effect before the
    // presentation is discarded.
    state->statistics()->toggle();
    pump();
    presentation.discard();
  }
  return ok;
}

}  // namespace ombrix
