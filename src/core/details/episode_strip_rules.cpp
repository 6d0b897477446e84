/*
 * Turns a season's episodes and the viewer's progress into card rows, and works out which season
 * and card a list opens on. Two builders fill the same row type: xtreamEpisodeRows reads one
 * resume pointer for the whole series plus a set of watched keys, while itemEpisodeRows looks up a
 * progress entry per item id. episodeTargetIndex depends on the inProgress and watched flags they
 * set, and the offset functions turn an index of that kind into a clamped scroll position. Nothing
 * is remembered between calls, and a null pointer in the inputs means that no such data exists.
 */
#include "core/details/episode_strip_rules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "core/details/detail_page_rules.h"
#include "core/details/series_episode_selection.h"

namespace ombrix {

namespace {

// Two digits are a minimum, not a limit: 7 gives "07" and 123 stays "123". The longest int64_t
// text takes 20 characters, so it fits the buffer with its terminator.
std::string padded(int64_t n) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%02lld", static_cast<long long>(n));
  return buffer;
}

std::optional<std::string> nonEmpty(const std::optional<std::string>& text) {
  if (text && !text->empty()) return text;
  return std::nullopt;
}

// An unknown duration (0 or negative) gives 0 instead of a division by zero. 30 of 120 gives 0.25,
// and progress past the end, such as 130 of 120, is held at 1.
double fractionOf(int64_t progress, int64_t duration) {
  if (duration < 1) return 0;
  return std::clamp(static_cast<double>(progress) / static_cast<double>(duration), 0.0, 1.0);
}

}  // namespace

std::string episodeCardLabel(int64_t season, int64_t episode) {
  return "S" + padded(season) + " · E" + padded(episode);
}

std::string episodeCardDuration(std::string_view duration) {
  // A trailing run of white space followed by "00s" goes.
  if (!duration.ends_with("00s")) return std::string(duration);
  // The suffix check above guarantees at least three characters, so this subtraction cannot wrap.
  size_t end = duration.size() - 3;
  size_t start = end;
  while (start > 0 && std::isspace(static_cast<unsigned char>(duration[start - 1]))) --start;
  // Without white space before it, "00s" is part of a longer token and stays: "45m 00s" becomes
  // "45m", but "45m00s" and a bare "00s" come back unchanged.
  if (start == end) return std::string(duration);
  return std::string(duration.substr(0, start));
}

int episodeImageCacheWidth(double devicePixelRatio) {
  const double width = std::round(devicePixelRatio * 332.0);
  // A ratio of 2 gives 664, 3.5 gives 1162 and is cut to 1024, and ratios below 1 are raised to
  // 332. Clamping comes before the cast so that a huge ratio cannot overflow int.
  return static_cast<int>(std::clamp(width, 332.0, 1024.0));
}

std::optional<std::string> xtreamEpisodeThumb(const EpisodeDetail& episode,
                                              const std::optional<std::string>& fallback) {
  if (episode.movieImage && !episode.movieImage->empty()) return episode.movieImage;
  return fallback;
}

bool batchEntryInProgress(const BatchProgressEntry& entry) {
  return !entry.manuallyWatched &&
         hasEpisodeResumePosition(entry.progressSeconds, entry.durationSeconds);
}

