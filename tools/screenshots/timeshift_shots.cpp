// The player's live controls with the guide seek bar.
#include "timeshift_shots.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include "base/async/async.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_controls.h"
#include "core/player/player_screen_state.h"
#include "core/player/player_timeshift.h"
#include "player_shot_stage.h"
#include "support/fake_unified_player.h"

namespace ombrix {
namespace {

// Waits in real time while events keep being handled, so timers and queued calls with a delay can
// take effect. A plain sleep would block them. The limit of 10 milliseconds applies to one pass,
// and the total may run slightly over what was asked.
void pumpFor(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

// Describes a live channel with an archive and one programme lasting an hour. The Xtream id 101 is
// also the last part of the stream address, so keep the two equal.
Channel shotArchiveChannel(int64_t startSeconds) {
  Channel c;
  c.id = "ts-shot";
  c.sourceId = "s1";
  c.name = "Harbour News 24";
  c.type = "live";
  c.streamUrl = "http://127.0.0.1:9/live/u/p/101.ts";
  c.xtreamId = 101;
  c.tvArchive = true;
  EpgProgram programme;
  programme.title = "Evening Bulletin";
  programme.startTime = DateTime::fromSecondsSinceEpoch(startSeconds);
  programme.endTime = DateTime::fromSecondsSinceEpoch(startSeconds + 3600);
  c.epg = ChannelEpg{programme, {}, {}};
  return c;
}

}  // namespace

bool shootTimeshiftViews(const ShootFile& shoot) {
  const QString overPage =
      QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/PlayerOverPage.qml");
  // 35 minutes into the programme airing now.
  const int64_t start = DateTime::systemNow().secondsSinceEpoch() - 35 * 60;
  bool ok = true;
  for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{500, 900}}) {
    for (const bool shifted : {false, true}) {
      PersistentPlayerPresentation presentation;
      auto engine = std::make_shared<test::FakeUnifiedPlayer>();
      PlayerScreenServices services;
      services.presentation = &presentation;
      // Hands out the engine created above instead of making a new one, so the signals emitted
      // below reach the player that the screen is using.
      services.createPlayer = [engine] { return std::static_pointer_cast<UnifiedPlayer>(engine); };
      services.xtreamCredentials =
          [](std::string) -> QCoro::Task<std::optional<XtreamCredentials>> {
        std::optional<XtreamCredentials> credentials =
            XtreamCredentials{"http://127.0.0.1:9", "u", "p", ""};
        co_return credentials;
      };
      // Gives back a source with whatever id was asked for. Its Xtream type and catch-up mode go
      // with the credentials above; both lookups have to answer for the channel to be shifted.
      services.live.findSource = [](std::string id) -> QCoro::Task<std::optional<Source>> {
        std::optional<Source> source = Source{};
        source->id = id;
        source->sourceType = SourceKind::xtream;
        source->catchupUrlMode = "xtream_path";
        co_return source;
      };
      PlayerScreen screen;
      screen.isLive = true;
      screen.liveChannels = std::vector<Channel>{shotArchiveChannel(start)};
      screen.streamUrl = screen.liveChannels->front().streamUrl;
      screen.channelId = "ts-shot";
      screen.sourceId = "s1";
      screen.title = "Harbour News 24";
      PlayerScreenState* state = openShotPlayer(presentation, screen, services);
      pumpFor(100);
      // The fake engine does not play anything, so its state change is announced by hand.
      emit engine->playingChanged(true);
      if (shifted) {
        // Twelve minutes behind.
        detach(state->timeshift()->enterTimeshift(23 * 60 * 1000), "screenshots");
        // The shift is started without being awaited and looks things up through coroutines, so it
        // needs time in the event loop. Only then does the engine report a position and playback
        // for the shifted stream. The offset passed above is 23 minutes into the programme, in
        // milliseconds, against 35 for live.
        pumpFor(200);
        emit engine->positionChanged(std::chrono::seconds(1));
        emit engine->playingChanged(true);
      }
      state->controls()->showControlsAndResetTimer();
      // Showing the controls also starts their hide timer, so the timer has to be cancelled after
      // the call and not before it. Otherwise the bar could vanish before the shot.
      state->controls()->cancelHideTimer();
      pumpFor(50);
      ok &= shoot(overPage, {{"presentation", QVariant::fromValue(&presentation)}}, width, height,
                  QString("player-live-epg-seek-bar-%1-%2x%3")
                      .arg(shifted ? "timeshift" : "live")
                      .arg(width)
                      .arg(height),
                  nullptr);
      // Done after the shot, since the page draws through the presentation until then; each pass
      // builds its own.
      presentation.discard();
    }
  }
  return ok;
}

}  // namespace ombrix
