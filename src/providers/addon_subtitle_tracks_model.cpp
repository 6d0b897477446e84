/*
 * Feeds a subtitle model from the playback subtitle cell.
 */
#include "providers/addon_subtitle_tracks_model.h"

#include "providers/playback_subtitles_cells.h"

namespace ombrix {

state::ProviderSubscription followPlaybackSubtitles(AddonSubtitleTracksModel& model,
                                                    state::ProviderContainer& container,
                                                    const PlaybackSubtitleRequest& request) {
  // The callback holds `model` by reference, so the model must outlive the subscription.
  return container.listen(
      playbackSubtitlesProvider(request),
      [&model](const state::AsyncValue<std::vector<StremioSubtitle>>& value) {
        // A reload that still carries the previous list is skipped, leaving the rows alone until
        // loading has ended.
        if (value.hasValue() && !value.isLoading()) model.setSubtitles(value.requireValue());
      },
      true);
}

}  // namespace ombrix