std::vector<EpisodeCardRow> xtreamEpisodeRows(const EpisodeSeason& season,
                                              const XtreamEpisodeInputs& inputs) {
  static const std::set<std::string> kNone;
  static const std::optional<ChannelProgress> kNoProgress;
  const std::set<std::string>& watched = inputs.watchedKeys ? *inputs.watchedKeys : kNone;
  const std::optional<ChannelProgress>& progress =
      inputs.seriesProgress ? *inputs.seriesProgress : kNoProgress;
  // Both `active` and `progress` are needed: the first decides which episode resumes, the second
  // can still report an episode as completed when it is not the one resuming.
  const std::optional<ChannelProgress> active = activeSeriesResume(progress);
  std::vector<EpisodeCardRow> rows;
  rows.reserve(season.episodes.size());
  for (const EpisodeDetail& e : season.episodes) {
    EpisodeCardRow row;
    row.id = e.id;
    row.streamUrl = e.streamUrl;
    row.season = e.seasonNumber;
    row.episodeNumber = e.episodeNumber;
    row.label = episodeCardLabel(e.seasonNumber, e.episodeNumber);
    row.title = e.title;
    row.plot = e.plot;
    row.duration = e.durationLabel;
    row.rating = e.rating;
    row.airDate = e.releaseDate;
    row.image = xtreamEpisodeThumb(e, inputs.fallbackImage);
    // Set even when the episode has no still of its own; `image` then already holds the same
    // fallback.
    row.secondImage = inputs.fallbackImage;
    const bool resumes = active && active->tracksEpisode(e.id, e.seasonNumber, e.episodeNumber);
    const bool inSet = watched.contains(watchedEpisodeKey(e.seasonNumber, e.episodeNumber));
    row.watchedMark = inSet;
    row.inProgress = resumes;
    // Resuming wins over the watched key: `watched` keeps its default of false here, while
    // watchedMark still tells that the key is in the set.
    if (resumes) {
      row.progressFraction = fractionOf(active->progressSeconds, active->durationSeconds);
      row.resumeSeconds = active->progressSeconds;
    } else {
      row.watched = inSet || (progress &&
                              progress->hasCompletedEpisode(e.id, e.seasonNumber, e.episodeNumber));
    }
    // The button shows only when the drawn state agrees with the stored key. It is hidden for an
    // episode that resumes although its key is set, and for one drawn watched only because the
    // pointer completed it.
    row.showWatchedButton = inSet == row.watched;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::optional<size_t> xtreamInitialSeasonIndex(const std::vector<EpisodeSeason>& seasons,
                                               const std::set<std::string>& watchedKeys,
                                               const std::optional<ChannelProgress>& progress) {
  // Maps a season number to its position in the list; with duplicate numbers the first one wins.
  const auto indexOf = [&](int64_t number) -> std::optional<size_t> {
    for (size_t i = 0; i < seasons.size(); ++i) {
      if (seasons[i].seasonNumber == number) return i;
    }
    return std::nullopt;
  };
  // A pointer whose season is not in the list does not end the search; control falls through to
  // the first unwatched episode.
  if (const auto active = activeSeriesResume(progress); active && active->lastSeason) {
    if (const auto found = indexOf(*active->lastSeason)) return found;
  }
  if (const auto first = firstUnwatchedXtreamEpisode(seasons, watchedKeys, progress)) {
    // Looks up the episode's own season number rather than using seasonIndex, so an episode filed
    // under a season with a different number leads to the season it names, or to none if that is
    // not listed.
    return indexOf(seasons[first->seasonIndex].episodes[first->episodeIndex].seasonNumber);
  }
  return std::nullopt;
}

// The two passes keep the priority: a card in progress at index 6 beats an unwatched one at index
// 2. An empty list also gives 0, so the result is not proof that a card exists.
size_t episodeTargetIndex(const std::vector<EpisodeCardRow>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].inProgress) return i;
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].watched) return i;
  }
  return 0;
}

bool isAddonEpisodeId(std::string_view id) { return id.starts_with("stremio:ep:"); }

