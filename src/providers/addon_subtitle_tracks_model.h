#pragma once

#include "core/player/addon_subtitle_tracks_model.h"
#include "core/player/playback_subtitles.h"
#include "runtime/state/state.h"

namespace ombrix {

// Follows playbackSubtitlesProvider(request) in `container` for `model`
// until the subscription ends; rows appear when the list arrives.
[[nodiscard]] state::ProviderSubscription followPlaybackSubtitles(
    AddonSubtitleTracksModel& model, state::ProviderContainer& container,
    const PlaybackSubtitleRequest& request);

}  // namespace ombrix
