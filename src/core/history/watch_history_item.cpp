/*
 * Builds watch history items from JSON rows and derives what lists and cards show: completion,
 * progress, time left and episode tags. Both factories fill an item through the same row reader,
 * strict for regular rows and lenient for virtual ones. The derived answers rest on the 0.9 ratio
 * and the completion rules near the top, so a change there reaches most of the methods below. The
 * free functions at the end sort, merge and filter whole lists.
 */
#include "core/history/watch_history_item.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "base/errors/errors.h"
#include "models/json_fields.h"
#include "models/rules/kids_filter.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

using nlohmann::json;

// The zero-padded decimal of an episode tag ("01", "123").
std::string historyTagNumber(int64_t n) {
  // Fits the longest 64-bit value, 20 characters with its sign, plus the terminator.
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%02lld", static_cast<long long>(n));
  return buffer;
}

// Reads the progress keys of one history row. Regular rows are strict (an
// integer key must hold a JSON integer), virtual rows lenient (any number,
// truncated).
class HistoryRowReader {
 public:
  HistoryRowReader(const json& row, bool lenient)
      : fields_(row, "history row"), lenient_(lenient) {}

  std::optional<int64_t> whole(const char* key) const {
    return lenient_ ? fields_.optTruncatedInt(key) : fields_.optInt(key);
  }
  // A missing key counts as 0 in a lenient row but rejects a strict one.
  int64_t requiredWhole(const char* key) const {
    if (lenient_) return fields_.optTruncatedInt(key).value_or(0);
    const std::optional<int64_t> value = fields_.optInt(key);
    if (!value) throw TypeError(std::string("\"") + key + "\" is required and must be an int");
    return *value;
  }

  void fill(WatchHistoryItem& item) const {
    item.progressSeconds = requiredWhole("progress_seconds");
    item.durationSeconds = requiredWhole("duration_seconds");
    item.watchedAt = fields_.requiredDateTime("watched_at");
    item.lastEpisodeId = fields_.optString("last_episode_id");
    item.lastSeason = whole("last_season");
    item.lastEpisode = whole("last_episode");
    item.lastEpisodeTitle = fields_.optString("last_episode_title");
    item.lastEpisodeStreamUrl = fields_.optString("last_episode_stream_url");
    item.watchedEpisodeCount = whole("watched_episode_count").value_or(0);
    item.totalEpisodeCount = whole("total_episode_count").value_or(0);
    item.manuallyWatched = fields_.optBool("manually_watched").value_or(false);
    // Not read from the row; deduplicateWatchHistoryByTmdb sets it later.
    item.watchedByDuplicate = false;
    // Read leniently in strict rows too, so a fractional number is truncated here instead of being
    // refused.
    item.newEpisodeCount = fields_.optTruncatedInt("new_episode_count").value_or(0);
    // Stays optional, because a missing value and false lead to different results in
    // historyFiguresCompleted.
    item.isCaughtUp = fields_.optBool("is_caught_up");
    if (const std::optional<std::string> text = fields_.optAnyText("series_activity_at")) {
      // Text that is not a date leaves the field empty and does not reject the row, unlike
      // watched_at.
      item.seriesActivityAt = DateTime::tryParse(*text);
    }
  }

 private:
  JsonFields<json> fields_;
  bool lenient_;
};

}  // namespace

// An unknown duration is never finished. Of 6000 seconds, 5400 are enough and 5399 are not.
bool historyFinishedByRatio(int64_t progressSeconds, int64_t durationSeconds) {
  return durationSeconds > 0 &&
         static_cast<double>(progressSeconds) / static_cast<double>(durationSeconds) >= 0.9;
}

// For a series the first rule that applies decides, so their order matters. With 10 of 12 episodes
// watched and no caught-up value the result is false; a manual mark makes it true, and a new
// episode makes it false again. The ratio counts only when there is neither an episode pointer nor
// any episode count.
bool historyFiguresCompleted(const HistoryCompletionFigures& f) {
  const bool byRatio = historyFinishedByRatio(f.progressSeconds, f.durationSeconds);
  if (!f.series) return f.manuallyWatched || byRatio;
  if (f.hasNewEpisodes) return false;
  if (f.isCaughtUp) return *f.isCaughtUp;
  if (f.manuallyWatched) return true;
  if (f.totalEpisodeCount > 0) return f.watchedEpisodeCount >= f.totalEpisodeCount;
  return !f.hasEpisodePointer && f.watchedEpisodeCount == 0 && byRatio;
}

