/*
 * Converts the backend's JSON replies into plain records and formats durations as short text. Each
 * fromJson wraps its object in JsonFields and copies fields through the typed readers; nested
 * lists mostly go through recordList, which calls the element type's own fromJson, so an error in
 * one element abandons the whole reply. Reads whose result is cast to void still run the type test
 * on fields that are not held. AchievementStatus is looser about its list.
 */
#include "core/stats/stats_records.h"

#include "models/json_fields.h"

namespace ombrix {

using nlohmann::json;

namespace {

using Fields = JsonFields<json>;

// The fallback covers a missing or null key; a value of another type throws in optInt instead of
// becoming the fallback.
int64_t intOr(const Fields& f, const char* key, int64_t fallback = 0) {
  return f.optInt(key).value_or(fallback);
}

// A list of records, each element an object read by `read`; absent or null
// gives an empty list.
template <class T>
std::vector<T> recordList(const Fields& f, const char* key) {
  std::vector<T> out;
  const json* v = f.find(key);
  if (v == nullptr) return out;
  if (!v->is_array()) throw TypeError(std::string("\"") + key + "\" must be a list");
  out.reserve(v->size());
  for (const json& element : *v) out.push_back(T::fromJson(element));
  return out;
}

}  // namespace

const char* statsRangeWireName(StatsRange range) {
  switch (range) {
    case StatsRange::d7:
      return "7d";
    case StatsRange::d30:
      return "30d";
    case StatsRange::d90:
      return "90d";
    case StatsRange::all:
      return "all";
  }
  // Reached only by a value outside the enum's four members.
  return "30d";
}

std::string formattedWatchTime(int64_t seconds) {
  // Integer division drops the rest: 7500 gives 2 hours, and the remaining 300 seconds give 5
  // minutes, so "2h 5m". 59 seconds read "0m".
  const int64_t hours = seconds / 3600;
  const int64_t minutes = (seconds % 3600) / 60;
  if (hours < 1) return std::to_string(minutes) + "m";
  return std::to_string(hours) + "h " + std::to_string(minutes) + "m";
}

GenreCount GenreCount::fromJson(const json& j) {
  const Fields f(j, "genre count");
  return {f.requiredString("name"), [&] {
            // The count has no default, so an absent or null one throws here. Braced
            // initialisation runs left to right, so an object lacking both fields reports the name
            // first.
            const std::optional<int64_t> count = f.optInt("count");
            if (!count) throw TypeError("\"count\" is required and must be an int");
            return *count;
          }()};
}

GenreWatchTime GenreWatchTime::fromJson(const json& j) {
  const Fields f(j, "genre watch time");
  GenreWatchTime out;
  out.name = f.requiredString("name");
  out.seconds = intOr(f, "seconds");
  return out;
}

std::string GenreWatchTime::formattedTime() const {
  const int64_t hours = seconds / 3600;
  const int64_t minutes = (seconds % 3600) / 60;
  // Tested from the largest unit down, so the first that reaches one decides: 7230 gives "2h 0m",
  // 720 gives "12m" and 45 gives "45s". Unlike formattedWatchTime, a time under one minute shows
  // its seconds.
  if (hours >= 1) return std::to_string(hours) + "h " + std::to_string(minutes) + "m";
  if (minutes >= 1) return std::to_string(minutes) + "m";
  return std::to_string(seconds) + "s";
}

DayWatchTime DayWatchTime::fromJson(const json& j) {
  const Fields f(j, "day watch time");
  DayWatchTime out;
  out.date = f.requiredString("date");
  out.seconds = intOr(f, "seconds");
  return out;
}

WatchedChannel WatchedChannel::fromJson(const json& j) {
  const Fields f(j, "watched channel");
  WatchedChannel out;
  out.channelId = f.requiredString("channel_id");
  out.name = f.requiredString("name");
  out.type = f.requiredString("type");
  out.posterUrl = f.optString("poster_url");
  out.totalTimeSeconds = intOr(f, "total_time_seconds");
  return out;
}

ProfileStats ProfileStats::fromJson(const json& j) {
  const Fields f(j, "statistics");
  ProfileStats out;
  out.totalWatchTimeSeconds = intOr(f, "total_watch_time_seconds");
  out.totalItemsWatched = intOr(f, "total_items_watched");
  out.moviesWatched = intOr(f, "movies_watched");
  out.seriesWatched = intOr(f, "series_watched");
  (void)f.optInt("live_watched");
  out.episodesWatched = intOr(f, "episodes_watched");
  out.favoriteGenres = recordList<GenreCount>(f, "favorite_genres");
  out.watchTimeByDay = recordList<DayWatchTime>(f, "watch_time_by_day");
  out.mostWatchedChannels = recordList<WatchedChannel>(f, "most_watched_channels");
  (void)f.optInt("live_channels_launched");
  out.currentStreak = intOr(f, "current_streak");
  out.maxStreak = intOr(f, "max_streak");
  out.topGenresByTime = recordList<GenreWatchTime>(f, "top_genres_by_time");
  (void)f.optString("range");
  return out;
}

HeatmapData HeatmapData::fromJson(const json& j) {
  const Fields f(j, "heatmap");
  return {recordList<DayWatchTime>(f, "days")};
}

RecapStats RecapStats::fromJson(const json& j) {
  const Fields f(j, "recap");
  RecapStats out;
  // An absent or null genre leaves the optional empty; one that is present must be complete, as
  // its name is required.
  if (const json* genre = f.find("dominant_genre"))
    out.dominantGenre = GenreWatchTime::fromJson(*genre);
  (void)f.optString("period");
  out.totalWatchTimeSeconds = intOr(f, "total_watch_time_seconds");
  (void)f.optInt("total_items_watched");
  out.moviesWatched = intOr(f, "movies_watched");
  out.seriesWatched = intOr(f, "series_watched");
  (void)f.optInt("live_watched");
  (void)f.optInt("episodes_watched");
  out.topMovies = recordList<WatchedChannel>(f, "top_movies");
  out.topSeries = recordList<WatchedChannel>(f, "top_series");
  (void)recordList<GenreWatchTime>(f, "top_genres");
  (void)f.optInt("longest_session_seconds");
  out.maxStreakDays = intOr(f, "max_streak_days");
  (void)f.optInt("watch_days_count");
  out.periodTotalSeconds = intOr(f, "period_total_seconds");
  out.previousPeriodTimeSeconds = intOr(f, "previous_period_time_seconds");
  return out;
}

AchievementProgress AchievementProgress::fromJson(const json& j) {
  const Fields f(j, "achievement progress");
  AchievementProgress out;
  out.current = intOr(f, "current");
  out.target = intOr(f, "target");
  out.unit = f.optString("unit").value_or("none");
  return out;
}

AchievementItem AchievementItem::fromJson(const json& j) {
  const Fields f(j, "achievement");
  AchievementItem out;
  // These texts fall back to empty rather than being required, so an item without a key is still
  // kept and becomes a badge with the trophy icon.
  out.key = f.optString("key").value_or("");
  out.name = f.optString("name").value_or("");
  (void)f.optString("emoji");
  out.description = f.optString("description").value_or("");
  (void)f.optBool("secret");
  out.tier = f.optString("tier").value_or("common");
  out.unlocked = f.optBool("unlocked").value_or(false);
  // A value that is not an object, such as a number, is dropped without an error. Inside an object
  // the strict rules apply again, so a "current" of the wrong type throws.
  if (const json* progress = f.find("progress"); progress != nullptr && progress->is_object()) {
    out.progress = AchievementProgress::fromJson(*progress);
  }
  return out;
}

AchievementStatus AchievementStatus::fromJson(const json& j) {
  const Fields f(j, "achievements");
  // The counter block the badges are computed from: type-tested only.
  for (const char* key :
       {"total_watch_time_seconds", "movies_watched", "series_watched", "live_watched",
        "genre_count", "consecutive_days", "max_weekly_seconds", "account_age_days"}) {
    (void)f.optInt(key);
  }
  for (const char* key : {"has_night_watch", "has_rewatched_movie", "has_completed_series"}) {
    (void)f.optBool(key);
  }
  AchievementStatus out;
  const json* list = f.find("achievements");
  // The early return comes after the counters above were tested, so a counter of the wrong type
  // throws even when there is no list. recordList, by contrast, throws for a value that is not a
  // list.
  if (list == nullptr || !list->is_array()) return out;
  for (const json& element : *list) {
    if (element.is_object()) out.achievements.push_back(AchievementItem::fromJson(element));
  }
  return out;
}

}  // namespace ombrix
