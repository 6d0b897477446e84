// The player's track and tool views and the OpenSubtitles and buffer rows.
#include "player_tools_shots.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include "app/settings/opensubtitles_settings_section.h"
#include "base/async/async.h"
#include "core/opensubtitles/opensubtitles_client.h"
#include "core/opensubtitles/opensubtitles_sheet_model.h"
#include "core/opensubtitles/opensubtitles_storage.h"
#include "core/opensubtitles/opensubtitles_sub_storage.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_panels.h"
#include "core/player/player_screen_state.h"
#include "core/player/player_sleep_timer.h"
#include "core/player/player_tracks.h"
#include "fixtures/opensubtitles_stand_in.h"
#include "providers/opensubtitles_cells.h"
#include "runtime/logging/app_logger.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/fake_unified_player.h"

namespace ombrix {
namespace {

// One call handles pending events for up to 10 ms, and returns early when none are waiting. The
// default 20 rounds therefore cap the wait at about 200 ms but promise no minimum delay.
void pump(int rounds = 20) {
  for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

bool shootPlayerTools(const ShootFile& shoot, const OpenStillFilm& openFilm) {
  test::OpenSubtitlesStandIn standIn;
  QTemporaryDir dir;
  auto prefs = std::make_shared<InMemoryKeyValueStore>();
  OpenSubtitlesStorage storage(prefs, std::make_shared<InMemorySecureStorage>(), Clock::system());
  auto client = std::make_shared<OpenSubtitlesClient>(
      OpenSubtitlesSettings{standIn.apiKey(), standIn.apiUrl()}, storage, AppLogger::instance());
  auto subStorage = std::make_shared<OpenSubtitlesSubStorage>(
      prefs, std::filesystem::path(dir.path().toStdString()), Clock::system());
  const QString overPage =
      QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/PlayerOverPage.qml");
  // Audio entries come first, then subtitles. The leading "auto" and "no" entries hold positions
  // too, which matters for the indexes used below to pick the active tracks.
  const UnifiedTracks tracks{
      {{"auto"}, {"1", "English 5.1", "eng", true}, {"2", std::nullopt, "deu", false}},
      {{"auto"}, {"no"}, {"3", "Français", "fre", false}, {"4", "English SDH", "eng", false}}};

  bool ok = true;
  enum class Shot { tracks, sleepTimer, packs };
  for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{500, 900}}) {
    for (const auto& [shot, name] : {std::pair{Shot::tracks, "player-tracks"},
                                     std::pair{Shot::sleepTimer, "player-sleep-timer"},
                                     std::pair{Shot::packs, "player-subtitle-packs"}}) {
      PersistentPlayerPresentation presentation;
      auto engine = std::make_shared<test::FakeUnifiedPlayer>();
      openFilm(
          presentation, engine,
          {{"streamUrl", std::string("http://127.0.0.1:9/film.mkv")},
           {"title", std::string("The Coast Road")},
           {"channelId", std::string("vod:603")}},
          [&](PlayerScreenServices& services) {
            // The add-on and identity answers are coroutine lambdas without captures, so their
            // frames don't depend on a lambda object that may be gone when they resume.
            services.addonSubtitles =
                [](PlaybackSubtitleRequest) -> QCoro::Task<std::vector<StremioSubtitle>> {
              co_return std::vector<StremioSubtitle>{{"https://subs.example/en.srt", "en", "1",
                                                      "English (add-on)", "Community Subtitles"}};
            };
            services.nativePlayerIdentity = [](std::string) -> QCoro::Task<nlohmann::json> {
              co_return nlohmann::json{{"tmdb_id", 603}};
            };
            // This captures `client` and `subStorage` by reference. Both are declared before the
            // loops, so they outlive the presentation that holds these services.
            services.openSubtitlesSheet = [&](OpenSubtitlesSheetRequest request) {
              OpenSubtitlesSheetServices sheetServices;
              sheetServices.client = client;
              sheetServices.subStorage = subStorage;
              sheetServices.deviceLanguage = [] { return std::string("de"); };
              auto sheet =
                  std::make_unique<OpenSubtitlesSheetModel>(std::move(request), sheetServices);
              // The sign-in state is set by hand: an anonymous user with 2 left in
              // `anonRemaining`, without a sign-in or a quota request first.
              OsAuthState anonymous;
              anonymous.anonRemaining = 2;
              sheet->setAuthState(anonymous);
              return sheet;
            };
          });
      // The player is read from the presentation, so this has to come after openFilm has put one
      // there.
      auto* state = qobject_cast<PlayerScreenState*>(presentation.player());
      // The engine plays nothing itself, so its signals are emitted here in place of playback.
      // 1800 s of 5400 s puts the film at 30:00 of 1:30:00, one third of the way in.
      emit engine->durationChanged(std::chrono::seconds(5400));
      emit engine->positionChanged(std::chrono::seconds(1800));
      emit engine->playingChanged(true);
      emit engine->tracksChanged(tracks);
      // The active tracks are copies of listed ones: audio index 1 is "English 5.1" after "auto",
      // and subtitle index 2 is "Français" after "auto" and "no".
      UnifiedActiveTrack active;
      active.audio = tracks.audio[1];
      active.subtitle = tracks.subtitle[2];
      emit engine->activeTrackChanged(active);
      pump();
      switch (shot) {
        case Shot::tracks:
          state->openAudioAndSubtitles();
          break;
        case Shot::sleepTimer:
          // The index is zero-based, so this applies the fourth option. It is applied before the
          // picker opens, so the picker is drawn with a timer already set.
          state->sleepTimer()->applyOption(SleepTimerOption::pickerOptions(false).at(3));
          // The picker's task is detached instead of awaited, so the code can go on and take the
          // picture while the picker is open.
          detach(state->sleepTimer()->showSleepTimerPicker(), "screenshots");
          break;
        case Shot::packs:
          detach(state->tracks()->showSubtitlePacks(), "screenshots");
          break;
      }
      pump();
      // `&=` on a bool doesn't short-circuit: a failed picture makes the result false, but the
      // remaining ones are still taken.
      ok &= shoot(overPage, {{"presentation", QVariant::fromValue(&presentation)}}, width, height,
                  QString("%1-%2x%3").arg(name).arg(width).arg(height), nullptr);
      // Only some views open a sheet, hence the null test. Sheet and panels are closed and events
      // pumped before the discard, so detached tasks can finish while the player they belong to
      // still exists.
      if (OpenSubtitlesSheetModel* sheet = state->tracks()->subtitleSheet()) sheet->close();
      state->panels()->close();
      pump();
      presentation.discard();
    }
  }

