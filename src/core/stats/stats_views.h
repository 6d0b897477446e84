#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "base/time/date_time.h"
#include "core/stats/stats_records.h"

namespace ombrix {

class AppLocalizations;

// The rules of the statistics and recap views: duration texts, the route of
// a watched title, the bar labels, the heatmap layout and the recap period.
// Calendar days are counted as days, so a change of daylight-saving time
// never moves them.

// The genre series colours (Material 500 shades), the item at i taking i % 8.
inline constexpr const char* kStatsSeriesColors[] = {"#2196F3", "#9C27B0", "#009688", "#FF9800",
                                                     "#E91E63", "#3F51B5", "#4CAF50", "#FFC107"};
inline constexpr const char* kActivityBarColor = "#E0A672";
inline constexpr int kStatsSeriesColorCount = 8;
// At most this many genres show in the donut and the bars.
inline constexpr int kShownGenres = 8;

// The most-watched card's time: "2h 1m", "5m", "0m" under a minute.
std::string mostWatchedTime(int64_t seconds);
// The activity bar's tooltip time: "2h 5m", "2h", "5m", "59s".
std::string activityTime(int64_t seconds);

// "/detail/<type>/<id>" for a film or series whose id is a whole number of
// at least 1, else "/channel/" and the id as received.
std::string watchedTitleRoute(const WatchedChannel& item);

// "2026-03-07" as a calendar day; none when it is no such date.
std::optional<std::chrono::year_month_day> parseCalendarDay(const std::string& text);
// "2026-03-07" of a calendar day.
std::string calendarDayText(std::chrono::year_month_day day);
// The calendar day of a local instant.
std::chrono::year_month_day calendarDayOf(const DateTime& instant);

// The text under the activity bar at `index`: "Today",
// "Yesterday" or a two-letter weekday for the 7-day range, else "d/M" on
// every fifth bar; empty when the date does not parse.
QString activityBarLabel(const std::vector<DayWatchTime>& days, int index, StatsRange range,
                         std::chrono::year_month_day today, const AppLocalizations& l10n);
// The tooltip's date line ("Monday 5 Jan"), or the date text as received.
QString activityFullDate(const std::vector<DayWatchTime>& days, int index,
                         const AppLocalizations& l10n);

// One cell of the heatmap grid, column by column, top to bottom.
struct HeatmapCell {
  bool blank = false;   // a day after today: nothing drawn
  std::string date;     // "2025-03-07"
  int64_t seconds = 0;  // 0 for a day missing from the list
  double opacity = 0;   // of the primary colour; 0: the empty colour
};
struct HeatmapLayout {
  int columns = 0;
  std::vector<HeatmapCell> cells;  // columns × 7
};
// The opacity of the primary colour for a day's seconds against the most
// seconds of a day: 0 (empty) below one second, then 0.3, 0.5, 0.75 or 1.
double heatCellOpacity(int64_t seconds, int64_t maxSeconds);
// The grid of the days, starting at the first entry's date; empty (no
// columns) for no days or a first date that does not parse.
HeatmapLayout heatmapLayout(const std::vector<DayWatchTime>& days,
                            std::chrono::year_month_day today);

// The recap's period: month or year mode and a number of periods back.
struct RecapPeriod {
  enum class Mode { month, year };
  Mode mode = Mode::month;
  int offset = 0;  // never above 0

  // "2026-03" in month mode, "2025" in year mode, from today's date.
  std::string text(std::chrono::year_month_day today) const;
  // "March 2026" (the interface language) in month mode; the text in year mode.
  QString label(std::chrono::year_month_day today, const AppLocalizations& l10n) const;
};

// "1.5h / day", "45m / day": the recap's average per day of its period.
QString recapDailyAverage(const RecapStats& recap, const AppLocalizations& l10n);
// "+25%", "-40%" against the period before; none when that period had no
// watch time. `rising` is true for a change of 0 or more.
struct RecapChange {
  std::string text;
  bool rising = true;
};
std::optional<RecapChange> recapChange(const RecapStats& recap);
// The films then the series, most watched first (ties keep that order), at
// most five.
std::vector<WatchedChannel> recapTopWatched(const RecapStats& recap);

}  // namespace ombrix
