#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "core/details/m3u_series_episodes.h"
#include "runtime/state/state.h"

namespace ombrix {

// Every version of one M3U series inside one source.
struct M3uSeriesVersionsKey {
  std::string channelId;
  std::string sourceId;
  friend bool operator==(const M3uSeriesVersionsKey&, const M3uSeriesVersionsKey&) = default;
};

}  // namespace ombrix

template <>
struct std::hash<ombrix::M3uSeriesVersionsKey> {
  size_t operator()(const ombrix::M3uSeriesVersionsKey& key) const noexcept {
    return std::hash<std::string>()(key.channelId) * 31 + std::hash<std::string>()(key.sourceId);
  }
};

namespace ombrix {

using M3uEpisodesRef = std::shared_ptr<const EpisodesBySeason>;

// The episodes of an M3U series row's catalogue: with `sourceId`, every
// version of the series in that source, best version first; without, the
// row's own version (its source, quality and language). Empty for a missing
// row, an inactive source or a row that is not an episode row. Follows the
// catalogue signature and the hidden channels.
QCoro::Task<M3uEpisodesRef> loadM3uSeriesEpisodes(state::Ref& ref, std::string channelId,
                                                  std::optional<std::string> sourceId);

extern const state::Family<state::FutureProvider<M3uEpisodesRef>, std::string>
    m3uSeriesEpisodesProvider;

extern const state::Family<state::FutureProvider<M3uEpisodesRef>, M3uSeriesVersionsKey>
    m3uSeriesAllVersionsProvider;

}  // namespace ombrix