std::vector<EpisodeCardRow> itemEpisodeRows(const std::vector<Channel>& episodes,
                                            const ItemEpisodeInputs& inputs) {
  std::vector<EpisodeCardRow> rows;
  rows.reserve(episodes.size());
  for (size_t i = 0; i < episodes.size(); ++i) {
    const Channel& c = episodes[i];
    EpisodeCardRow row;
    row.id = c.id;
    row.streamUrl = c.streamUrl;
    row.season = c.seasonNumber.value_or(inputs.shownSeason);
    // The position counts from 1 and covers the whole list, so an unnumbered item at index 4
    // becomes episode 5 whatever numbers its neighbours carry.
    row.episodeNumber = c.episodeNumber.value_or(static_cast<int64_t>(i) + 1);
    // For an item without numbers at index 4 of shown season 2, TV reads "S02 · E05" and the phone
    // "S01 · E00"; row.season and row.episodeNumber are 2 and 5 in both cases.
    row.label = inputs.tv
                    ? episodeCardLabel(row.season, row.episodeNumber)
                    : episodeCardLabel(c.seasonNumber.value_or(1), c.episodeNumber.value_or(0));
    row.title = c.localizedTitle(inputs.languageCode);
    row.plot = c.localizedDescription(inputs.languageCode);
    // A runtime text is taken as it stands; only without one is the number used, so 45 becomes "45
    // min".
    if (c.runtime) {
      row.duration = c.runtime;
    } else if (c.tmdbRuntime) {
      row.duration = std::to_string(*c.tmdbRuntime) + " min";
    }
    row.rating = c.tmdbRating;
    row.airDate = c.releaseDate;
    // An empty cover counts as one: the card shows its plain box.
    if (c.coverUrl) {
      row.image = nonEmpty(c.coverUrl);
    } else if (auto backdrop = nonEmpty(c.localizedBackdropImage(inputs.languageCode))) {
      row.image = std::move(backdrop);
    } else {
      row.image = inputs.fallbackImage;
    }
    // Points into the caller's map, or stays null when there is no map or no entry for this id;
    // the flags below test it before reading.
    const BatchProgressEntry* entry = nullptr;
    if (inputs.progress) {
      if (const auto it = inputs.progress->find(c.id); it != inputs.progress->end()) {
        entry = &it->second;
      }
    }
    const bool completed = entry && entry->isCompleted();
    row.inProgress = entry && batchEntryInProgress(*entry);
    row.watched = completed;
    if (row.inProgress) {
      row.progressFraction = fractionOf(entry->progressSeconds, entry->durationSeconds);
      row.resumeSeconds = entry->progressSeconds;
    }
    // With a key set, the mark comes from the keys, looked up by the filled-in season and number.
    // Without one it equals `completed`, so the button below is then always shown.
    row.watchedMark =
        inputs.watchedKeys
            ? inputs.watchedKeys->contains(watchedEpisodeKey(row.season, row.episodeNumber))
            : completed;
    row.showWatchedButton = completed == row.watchedMark;
    rows.push_back(std::move(row));
  }
  return rows;
}

// A chosen season that is not in the map is dropped: with seasons 2 and 3, a choice of 5 gives 2.
// An empty map gives 1.
int64_t itemSeasonShown(const EpisodesBySeason& episodes, std::optional<int64_t> chosen) {
  if (chosen && episodes.contains(*chosen)) return *chosen;
  return episodes.empty() ? 1 : episodes.begin()->first;
}

double episodeStripOffset(size_t index, double maxExtent) {
  // std::clamp needs its upper bound to be no less than the lower, so a negative extent is raised
  // to 0 first. Index 3 gives 1020, or 800 when the extent ends there.
  return std::clamp(static_cast<double>(index) * kEpisodeStripStep, 0.0, std::max(0.0, maxExtent));
}

double tvEpisodePanelOffset(size_t index, double maxExtent) {
  // The cast comes before the subtraction because an unsigned 0 minus 1 would wrap. Index 0 gives
  // -152, which clamps to 0, and index 3 gives 304.
  return std::clamp((static_cast<double>(index) - 1) * kTvEpisodeRowStep, 0.0,
                    std::max(0.0, maxExtent));
}

std::optional<double> episodeStripArrowStep(double offset, bool forward, double minExtent,
                                            double maxExtent) {
  const double next = std::clamp(offset + (forward ? kEpisodeStripStep : -kEpisodeStripStep),
                                 minExtent, std::max(minExtent, maxExtent));
  // Exact comparison works because clamp returns the bound itself: from 900 with a maximum of 1000
  // a forward step gives 1000, and the next one gives none.
  if (next == offset) return std::nullopt;
  return next;
}

}  // namespace ombrix
