#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/time/date_time.h"

namespace ombrix {

// One announced episode of a followed series.
struct SeriesCalendarEpisode {
  int64_t tmdbId = 0;
  std::string seriesTitle;
  std::optional<std::string> posterUrl;
  int64_t seasonNumber = 0;
  int64_t episodeNumber = 0;
  std::optional<std::string> episodeName;
  // The announced day, at local midnight.
  DateTime airDate;

  // None for a row without a readable "air_date" or with a "tmdb_id",
  // "season_number" or "episode_number" absent or below 1. Numbers are
  // truncated toward zero. A date with "Z" or an offset counts by its UTC
  // calendar day, one without by its own; the time of day is dropped.
  // Throws TypeError for `row` not an object or a field of the wrong kind.
  static std::optional<SeriesCalendarEpisode> tryFromJson(const nlohmann::json& row);

  // "<tmdbId>:<season>:<episode>" (1396:2:7): the identity of a card.
  std::string key() const;

  friend bool operator==(const SeriesCalendarEpisode&, const SeriesCalendarEpisode&) = default;
};

// The backend's release calendar of a profile for a window of days.
struct SeriesCalendar {
  // By air date, then series title (code-unit order), season, episode.
  std::vector<SeriesCalendarEpisode> items;
  int64_t followedSeriesCount = 0;
  int64_t refreshingCount = 0;
  int64_t failedCount = 0;

  // Elements of "items" that are not objects are skipped, unreadable rows
  // dropped. Throws TypeError for a body that is no object, "items" that is
  // no list, a counter that is no number or a row field of the wrong kind.
  static SeriesCalendar fromJson(const nlohmann::json& body);

  friend bool operator==(const SeriesCalendar&, const SeriesCalendar&) = default;
};

// The window one calendar cell loads: local dates "yyyy-MM-dd" (both ends
// included), the profile and the interface language code ("en").
struct SeriesCalendarKey {
  std::string from;
  std::string language;
  std::string profileId;
  std::string to;
  friend bool operator==(const SeriesCalendarKey&, const SeriesCalendarKey&) = default;
};

}  // namespace ombrix

template <>
struct std::hash<ombrix::SeriesCalendarKey> {
  size_t operator()(const ombrix::SeriesCalendarKey& k) const {
    const std::hash<std::string> h;
    size_t seed = h(k.from);
    for (const std::string* part : {&k.language, &k.profileId, &k.to}) seed = seed * 31 + h(*part);
    return seed;
  }
};
