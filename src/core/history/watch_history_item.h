#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <nlohmann/json.hpp>

#include "base/time/date_time.h"
#include "models/category_with_channels.h"
#include "models/channel.h"

namespace ombrix {

class AppLocalizations;

// The figures a completion verdict reads, shared by history records and the
// compact card-state rows.
struct HistoryCompletionFigures {
  bool series = false;
  int64_t progressSeconds = 0;
  int64_t durationSeconds = 0;
  bool manuallyWatched = false;
  // New episodes since the user caught up (a series is then never done).
  bool hasNewEpisodes = false;
  std::optional<bool> isCaughtUp{};
  int64_t watchedEpisodeCount = 0;
  int64_t totalEpisodeCount = 0;
  // Any of the last episode's id, season or number is known.
  bool hasEpisodePointer = false;
};

// At least 90 % of a known (positive) duration.
bool historyFinishedByRatio(int64_t progressSeconds, int64_t durationSeconds);
// Whether the title counts as finished. Anything but a series: watched by
// hand or finished by ratio. A series: never with new episodes; else the
// service's caught-up verdict, else watched by hand, else every episode of a
// known total watched, else (no total) finished by ratio only without any
// episode pointer and without watched episodes.
bool historyFiguresCompleted(const HistoryCompletionFigures& figures);

// One title of a profile's watch history: the last position, the last
// episode of a series, episode counts and watched flags, with the rules the
// lists, the continue-watching card and the poster cards read. For a series
// the position and duration are those of the last episode played.
struct WatchHistoryItem {
  std::string channelId;  // the channel's id
  int64_t progressSeconds = 0;
  int64_t durationSeconds = 0;  // 0 or less: unknown
  DateTime watchedAt{};
  std::optional<std::string> lastEpisodeId{};
  std::optional<int64_t> lastSeason{};
  std::optional<int64_t> lastEpisode{};
  std::optional<std::string> lastEpisodeTitle{};
  std::optional<std::string> lastEpisodeStreamUrl{};
  int64_t watchedEpisodeCount = 0;
  int64_t totalEpisodeCount = 0;  // 0: unknown
  bool manuallyWatched = false;
  // Set only by `deduplicateWatchHistoryByTmdb`: a dropped older entry of
  // the same title was finished.
  bool watchedByDuplicate = false;
  int64_t newEpisodeCount = 0;
  std::optional<bool> isCaughtUp{};
  std::optional<DateTime> seriesActivityAt{};
  ChannelRef channel{};  // never null once read

  // A regular history row (its "channel" object read by Channel::fromJson),
  // read strictly: "progress_seconds" and "duration_seconds" must be JSON
  // integers, "watched_at" a valid date-time. Throws TypeError or
  // FormatException for a row that cannot be read.
  static WatchHistoryItem fromJson(const nlohmann::json& row);
  // A virtual row resolved to `channel`: numbers are truncated and null
  // reads as 0; "watched_at" is still required. Throws as `fromJson`.
  static WatchHistoryItem fromVirtualRow(const nlohmann::json& row, ChannelRef channel);

  bool isSeries() const { return channel && channel->type == "series"; }
  bool isLive() const { return channel && channel->type == "live"; }
  bool finishedByRatio() const { return historyFinishedByRatio(progressSeconds, durationSeconds); }
  HistoryCompletionFigures completionFigures() const;

  bool isCompleted() const { return historyFiguresCompleted(completionFigures()); }
  // Never with new episodes; else completed, else watched by a duplicate.
  bool isWatchedOnCard() const;
  bool isSeriesInProgress() const;
  // A series whose last episode has a resume position: past 10 s and not
  // finished by ratio.
  bool hasActiveReplay() const;
  bool shouldAppearInContinueWatching() const;
  // The series' activity when later than the watch time; else the watch time.
  DateTime activityAt() const;
  // Duration minus position, within 0 and the duration.
  int64_t remainingSeconds() const;
  // The card's bar (0..1); none for a series without an active replay.
  std::optional<double> continueWatchingProgress() const;
  // "S01E02", "S123E04", "E09" from the last episode, else the channel's
  // own numbers; none without an episode number.
  std::optional<std::string> episodeTag() const;
  // None for a series whose last episode was watched to 90 %.
  std::optional<std::string> continueWatchingEpisodeTag() const;
  // The time-left text of the continue-watching card ("" when none).
  QString remainingTimeLabel(const AppLocalizations& l10n) const;

  friend bool operator==(const WatchHistoryItem&, const WatchHistoryItem&) = default;
};

// Newest activity first; items of equal times keep their order.
void sortWatchHistoryByActivity(std::vector<WatchHistoryItem>& items);

// One item per TMDB title and type, in list order (callers sort first):
// items without a TMDB id and live items pass unchanged; a later item of a
// kept key is dropped, and when it was finished (no new episodes, completed
// or watched by a duplicate) while the kept one is not, the kept one is
// marked `watchedByDuplicate`.
std::vector<WatchHistoryItem> deduplicateWatchHistoryByTmdb(std::vector<WatchHistoryItem> items);

// The TMDB key of a history item ("603:movie"); empty without a TMDB id.
std::string watchHistoryTmdbKey(const WatchHistoryItem& item);
// Finished for the lookups by title: no new episodes, and completed or
// watched by a duplicate.
bool watchHistoryCountsFinished(const WatchHistoryItem& item);

// The items a kids profile of `kidsAge` may see (none or below 1: all).
std::vector<WatchHistoryItem> applyHistoryKidsFilter(std::vector<WatchHistoryItem> items,
                                                     std::optional<int64_t> kidsAge);

}  // namespace ombrix
