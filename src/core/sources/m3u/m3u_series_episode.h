#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/local/tables/local_channels.h"

namespace ombrix {

// One episode of an M3U series, read from its raw playlist name.
struct M3uSeriesEpisode {
  int64_t episode = 0;     // above 0
  int64_t season = 0;      // 0 when the name has none that parses
  std::string seriesName;  // never empty

  friend bool operator==(const M3uSeriesEpisode&, const M3uSeriesEpisode&) = default;
};

// The episode a raw M3U name stands for ("|FR| Show S2E5 FHD" is episode 5 of
// season 2 of "Show"), or none when the cleaned name has no series name or no
// episode above 0. Pure; does not fail.
std::optional<M3uSeriesEpisode> parseM3uSeriesEpisode(std::string_view rawName);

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