WatchHistoryItem WatchHistoryItem::fromJson(const json& row) {
  const HistoryRowReader reader(row, false);
  const auto channel = row.find("channel");
  if (channel == row.end() || !channel->is_object()) {
    throw TypeError("\"channel\" is required and must be an object");
  }
  WatchHistoryItem item;
  item.channel = std::make_shared<const Channel>(Channel::fromJson(*channel));
  item.channelId = item.channel->id;
  reader.fill(item);
  return item;
}

WatchHistoryItem WatchHistoryItem::fromVirtualRow(const json& row, ChannelRef channel) {
  const HistoryRowReader reader(row, true);
  if (!channel) throw StateError("a virtual history row without its channel");
  WatchHistoryItem item;
  // The id is read before the next line moves the channel away.
  item.channelId = channel->id;
  item.channel = std::move(channel);
  reader.fill(item);
  return item;
}

HistoryCompletionFigures WatchHistoryItem::completionFigures() const {
  return {.series = isSeries(),
          .progressSeconds = progressSeconds,
          .durationSeconds = durationSeconds,
          .manuallyWatched = manuallyWatched,
          .hasNewEpisodes = newEpisodeCount > 0,
          .isCaughtUp = isCaughtUp,
          .watchedEpisodeCount = watchedEpisodeCount,
          .totalEpisodeCount = totalEpisodeCount,
          .hasEpisodePointer =
              lastEpisodeId.has_value() || lastSeason.has_value() || lastEpisode.has_value()};
}

// New episodes are tested first, since a finished duplicate would otherwise show the card as
// watched in spite of them.
bool WatchHistoryItem::isWatchedOnCard() const {
  if (newEpisodeCount > 0) return false;
  return isCompleted() || watchedByDuplicate;
}

bool WatchHistoryItem::isSeriesInProgress() const {
  return isSeries() && !isCompleted() &&
         (newEpisodeCount > 0 || watchedEpisodeCount > 0 || progressSeconds > 10);
}

// Does not ask whether the series is completed, so a fully watched series that is being played
// again counts, for example at 600 of 3000 seconds.
bool WatchHistoryItem::hasActiveReplay() const {
  return isSeries() && progressSeconds > 10 && !finishedByRatio();
}

// A completed series can still appear through its replay. A film of unknown length appears once
// more than 10 seconds have been played.
bool WatchHistoryItem::shouldAppearInContinueWatching() const {
  if (isSeries()) return isSeriesInProgress() || hasActiveReplay();
  return progressSeconds > 10 && (durationSeconds <= 0 || !finishedByRatio());
}

// Picks the later of the two times, so fresh activity on a series lifts a row that was watched
// long ago.
DateTime WatchHistoryItem::activityAt() const {
  if (seriesActivityAt && watchedAt < *seriesActivityAt) return *seriesActivityAt;
  return watchedAt;
}

int64_t WatchHistoryItem::remainingSeconds() const {
  if (durationSeconds <= 0) return 0;
  // Progress past the end gives 0, and negative progress gives no more than the full duration.
  return std::clamp(durationSeconds - progressSeconds, int64_t{0}, durationSeconds);
}

// No value and 0.0 differ: a series without an active replay has no progress at all, while a film
// of unknown length has progress 0.
std::optional<double> WatchHistoryItem::continueWatchingProgress() const {
  if (isSeries() && (!hasActiveReplay() || durationSeconds < 1)) return std::nullopt;
  if (durationSeconds <= 0) return 0.0;
  return std::clamp(static_cast<double>(progressSeconds) / static_cast<double>(durationSeconds),
                    0.0, 1.0);
}

