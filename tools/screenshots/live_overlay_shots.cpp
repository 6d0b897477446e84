/*
 * Opens the live player on a fake engine and photographs it with the channel row, the channel
 * list, a typed number or the recovery state showing. Each picture gets its own clock,
 * presentation, engine and stage, so nothing left open in one reaches the next. The player is
 * opened first, engine signals then put it into normal playback, and the action that brings up the
 * overlay is stored on the stage for use during the shot. The presentation is discarded once the
 * picture is taken.
 */
#include "live_overlay_shots.h"

#include "player_shot_stage.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include "base/async/async.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_channel_overlays.h"
#include "core/player/player_controls.h"
#include "core/player/player_screen_state.h"
#include "support/fake_unified_player.h"

namespace ombrix {

namespace {

enum class LiveOverlayShot { row, list, numberPad, recovery };

// Sixty channels made from eight names. From the ninth on a number is added, so index 12 is
// "Lighthouse Music 2" and index 39 is "Atlas Weather 5".
std::vector<Channel> liveOverlayShotChannels() {
  const char* names[] = {"Coastline News",   "Harbour Sport",  "Northern Cinema",  "Tidewater Kids",
                         "Lighthouse Music", "Saltmarsh Docs", "Driftwood Comedy", "Atlas Weather"};
  const char* shows[] = {"Evening Bulletin", "Match of the Week", "The Long Night", "",
                         "Live Sessions",    "Ocean Worlds",      "Stand-up Late",  "Forecast"};
  std::vector<Channel> list;
  for (int i = 0; i < 60; ++i) {
    Channel c;
    c.id = "shot-live-" + std::to_string(i);
    c.sourceId = "shots";
    c.type = "live";
    c.name = std::string(names[i % 8]) + (i >= 8 ? " " + std::to_string(i / 8 + 1) : "");
    c.streamUrl = "http://127.0.0.1:9/live/" + std::to_string(i) + ".ts";
    // An empty title leaves the channel without guide data, so the lists also hold entries with no
    // programme line, index 3 among them.
    if (*shows[i % 8]) {
      EpgProgram show;
      show.title = shows[i % 8];
      // With the clock at 21:45, this programme of 90 minutes is exactly half over.
      show.startTime = DateTime::local(2026, 12, 19, 21, 0);
      show.endTime = DateTime::local(2026, 12, 19, 22, 30);
      c.epg = ChannelEpg{.currentProgram = show};
    }
    list.push_back(std::move(c));
  }
  return list;
}

// Lets queued work run for up to `rounds` passes of about 10 ms each, fewer when nothing is
// pending.
void liveOverlaySettle(int rounds = 20) {
  for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

bool shootLiveChannelOverlays(const ShootFile& shoot) {
  bool ok = true;
  struct Size {
    int width;
    int height;
  };
  struct Shot {
    LiveOverlayShot shot;
    const char* name;
    int index;
  };
  const std::vector<Channel> channels = liveOverlayShotChannels();
  // The index is where the player opens in the list. The row starts deep in it, at 39 of 60, so it
  // has neighbours on both sides.
  for (const Shot& s : {Shot{LiveOverlayShot::row, "player-channel-row", 39},
                        Shot{LiveOverlayShot::list, "player-channel-list", 12},
                        Shot{LiveOverlayShot::numberPad, "player-channel-number", 3},
                        Shot{LiveOverlayShot::recovery, "player-live-recovery", 4}}) {
    for (const Size size : {Size{1280, 800}, Size{500, 900}}) {
      FakeClock clock;
      clock.setNow(DateTime::local(2026, 12, 19, 21, 45));
      PersistentPlayerPresentation presentation;
      auto engine = std::make_shared<test::FakeUnifiedPlayer>();
      PlayerScreenServices services;
      services.clock = &clock;
      services.presentation = &presentation;
      // Returns the same engine each time, so the signals emitted below come from the very object
      // the player listens to.
      services.createPlayer = [engine] { return std::static_pointer_cast<UnifiedPlayer>(engine); };
      PlayerScreen screen;
      screen.isLive = true;
      screen.liveChannels = channels;
      screen.liveInitialIndex = s.index;
      // URL, id and title come from the channel at the initial index, so the screen and its
      // zapping list agree on what is playing.
      screen.streamUrl = channels[s.index].streamUrl;
      screen.channelId = channels[s.index].id;
      screen.title = channels[s.index].name;
      PlayerScreenState* state = openShotPlayer(presentation, screen, services);
      // Emitted after opening because a Qt signal reaches only the receivers connected at that
      // moment. Together they report a 1920×1080 picture, playing and not buffering, with no
      // stream behind it.
      emit engine->widthChanged(1920);
      emit engine->heightChanged(1080);
      emit engine->playingChanged(true);
      emit engine->bufferingChanged(false);
      liveOverlaySettle();
      PlayerShotStage stage;
      // Belongs to the player state, so the steps that use it are valid only until the
      // presentation is discarded.
      PlayerChannelOverlays& overlays = *state->channelOverlays();
      switch (s.shot) {
        case LiveOverlayShot::row:
          // A second opening: the cards stand still (no cascade).
          stage.step = [&overlays] {
            // Open, close, open: an odd number of toggles leaves the row showing.
            overlays.toggleSwipeChannelRow();
            overlays.toggleSwipeChannelRow();
            overlays.toggleSwipeChannelRow();
          };
          break;
        case LiveOverlayShot::list:
          stage.step = [&overlays] { overlays.toggleChannelList(); };
          break;
        case LiveOverlayShot::numberPad:
          stage.step = [state] {
            // The controls go first, so the number stands over the picture without them; the
            // digits are then sent in typing order, 1 and 2.
            state->controls()->hideControls();
            state->channelOverlays()->handleLiveNumberPadDigit(1);
            state->channelOverlays()->handleLiveNumberPadDigit(2);
          };
          break;
        case LiveOverlayShot::recovery:
          // The server closed the stream: the ring, and "pause" on the control.
          stage.step = [engine, state] {
            // Playback stops before the end is reported, and the controls come up last, when they
            // can show the stopped state.
            emit engine->playingChanged(false);
            emit engine->endReached();
            state->controls()->showControlsAndResetTimer();
          };
          break;
      }
      ok &= shoot(QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/SeriesPlayerShot.qml"),
                  {{"presentation", QVariant::fromValue(&presentation)},
                   {"stage", QVariant::fromValue(static_cast<QObject*>(&stage))}},
                  size.width, size.height,
                  QString("%1-%2x%3").arg(s.name).arg(size.width).arg(size.height), "stage");
      // Comes after the shot, since the page and the stage's step both use the player until then.
      presentation.discard();
    }
  }
  return ok;
}

}  // namespace ombrix