  // The settings rows and the connect dialog (with a failed attempt).
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(
      openSubtitlesSettingsProvider.overrideWithValue({standIn.apiKey(), standIn.apiUrl()}));
  state::ProviderContainer container(std::move(overrides));
  const QString rows = QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/PlaybackToolRows.qml");
  for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{500, 900}}) {
    for (const bool connect : {false, true}) {
      OpenSubtitlesSettingsSection section(container);
      pump();
      if (connect) {
        // The section has to be activated before its dialog model is fetched and filled in.
        section.activate();
        OpenSubtitlesConnectDialogModel* dialog = section.connectDialog();
        dialog->setUsername("alice");
        dialog->setPassword("wrong");
        detach(dialog->submitAndWait(), "screenshots");
        for (int i = 0; i < 200 && dialog->connectError().isEmpty(); ++i) pump(1);
      }
      ok &= shoot(rows, {{"section", QVariant::fromValue(&section)}}, width, height,
                  QString("%1-%2x%3")
                      .arg(connect ? "opensubtitles-connect" : "playback-tool-rows")
                      .arg(width)
                      .arg(height),
                  nullptr);
      // This also runs on the pass that opened no dialog. The pump after it lets pending work run
      // before the section goes out of scope.
      section.closeConnectDialog();
      pump();
    }
  }
  return ok;
}

}  // namespace ombrix
