#pragma once

#include <memory>

#include "core/player/player_series_services.h"
#include "core/player/skip_segments.h"
#include "models/channel.h"
#include "runtime/state/state.h"

namespace ombrix {

// The skip segments of episodes from the backend, each asked once.
extern const state::Provider<std::shared_ptr<SkipSegmentsRepository>>
    skipSegmentsRepositoryProvider;

// The pause information's title metadata: the title's item from the local
// catalogue (when its id is a catalogue id) enriched with the TMDB texts and
// logos of its details; none when nothing is known. Never fails.
QCoro::Task<std::optional<Channel>> loadPlayerPauseMetadata(state::ProviderContainer& container,
                                                            PauseMetadataKey key);

// What the series facets of a player screen read and call, over the
// container's watch history, title details, skip segments and backend
// client. The container must outlive the screens that use them.
PlayerSeriesServices playerSeriesServices(state::ProviderContainer& container);

}  // namespace ombrix
