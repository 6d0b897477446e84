// The profile screens and the player under the TV flag.
#include "tv_player_shots.h"

#include <QCoreApplication>
#include <QQuickItem>

#include "core/player/persistent_player_presentation.h"
#include "core/player/player_controls.h"
#include "core/player/player_screen_state.h"
#include "profile_screen_shots.h"
#include "runtime/platform/platform_utils.h"
#include "support/fake_unified_player.h"

namespace ombrix {

// Takes three images at each of the two sizes. The TV override spans the whole run and is cleared
// at the end, so later shots are not forced into TV mode.
bool shootTvProfilesAndPlayer(const ShootFile& shoot, const OpenStillFilm& openFilm) {
  PlatformUtils::setTVOverride(true);
  const ProfileList profiles = shotProfileList();
  bool ok = true;
  for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{1280, 720}}) {
    const QString size = QString("%1x%2").arg(width).arg(height);
    // The cast gives both pairs the same type; with a bare nullptr the braced list could not be
    // deduced.
    for (const auto& [name, popup] : {std::pair{"tv-profiles", (const char*)nullptr},
                                      std::pair{"tv-profiles-manage-dialog", "manageTvDialog"}}) {
      ok &= shootProfilePicker(shoot, true, state::AsyncValue<ProfileList>::data(profiles),
                               QString("%1-%2").arg(name, size), width, height, popup);
    }

    PersistentPlayerPresentation presentation;
    // Kept here as well as handed to openFilm, so the playback state below can be signalled by
    // hand.
    auto engine = std::make_shared<test::FakeUnifiedPlayer>();
    openFilm(presentation, engine,
             {{"streamUrl", std::string("http://127.0.0.1:9/film.mkv")},
              {"title", std::string("The Coast Road")}},
             {});
    auto* state = qobject_cast<PlayerScreenState*>(presentation.player());
    // A signal reaches only what is already connected, so these follow openFilm. The position is
    // 21:04 of a 1:30:00 film, about 23 percent along the bar.
    emit engine->durationChanged(std::chrono::seconds(5400));
    emit engine->positionChanged(std::chrono::seconds(1264));
    emit engine->widthChanged(1920);
    emit engine->heightChanged(1080);
    emit engine->playingChanged(true);
    // If the player is of another type the cast gives null and the image is taken without this
    // call.
    if (state) state->controls()->showControlsAndResetTimer();
    ok &= shoot(QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/PlayerOverPage.qml"),
                {{"presentation", QVariant::fromValue(&presentation)}}, width, height,
                QString("tv-player-controls-%1").arg(size), nullptr);
    // Runs while the local engine pointer still holds the engine, which would otherwise be
    // released before the presentation.
    presentation.discard();
  }
  PlatformUtils::setTVOverride(std::nullopt);
  return ok;
}

}  // namespace ombrix