// Season and episode fall back to the channel separately, so one may come from the row and the
// other from the channel. Season 1 with episode 5 gives S01E05, and episode 5 alone gives E05.
std::optional<std::string> WatchHistoryItem::episodeTag() const {
  std::optional<int64_t> episode = lastEpisode;
  if (!episode && channel) episode = channel->episodeNumber;
  if (!episode) return std::nullopt;
  std::optional<int64_t> season = lastSeason;
  if (!season && channel) season = channel->seasonNumber;
  if (season) return "S" + historyTagNumber(*season) + "E" + historyTagNumber(*episode);
  return "E" + historyTagNumber(*episode);
}

std::optional<std::string> WatchHistoryItem::continueWatchingEpisodeTag() const {
  if (isSeries() && finishedByRatio()) return std::nullopt;
  return episodeTag();
}

QString WatchHistoryItem::remainingTimeLabel(const AppLocalizations& l10n) const {
  const bool replay = hasActiveReplay();
  // A series outside a replay is given 0 seconds, which sends it to the episode count below.
  const int64_t s = !isSeries() || replay ? remainingSeconds() : 0;
  if (s <= 0) {
    // A replay, or a film past 10 seconds, with no time left to show gets an empty label and not a
    // count.
    const bool countShown = (isSeries() && !replay) || (!isSeries() && progressSeconds <= 10);
    if (watchedEpisodeCount > 0 && countShown) {
      return l10n.episodesWatchedShort(watchedEpisodeCount);
    }
    return {};
  }
  // Seconds are dropped: 5400 gives 1 hour 30 minutes, 7200 gives hours only, and 59 reaches the
  // last line.
  const int64_t hours = s / 3600;
  const int64_t minutes = (s % 3600) / 60;
  if (hours > 0 && minutes > 0) return l10n.hoursMinutesLeft(hours, minutes);
  if (hours > 0) return l10n.hoursLeft(hours);
  if (minutes > 0) return l10n.minLeft(minutes);
  return l10n.lessThanMinLeft();
}

// Newest first; the stable sort keeps rows with equal times in their incoming order.
void sortWatchHistoryByActivity(std::vector<WatchHistoryItem>& items) {
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return b.activityAt() < a.activityAt(); });
}

std::string watchHistoryTmdbKey(const WatchHistoryItem& item) {
  if (!item.channel || !item.channel->tmdbId) return {};
  // The type belongs in the key because TMDB numbers films and series separately, so the same
  // number can mean two titles.
  return std::to_string(*item.channel->tmdbId) + ":" + item.channel->type;
}

bool watchHistoryCountsFinished(const WatchHistoryItem& item) {
  return item.newEpisodeCount <= 0 && (item.isCompleted() || item.watchedByDuplicate);
}

// Keeps the first row of each title, so the order of the input decides which one survives; sorting
// by activity beforehand keeps the latest. Live rows and rows without a TMDB id are not merged.
std::vector<WatchHistoryItem> deduplicateWatchHistoryByTmdb(std::vector<WatchHistoryItem> items) {
  std::vector<WatchHistoryItem> out;
  out.reserve(items.size());
  std::unordered_map<std::string, size_t> kept;
  for (WatchHistoryItem& item : items) {
    const std::string key = item.isLive() ? std::string() : watchHistoryTmdbKey(item);
    if (key.empty()) {
      out.push_back(std::move(item));
      continue;
    }
    // The size of out is the index at which a new item is about to land, so the map must be filled
    // before the push.
    const auto [at, fresh] = kept.try_emplace(key, out.size());
    if (fresh) {
      out.push_back(std::move(item));
      continue;
    }
    WatchHistoryItem& keeper = out[at->second];
    // The dropped row's finished state passes to the keeper as a flag, while the keeper's own
    // progress stays untouched.
    if (watchHistoryCountsFinished(item) && !watchHistoryCountsFinished(keeper)) {
      keeper.watchedByDuplicate = true;
    }
  }
  return out;
}

std::vector<WatchHistoryItem> applyHistoryKidsFilter(std::vector<WatchHistoryItem> items,
                                                     std::optional<int64_t> kidsAge) {
  // No age, or one below 1, means no filter. With a filter on, a row without a channel is removed,
  // as there is nothing to judge it by.
  if (!kidsAge || *kidsAge < 1) return items;
  std::erase_if(items, [&kidsAge](const WatchHistoryItem& item) {
    return !item.channel || !channelPassesKidsFilter(*item.channel, kidsAge);
  });
  return items;
}

}  // namespace ombrix
