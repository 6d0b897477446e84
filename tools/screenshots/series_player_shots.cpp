/*
 * Stages the episode player in five situations at two window sizes, ten pictures in all, without
 * playing any media. Each shot opens a player screen over a fake engine, emits the signals a real
 * engine would send, then drives the state object into the wanted view. Time comes from a fake
 * clock that is moved by hand. Views that need hidden controls leave a step in the stage object,
 * which is passed to the QML scene together with the presentation. The presentation is discarded
 * before the next shot starts.
 */
#include "series_player_shots.h"

#include "player_shot_stage.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include "base/async/async.h"
#include "core/player/episode_playback_navigation.h"
#include "core/player/next_episode_popup_model.h"
#include "core/player/pause_info_overlay_model.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_controls.h"
#include "core/player/player_episode_catalog.h"
#include "core/player/player_screen_state.h"
#include "core/player/player_skip_segment_control.h"
#include "support/fake_unified_player.h"

namespace ombrix {

namespace {

// The pill and the button show the same skip segment; they differ in whether the player controls
// are visible.
enum class SeriesShot { browser, popup, skipPill, skipButton, pauseInfo };

// Builds 3 seasons of 8 episodes. Numbers start at 1, so season 2, episode 3 gets the id
// "shot-2-3" and titles[2], "The Lighthouse Keeper"; every season repeats the same titles.
std::vector<EpisodeSeason> shotSeasons() {
  const char* titles[] = {"The Coast Road", "Low Tide",        "The Lighthouse Keeper",
                          "Salt and Iron",  "A Quiet Harbour", "Northern Lights",
                          "The Long Night", "Driftwood"};
  std::vector<EpisodeSeason> seasons;
  for (int s = 1; s <= 3; ++s) {
    EpisodeSeason season{s, {}};
    for (int e = 1; e <= 8; ++e) {
      EpisodeDetail d;
      d.id = "shot-" + std::to_string(s) + "-" + std::to_string(e);
      d.title = titles[(e - 1) % 8];
      d.episodeNumber = e;
      d.seasonNumber = s;
      d.streamUrl = "http://127.0.0.1:9/series/" + d.id + ".mkv";
      d.plot = "The crew follows the shoreline north while the storm closes in behind them.";
      // The same 2400 seconds are emitted as the engine's duration below; keep the two equal.
      d.durationSeconds = 2400;
      season.episodes.push_back(d);
    }
    seasons.push_back(season);
  }
  return seasons;
}

// Each round handles events for at most 10 ms and ends early when none are pending, so the default
// is bounded at roughly 200 ms unless a single handler takes longer.
void settle(int rounds = 20) {
  for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

bool shootSeriesPlayerViews(const ShootFile& shoot) {
  bool ok = true;
  const std::vector<EpisodeSeason> seasons = shotSeasons();
  struct Size {
    int width;
    int height;
  };
  struct Shot {
    SeriesShot shot;
    const char* name;
  };
  for (const Shot& s : {Shot{SeriesShot::browser, "player-episode-browser"},
                        Shot{SeriesShot::popup, "player-next-episode"},
                        Shot{SeriesShot::skipPill, "player-skip-pill"},
                        Shot{SeriesShot::skipButton, "player-skip-button"},
                        Shot{SeriesShot::pauseInfo, "player-pause-info"}}) {
    for (const Size size : {Size{1280, 800}, Size{500, 900}}) {
      // The clock and the presentation are handed over by address, so they are declared first and
      // outlive the services object that points to them.
      FakeClock clock;
      PersistentPlayerPresentation presentation;
      auto engine = std::make_shared<test::FakeUnifiedPlayer>();
      PlayerScreenServices services;
      services.clock = &clock;
      services.presentation = &presentation;
      // The factory returns the engine made above, so the signals emitted below come from the very
      // object the player screen listens to.
      services.createPlayer = [engine] { return std::static_pointer_cast<UnifiedPlayer>(engine); };
      services.series.identity = [](std::string,
                                    std::optional<std::string>) -> QCoro::Task<nlohmann::json> {
        co_return nlohmann::json{{"tmdb_id", 1399}};
      };
      services.series.skipSegments = [](SkipSegmentsKey) -> QCoro::Task<SkipSegments> {
        SkipSegments segments;
        // The skip shots put the position at 30 s, which lies inside this range when the bounds
        // are read as milliseconds: 10 s to 70 s.
        segments.intro = SkipSegment{SkipSegmentType::intro, 10'000, 70'000};
        co_return segments;
      };
      services.series.watchedEpisodeKeys = [](std::string,
                                              bool) -> QCoro::Task<std::set<std::string>> {
        co_return std::set<std::string>{"2:1", "2:2"};
      };
      services.series.spoilerProtection = []() -> QCoro::Task<bool> { co_return true; };
      PlaybackRequest request = buildXtreamEpisodeExtra(seasons, 1, 2, "shot-series");
      const PlayerScreen screen = PlayerScreen::fromRequest(request);
      PlayerScreenState* state = openShotPlayer(presentation, screen, services);
      // These signals stand for a loaded, running 1080p stream. They come after the player is
      // opened, since a signal emitted before anything is connected is lost.
      emit engine->durationChanged(std::chrono::seconds(2400));
      emit engine->widthChanged(1920);
      emit engine->heightChanged(1080);
      emit engine->playingChanged(true);
      emit engine->bufferingChanged(false);
      settle();
      PlayerShotStage stage;
      // The pointer of the shot's window shows the controls: hidden ones are
      // hidden again once the view is up.
      auto hideAgain = [state, &clock](Millis wait) {
        // Only builds the step; nothing is hidden until the step is called. The state pointer is
        // copied and the clock is captured by reference, so both must still exist while the shot
        // is taken.
        return [state, &clock, wait] {
          state->controls()->hideControls();
          clock.advance(wait);
        };
      };
      switch (s.shot) {
        case SeriesShot::browser:
          emit engine->positionChanged(std::chrono::seconds(1264));
          state->controls()->showControlsAndResetTimer();
          // Opening the browser is a coroutine that is not awaited here, so the event loop has to
          // run before the picture.
          detach(state->episodeBrowser()->showEpisodeBrowser(), "screenshots");
          settle();
          break;
        case SeriesShot::popup:
          // 2290 of 2400 seconds is 95.4 percent, just past the 95 percent trigger at 2280.
          emit engine->positionChanged(std::chrono::seconds(2290));
          state->nextEpisodePopup()->setTriggerPercent(95);
          state->nextEpisodePopup()->trigger();
          // Moving the clock by hand puts the popup 3 s after its trigger without waiting in real
          // time.
          clock.advance(std::chrono::seconds(3));
          stage.step = hideAgain(Millis(0));
          break;
        case SeriesShot::skipPill:
        case SeriesShot::skipButton:
          emit engine->positionChanged(std::chrono::seconds(30));
          // Lets the new position and the skip segments, which come from a coroutine, arrive
          // before check() looks at them.
          settle();
          state->skipSegmentControl()->check();
          if (s.shot == SeriesShot::skipButton) {
            state->controls()->showControlsAndResetTimer();
          } else {
            stage.step = hideAgain(Millis(0));
          }
          break;
        case SeriesShot::pauseInfo:
          emit engine->positionChanged(std::chrono::seconds(1264));
          state->controls()->hideControls();
          emit engine->playingChanged(false);
          // The one step that also moves the clock: 6000 ms pass after the controls are hidden,
          // where the other steps pass zero. Playback was already reported as stopped above.
          stage.step = hideAgain(Millis(6000));
          break;
      }
      settle();
      ok &= shoot(QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/SeriesPlayerShot.qml"),
                  {{"presentation", QVariant::fromValue(&presentation)},
                   {"stage", QVariant::fromValue(static_cast<QObject*>(&stage))}},
                  size.width, size.height,
                  QString("%1-%2x%3").arg(s.name).arg(size.width).arg(size.height), "stage");
      // Lets go of the player while the clock and the engine of this round still exist.
      presentation.discard();
    }
  }
  return ok;
}

}  // namespace ombrix
