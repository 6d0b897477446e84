#pragma once

#include <functional>
#include <memory>

#include "core/player/playback_request.h"
#include "profile_shots.h"

namespace ombrix {

class PersistentPlayerPresentation;
struct PlayerScreenServices;
namespace test {
class FakeUnifiedPlayer;
}

// Opens a film player on a still engine, with services adjusted by `configure`.
using OpenStillFilm = std::function<void(
    PersistentPlayerPresentation& presentation,
    const std::shared_ptr<test::FakeUnifiedPlayer>& engine, RouteExtraMap request,
    const std::function<void(PlayerScreenServices&)>& configure)>;

// The audio and subtitle panel, the sleep-timer picker and the subtitle
// packs sheet over a film, and the OpenSubtitles and buffer level rows with
// the connect dialog, wide and narrow.
bool shootPlayerTools(const ShootFile& shoot, const OpenStillFilm& openFilm);

}  // namespace ombrix
