/*
 * Reads the backend's release calendar from JSON into sorted episodes and counters. The calendar
 * reader hands each object row to the episode reader, which returns none for a row it cannot use,
 * so one such row does not cost the whole calendar. A field of the wrong kind throws instead and
 * ends the whole read.
 */
#include "core/series_freshness/series_calendar_records.h"

#include <algorithm>
#include <tuple>

#include "base/errors/errors.h"
#include "models/json_fields.h"

namespace ombrix {

namespace {

using nlohmann::json;
using Fields = JsonFields<json>;

std::optional<DateTime> airDayOf(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::optional<DateTime> parsed = DateTime::tryParse(*text);
  if (!parsed) return std::nullopt;
  // A value with a zone is parsed as UTC and keeps its UTC calendar day; one
  // without keeps the day it names.
  return DateTime::local(parsed->year(), parsed->month(), parsed->day());
}

}  // namespace

std::optional<SeriesCalendarEpisode> SeriesCalendarEpisode::tryFromJson(const json& row) {
  const Fields fields(row, "series calendar row");
  const std::optional<DateTime> airDate = airDayOf(fields.optString("air_date"));
  // A missing number becomes 0, so the test for values below 1 also covers absent fields.
  const int64_t tmdbId = fields.optTruncatedInt("tmdb_id").value_or(0);
  const int64_t season = fields.optTruncatedInt("season_number").value_or(0);
  const int64_t episode = fields.optTruncatedInt("episode_number").value_or(0);
  if (!airDate || tmdbId < 1 || season < 1 || episode < 1) return std::nullopt;
  SeriesCalendarEpisode out;
  out.tmdbId = tmdbId;
  out.seriesTitle = fields.optString("series_title").value_or("");
  out.posterUrl = fields.optString("poster_url");
  out.seasonNumber = season;
  out.episodeNumber = episode;
  out.episodeName = fields.optString("episode_name");
  out.airDate = *airDate;
  return out;
}

std::string SeriesCalendarEpisode::key() const {
  return std::to_string(tmdbId) + ":" + std::to_string(seasonNumber) + ":" +
         std::to_string(episodeNumber);
}

SeriesCalendar SeriesCalendar::fromJson(const json& body) {
  const Fields fields(body, "series calendar");
  SeriesCalendar calendar;
  // A body without "items" gives an empty list, not an error.
  if (const json* items = fields.find("items")) {
    if (!items->is_array())
      throw TypeError(std::string("\"items\" must be a list, got ") + items->type_name());
    for (const json& row : *items) {
      // Skipped here because the row reader throws for anything that is no object.
      if (!row.is_object()) continue;
      if (auto episode = SeriesCalendarEpisode::tryFromJson(row))
        calendar.items.push_back(std::move(*episode));
    }
  }
  // The sort is stable, so rows equal in all four keys keep the order of the answer.
  std::stable_sort(calendar.items.begin(), calendar.items.end(),
                   [](const SeriesCalendarEpisode& a, const SeriesCalendarEpisode& b) {
                     // Named variables are needed because std::tie binds references and cannot
                     // take the returned temporaries.
                     const int64_t da = a.airDate.microsecondsSinceEpoch();
                     const int64_t db = b.airDate.microsecondsSinceEpoch();
                     return std::tie(da, a.seriesTitle, a.seasonNumber, a.episodeNumber) <
                            std::tie(db, b.seriesTitle, b.seasonNumber, b.episodeNumber);
                   });
  calendar.followedSeriesCount = fields.optTruncatedInt("followed_series_count").value_or(0);
  calendar.refreshingCount = fields.optTruncatedInt("refreshing_count").value_or(0);
  calendar.failedCount = fields.optTruncatedInt("failed_count").value_or(0);
  return calendar;
}

}  // namespace ombrix
