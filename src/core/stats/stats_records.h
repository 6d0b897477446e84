#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace ombrix {

// The statistics the backend computes for a profile, read strictly from its
// replies: a missing or null key takes its default, a required key that is
// missing or null and a value of the wrong JSON type (an integer written with
// a decimal point among them) throw TypeError, also for keys that are only
// type-tested and not held. Records are built only by `fromJson`.

// The period the statistics screen covers, in the order of its segments.
enum class StatsRange { d7, d30, d90, all };
inline constexpr StatsRange kStatsRanges[] = {StatsRange::d7, StatsRange::d30, StatsRange::d90,
                                              StatsRange::all};
// "7d", "30d", "90d", "all": the "range" query value.
const char* statsRangeWireName(StatsRange range);

// "2h 5m", "45m", "1h 0m" of a number of seconds (hours and minutes, the
// fractions dropped; the letters are not translated).
std::string formattedWatchTime(int64_t seconds);

struct GenreCount {
  std::string name;
  int64_t count = 0;
  static GenreCount fromJson(const nlohmann::json& json);
};

struct GenreWatchTime {
  std::string name;
  int64_t seconds = 0;
  static GenreWatchTime fromJson(const nlohmann::json& json);
  // "2h 0m" from one hour, "12m" under one hour, "45s" under one minute.
  std::string formattedTime() const;
};

struct DayWatchTime {
  std::string date;  // "2026-03-07"
  int64_t seconds = 0;
  static DayWatchTime fromJson(const nlohmann::json& json);
};

struct WatchedChannel {
  std::string channelId;
  std::string name;
  std::string type;
  std::optional<std::string> posterUrl;
  int64_t totalTimeSeconds = 0;
  static WatchedChannel fromJson(const nlohmann::json& json);
};

struct ProfileStats {
  int64_t totalWatchTimeSeconds = 0;
  int64_t totalItemsWatched = 0;
  int64_t moviesWatched = 0;
  int64_t seriesWatched = 0;
  int64_t episodesWatched = 0;
  std::vector<GenreCount> favoriteGenres;
  std::vector<DayWatchTime> watchTimeByDay;
  std::vector<WatchedChannel> mostWatchedChannels;
  int64_t currentStreak = 0;
  int64_t maxStreak = 0;
  std::vector<GenreWatchTime> topGenresByTime;

  static ProfileStats fromJson(const nlohmann::json& json);
  std::string formattedWatchTime() const {
    return ombrix::formattedWatchTime(totalWatchTimeSeconds);
  }
};

struct HeatmapData {
  std::vector<DayWatchTime> days;
  static HeatmapData fromJson(const nlohmann::json& json);
};

struct RecapStats {
  std::optional<GenreWatchTime> dominantGenre;
  int64_t totalWatchTimeSeconds = 0;
  int64_t moviesWatched = 0;
  int64_t seriesWatched = 0;
  std::vector<WatchedChannel> topMovies;
  std::vector<WatchedChannel> topSeries;
  int64_t maxStreakDays = 0;
  int64_t periodTotalSeconds = 0;
  int64_t previousPeriodTimeSeconds = 0;

  static RecapStats fromJson(const nlohmann::json& json);
  std::string formattedWatchTime() const {
    return ombrix::formattedWatchTime(totalWatchTimeSeconds);
  }
};

struct AchievementProgress {
  int64_t current = 0;
  int64_t target = 0;
  std::string unit = "none";
  static AchievementProgress fromJson(const nlohmann::json& json);
};

struct AchievementItem {
  std::string key;
  std::string name;
  std::string description;
  std::string tier = "common";
  bool unlocked = false;
  // None also when the reply's "progress" was not an object.
  std::optional<AchievementProgress> progress;
  static AchievementItem fromJson(const nlohmann::json& json);
};

// The badges. An "achievements" value that is not a list gives none, and
// elements of it that are not objects are skipped; the counter block beside
// it is only type-tested.
struct AchievementStatus {
  std::vector<AchievementItem> achievements;
  static AchievementStatus fromJson(const nlohmann::json& json);
};

// The keys of the two statistics families.
struct StatsKey {
  std::string lang;
  std::string range;
  friend bool operator==(const StatsKey&, const StatsKey&) = default;
};
struct RecapKey {
  std::string lang;
  std::string period;
  friend bool operator==(const RecapKey&, const RecapKey&) = default;
};

}  // namespace ombrix

template <>
struct std::hash<ombrix::StatsKey> {
  size_t operator()(const ombrix::StatsKey& k) const noexcept {
    return std::hash<std::string>()(k.lang) * 31 + std::hash<std::string>()(k.range);
  }
};
template <>
struct std::hash<ombrix::RecapKey> {
  size_t operator()(const ombrix::RecapKey& k) const noexcept {
    return std::hash<std::string>()(k.lang) * 31 + std::hash<std::string>()(k.period);
  }
};
