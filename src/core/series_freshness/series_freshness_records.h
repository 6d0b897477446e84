#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/time/date_time.h"

namespace ombrix {

// An episode is named "<season>:<episode>", both whole numbers of at least 1
// ("2:5"). Keys are compared as text.
bool isValidEpisodeKey(std::string_view key);
std::string episodeKey(int64_t season, int64_t episode);

// One place where a followed series can be watched: an Xtream source
// ("xtream", the source id, the panel's series id), a playlist ("m3u", the
// source id, the TMDB id as text) or an add-on ("stremio", the installed
// add-on's id, the IMDb id).
struct SeriesOrigin {
  std::string kind;
  std::string id;
  std::string seriesRef;
  // The keys the backend already holds for this origin (none for origins
  // found on the device).
  std::set<std::string> episodeKeys;

  // "kind"; "id", else "origin_id"; "series_ref", else "series_id" (any
  // value as text, the first that is not null); the valid texts of
  // "episode_keys". Never throws for a JSON object.
  static SeriesOrigin fromJson(const nlohmann::json& json);
  // {"kind", "id", "series_ref"} only.
  nlohmann::ordered_json toJson() const;
  // "<kind>:<id>:<series_ref>": two origins with one identity are one origin.
  std::string identity() const;
  // "<kind>:<id>": the server behind the origin (one source, one add-on).
  std::string serverKey() const;

  friend bool operator==(const SeriesOrigin&, const SeriesOrigin&) = default;
};

// One followed series as the backend reports it.
struct SeriesFreshness {
  int64_t tmdbId = 0;
  std::string title;
  int64_t newEpisodeCount = 0;
  std::optional<int64_t> pendingSeasonNumber;
  int64_t availabilityVersion = 0;
  // Local time; none: due at once.
  std::optional<DateTime> nextCheckAt;
  std::vector<SeriesOrigin> origins;

  // Throws TypeError for a present member of the wrong kind ("tmdb_id" as
  // text, "title" as a number, a non-boolean "is_caught_up", a non-text
  // "series_status", …). An unreadable "next_check_at" is none; origins
  // without kind or id are dropped.
  static SeriesFreshness fromJson(const nlohmann::json& json);

  bool isDue(const DateTime& now) const { return !nextCheckAt || !nextCheckAt->isAfter(now); }
  // Worth a new-episode notification: new episodes of a known availability.
  bool isNotificationCandidate() const { return newEpisodeCount >= 1 && availabilityVersion >= 1; }

  friend bool operator==(const SeriesFreshness&, const SeriesFreshness&) = default;
};

// The candidates of `list`, in list order.
std::vector<SeriesFreshness> notificationCandidates(const std::vector<SeriesFreshness>& list);

// What one check of one origin saw.
struct SeriesFreshnessObservation {
  int64_t tmdbId = 0;
  SeriesOrigin origin;
  std::set<std::string> episodeKeys;

  // {"tmdb_id", "origin", "episode_keys"}, the keys in code-unit order.
  nlohmann::ordered_json toJson() const;
};

// A check of one origin of one series still to be made, kept on the device
// with what the check had learnt so far.
struct SeriesFreshnessPendingRetry {
  int64_t tmdbId = 0;
  SeriesOrigin origin;
  DateTime retryAt;
  // The raw add-on meta answer a Stremio check saved.
  std::optional<nlohmann::json> metadata;
  // Episode cache key (video id, else episode key) → a playable stream was found.
  std::map<std::string, bool> checkedEpisodes;

  // None for an entry to skip: not an object, "tmdb_id" absent or not above
  // 0, "origin" not an object or without kind or id, "retry_at" absent or
  // not a date. Throws TypeError for a "tmdb_id" that is not a number.
  static std::optional<SeriesFreshnessPendingRetry> fromJson(const nlohmann::json& json);
  // "retry_at" in UTC ISO-8601; "metadata" only when present,
  // "checked_episodes" only when not empty.
  nlohmann::ordered_json toJson() const;
};

// Whether a profile ignores a series.
struct SeriesTrackingPreference {
  bool ignored = false;
  bool eligible = false;
  // Throws TypeError for a present non-boolean value.
  static SeriesTrackingPreference fromJson(const nlohmann::json& json);
  friend bool operator==(const SeriesTrackingPreference&,
                         const SeriesTrackingPreference&) = default;
};

// The outcome of one availability pass.
struct SeriesFreshnessRefreshResult {
  std::vector<SeriesFreshness> candidates;
  DateTime nextRunAt;
};

}  // namespace ombrix
