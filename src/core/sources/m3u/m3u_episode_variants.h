#pragma once

#include <vector>

#include "data/local/tables/local_channels.h"
#include "models/m3u/m3u_series_episode.h"

namespace ombrix {

// True for a row of an M3U playlist (no Xtream id, a stream URL) of type
// "series" whose raw name reads as an episode.
bool isM3uSeriesEpisode(const LocalChannel& row);

// One row per distinct version of a title: M3U episodes collapse to one per
// (source, quality, language tag); other rows are all kept. The current row
// comes first when it is among the candidates.
std::vector<LocalChannel> m3uSeriesVariantRepresentatives(
    const std::vector<LocalChannel>& candidateRows, const LocalChannel& currentRow);

// The rows the player may switch to for `row`: for an M3U episode, the M3U
// episodes with the same season and episode; for another series row, the
// candidates that are no M3U episodes; otherwise every candidate.
std::vector<LocalChannel> m3uEpisodePlaybackVariants(const std::vector<LocalChannel>& candidateRows,
                                                     const LocalChannel& row);

}  // namespace ombrix
