#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "models/batch_progress_entry.h"
#include "models/channel.h"
#include "models/channel_progress.h"
#include "models/series_episode_ref.h"

namespace ombrix {

// The episode rules every series view applies alike: what counts as a resume
// position, which episode comes next, which season opens, which earlier
// episodes are unwatched, and the progress of add-on episodes. Pure.

// More than 10 s played and, with a known duration (above 0), less than 90 %
// of it.
bool hasEpisodeResumePosition(int64_t progressSeconds, int64_t durationSeconds);

// Whether the series progress points at this episode: by season and episode
// number when the progress holds both, else by its last episode id.
bool tracksEpisode(const ChannelProgress& progress, std::string_view episodeId, int64_t season,
                   int64_t episode);

// The first unwatched episode at or after the season of the last watched one;
// else an unwatched episode of an earlier season; none when all are watched.
// `isWatched(const T&)` and `seasonOf(const T&)` read an element.
template <typename T, typename IsWatched, typename SeasonOf>
const T* firstUnwatchedEpisode(const std::vector<T>& episodes, IsWatched isWatched,
                               SeasonOf seasonOf) {
  std::optional<int64_t> boundary;
  for (const T& e : episodes) {
    if (isWatched(e)) boundary = seasonOf(e);
  }
  const T* earlier = nullptr;
  for (const T& e : episodes) {
    if (isWatched(e)) continue;
    if (!boundary || seasonOf(e) >= *boundary) return &e;
    if (!earlier) earlier = &e;
  }
  return earlier;
}

// The season to open: that of the in-progress episode unless it is completed,
// else that of the first incomplete episode; none when every id is completed.
std::optional<int64_t> seasonForNextEpisode(const std::vector<SeriesEpisodeRef>& references,
                                            std::optional<int64_t> inProgressEpisode,
                                            std::optional<int64_t> inProgressSeason,
                                            const std::set<std::string>& completedIds);

// The unmarked ids before the first reference with `episodeId`; all unmarked
// ids when no reference has it.
std::vector<std::string> unwatchedEpisodeIdsBefore(const std::vector<SeriesEpisodeRef>& references,
                                                   std::string_view episodeId,
                                                   const std::set<std::string>& markedIds);

// The series progress when it is a resume position.
std::optional<ChannelProgress> activeSeriesResume(const std::optional<ChannelProgress>& progress);

// The series progress when it points at this episode.
std::optional<ChannelProgress> resumeForEpisode(const std::optional<ChannelProgress>& progress,
                                                std::string_view episodeId, int64_t season,
                                                int64_t episode);

// The episode list's image for an episode without a picture: the backdrop,
// else the poster, in the display language.
std::optional<std::string> seriesEpisodeFallbackImage(const Channel& series,
                                                      std::string_view languageCode);

// Progress per episode id of a series whose episodes have no history rows of
// their own (add-on items): the series progress where it tracks an episode
// part way, a watched mark where the watched keys hold the episode.
std::map<std::string, BatchProgressEntry> extensionEpisodeProgress(
    const std::vector<Channel>& episodes, const std::optional<ChannelProgress>& seriesProgress,
    const std::set<std::string>& watchedKeys);

// The season of the next episode to watch of a series held as items (season
// → episodes), from the progress per episode id: that of the first episode
// in progress unless it is completed, else that of the first incomplete
// episode; none when every episode is completed.
std::optional<int64_t> nextEpisodeSeason(const std::map<int64_t, std::vector<Channel>>& episodes,
                                         const std::map<std::string, BatchProgressEntry>& progress);

}  // namespace ombrix
