/*
 * Derives from stored progress and watched marks which episode can resume and which season comes
 * next. A series has one progress record, which extensionEpisodeProgress spreads over its episodes
 * as entries by id. nextEpisodeSeason reads such entries, sorts episodes into completed and in
 * progress, and leaves the choice to seasonForNextEpisode. The two constants keep the limits for
 * "resumable" and "finished" in step across these functions.
 */
#include "core/details/series_episode_selection.h"

namespace ombrix {

namespace {

constexpr int64_t kResumeMinimumSeconds = 10;
constexpr double kFinishedShare = 0.9;

}  // namespace

// Both limits are exclusive. With a duration of 1000 s, 10 is too little, 11 and 899 can resume,
// and 900 counts as finished. With an unknown duration (0 or less) anything above 10 s can resume.
bool hasEpisodeResumePosition(int64_t progressSeconds, int64_t durationSeconds) {
  if (progressSeconds <= kResumeMinimumSeconds) return false;
  return durationSeconds <= 0 || static_cast<double>(progressSeconds) <
                                     kFinishedShare * static_cast<double>(durationSeconds);
}

bool tracksEpisode(const ChannelProgress& progress, std::string_view episodeId, int64_t season,
                   int64_t episode) {
  return progress.tracksEpisode(episodeId, season, episode);
}

std::optional<int64_t> seasonForNextEpisode(const std::vector<SeriesEpisodeRef>& references,
                                            std::optional<int64_t> inProgressEpisode,
                                            std::optional<int64_t> inProgressSeason,
                                            const std::set<std::string>& completedIds) {
  // The in-progress pair counts only when both numbers are given and a reference that is not
  // completed carries them. Otherwise the choice falls through to the first incomplete reference,
  // so the order of the references decides what "first" means.
  if (inProgressEpisode && inProgressSeason) {
    for (const auto& ref : references) {
      if (ref.season == *inProgressSeason && ref.episode == *inProgressEpisode &&
          !completedIds.contains(ref.episodeId)) {
        return ref.season;
      }
    }
  }
  for (const auto& ref : references) {
    if (!completedIds.contains(ref.episodeId)) return ref.season;
  }
  return std::nullopt;
}

std::vector<std::string> unwatchedEpisodeIdsBefore(const std::vector<SeriesEpisodeRef>& references,
                                                   std::string_view episodeId,
                                                   const std::set<std::string>& markedIds) {
  std::vector<std::string> ids;
  for (const auto& ref : references) {
    // The search stops at the first match, so the episode itself is never in the result, whether
    // marked or not.
    if (ref.episodeId == episodeId) break;
    if (!markedIds.contains(ref.episodeId)) ids.push_back(ref.episodeId);
  }
  return ids;
}

std::optional<ChannelProgress> activeSeriesResume(const std::optional<ChannelProgress>& progress) {
  if (progress && hasEpisodeResumePosition(progress->progressSeconds, progress->durationSeconds)) {
    return progress;
  }
  return std::nullopt;
}

std::optional<ChannelProgress> resumeForEpisode(const std::optional<ChannelProgress>& progress,
                                                std::string_view episodeId, int64_t season,
                                                int64_t episode) {
  if (progress && tracksEpisode(*progress, episodeId, season, episode)) return progress;
  return std::nullopt;
}

std::optional<std::string> seriesEpisodeFallbackImage(const Channel& series,
                                                      std::string_view languageCode) {
  if (auto backdrop = series.localizedBackdropImage(languageCode)) return backdrop;
  return series.localizedPosterImage(languageCode);
}

std::map<std::string, BatchProgressEntry> extensionEpisodeProgress(
    const std::vector<Channel>& episodes, const std::optional<ChannelProgress>& seriesProgress,
    const std::set<std::string>& watchedKeys) {
  std::map<std::string, BatchProgressEntry> progress;
  for (const Channel& episode : episodes) {
    // An episode without numbers is treated as season 1, episode 1, both for matching the series
    // progress and for building the watched key.
    const int64_t season = episode.seasonNumber.value_or(1);
    const int64_t number = episode.episodeNumber.value_or(1);
    const std::optional<ChannelProgress> tracking =
        resumeForEpisode(seriesProgress, episode.id, season, number);
    const bool resumable =
        tracking && hasEpisodeResumePosition(tracking->progressSeconds, tracking->durationSeconds);
    // A live resume position outranks the watched mark, so an episode being watched again keeps
    // its progress: 300 of 1000 s stays as progress even when its key is marked, while 950 of 1000
    // s with a marked key becomes a watched entry without seconds.
    if (!resumable && watchedKeys.contains(watchedEpisodeKey(season, number))) {
      progress[episode.id] = BatchProgressEntry{.manuallyWatched = true};
      continue;
    }
    // This also lets through positions past the finished share. An unmarked episode at 950 of 1000
    // s keeps its seconds, and nextEpisodeSeason then counts it as completed. Episodes with
    // neither a mark nor enough progress get no entry at all.
    if (tracking && tracking->progressSeconds > kResumeMinimumSeconds) {
      progress[episode.id] = BatchProgressEntry{.progressSeconds = tracking->progressSeconds,
                                                .durationSeconds = tracking->durationSeconds};
    }
  }
  return progress;
}

std::optional<int64_t> nextEpisodeSeason(
    const std::map<int64_t, std::vector<Channel>>& episodes,
    const std::map<std::string, BatchProgressEntry>& progress) {
  if (episodes.empty()) return std::nullopt;
  const int64_t firstSeason = episodes.begin()->first;
  std::vector<SeriesEpisodeRef> refs;
  std::set<std::string> completed;
  std::optional<SeriesEpisodeRef> inProgress;
  for (const auto& [season, items] : episodes) {  // std::map: seasons ascending
    for (const Channel& item : items) {
      // An item without a season takes the lowest season of the map, and one without a number
      // takes episode 0.
      SeriesEpisodeRef ref{.episodeId = item.id,
                           .season = item.seasonNumber.value_or(firstSeason),
                           .episode = item.episodeNumber.value_or(0)};
      if (const auto found = progress.find(item.id); found != progress.end()) {
        const BatchProgressEntry& entry = found->second;
        // The duration test comes first to keep the division away from zero. 900 of 1000 s is
        // finished, and an unknown duration can be finished only by a manual mark.
        const bool finished =
            entry.manuallyWatched ||
            (entry.durationSeconds >= 1 && static_cast<double>(entry.progressSeconds) /
                                                   static_cast<double>(entry.durationSeconds) >=
                                               kFinishedShare);
        if (finished) completed.insert(item.id);
        // Only the first resumable episode in season order is kept. It is copied because the
        // reference itself is moved into the list below.
        if (!inProgress && !entry.manuallyWatched &&
            hasEpisodeResumePosition(entry.progressSeconds, entry.durationSeconds)) {
          inProgress = ref;
        }
      }
      refs.push_back(std::move(ref));
    }
  }
  const std::optional<int64_t> season = seasonForNextEpisode(
      refs, inProgress ? std::optional(inProgress->episode) : std::nullopt,
      inProgress ? std::optional(inProgress->season) : std::nullopt, completed);
  // The season comes from the items' own numbers, which may differ from the map's keys, so a
  // season the map does not hold is turned into none.
  if (season && episodes.contains(*season)) return season;
  return std::nullopt;
}

}  // namespace ombrix
