#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/details/detail_playback.h"
#include "models/batch_progress_entry.h"
#include "models/channel.h"
#include "models/channel_progress.h"
#include "models/episode_season.h"
#include "models/series_episode_ref.h"

namespace ombrix {

// What the title page's mark-watched entry counts as the whole title, and
// the episodes its presses and the episode toggles send. Pure.

// The kind of title as the watched entry sees it.
enum class WatchedTitleKind {
  addonSeries,   // a series with at least one "stremio:ep:" episode
  single,        // a film, a live channel, a series without episode data
  xtreamSeries,  // a series whose episodes come from an Xtream source
  m3uSeries,     // a series held as episode items
};

// The latest known values of the cells the entry reads; null: no value yet.
struct TitleWatchedInputs {
  const Channel* title = nullptr;
  const EpisodesBySeason* episodes = nullptr;  // item episodes (M3U or add-on)
  bool isXtreamSeries = false;
  const ChannelProgress* progress = nullptr;
  const std::vector<EpisodeSeason>* seasons = nullptr;  // Xtream seasons
  const std::set<std::string>* watchedKeys = nullptr;   // "season:episode"
  const std::map<std::string, BatchProgressEntry>* batch = nullptr;
};

// Whether any episode of the map is an add-on episode.
bool hasAddonEpisodes(const EpisodesBySeason* episodes);

// The kind a press acts on: Xtream series, then a series with a non-empty
// map (add-on or M3U), then a single title.
WatchedTitleKind watchedPressKind(const TitleWatchedInputs& in);

// Whether the title is shown watched (the state is tested in the order
// add-on series, single title, Xtream series, series without map, M3U).
bool titleShownWatched(const TitleWatchedInputs& in);

// The ids of a series' item episodes, seasons in map order.
std::vector<std::string> itemEpisodeIds(const EpisodesBySeason& episodes);

// A batch entry {"episode_id", "season", "episode_num"}.
nlohmann::json watchedBatchItem(const std::string& episodeId, int64_t season, int64_t episode);

// The Xtream episodes whose key is not in `watched`, seasons and episodes in
// order.
std::vector<nlohmann::json> missingXtreamEpisodes(const std::vector<EpisodeSeason>& seasons,
                                                  const std::set<std::string>& watched);

// Every episode of an add-on series' map; a missing number counts as 1.
std::vector<nlohmann::json> addonSeriesBatch(const EpisodesBySeason& episodes);

// The unwatched Xtream episodes before S`season`E`episode` across the whole
// series (a lower season, or the same season and a lower number).
std::vector<nlohmann::json> earlierUnwatchedXtreamEpisodes(
    const std::vector<EpisodeSeason>& seasons, int64_t season, int64_t episode,
    const std::set<std::string>& watched);

// The episode references of an item series in display order (a missing
// season counts as 1, a missing number as 0).
std::vector<SeriesEpisodeRef> itemEpisodeReferences(const std::vector<Channel>& episodes);

}  // namespace ombrix
