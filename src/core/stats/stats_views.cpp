/*
 * Turns watch-time records into what the statistics and recap views show: duration texts, routes,
 * bar labels, heatmap cells and recap figures. Nothing is kept between calls, and the current day
 * comes in as `today` wherever a result depends on it. Day texts from the records pass through
 * parseCalendarDay, and noonOf carries the parsed day to the localised formatters. The heatmap
 * also goes the other way: it counts days from the first entry and uses calendarDayText to rebuild
 * the text under which each day's seconds are looked up.
 */
#include "core/stats/stats_views.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "runtime/l10n/app_localizations.h"
#include "runtime/l10n/date_pattern_format.h"
#include "runtime/l10n/date_skeleton_format.h"

namespace ombrix {

namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

// Noon UTC of a calendar day: formatted in UTC, it is that day everywhere.
DateTime noonOf(year_month_day d) {
  return DateTime::utc(static_cast<int>(d.year()), static_cast<int>(unsigned(d.month())),
                       static_cast<int>(unsigned(d.day())), 12);
}

// An index outside the list and a date that does not parse both give none, so the caller needs a
// single check.
std::optional<year_month_day> dayAt(const std::vector<DayWatchTime>& days, int index) {
  if (index < 0 || index >= static_cast<int>(days.size())) return std::nullopt;
  return parseCalendarDay(days[static_cast<size_t>(index)].date);
}

}  // namespace

std::string mostWatchedTime(int64_t seconds) {
  const int64_t hours = seconds / 3600;
  // Leftover seconds are cut, not rounded: 7265 s leaves 65 s after two hours, which gives "2h
  // 1m".
  const int64_t minutes = (seconds % 3600) / 60;
  if (hours >= 1) return std::to_string(hours) + "h " + std::to_string(minutes) + "m";
  return std::to_string(minutes) + "m";
}

std::string activityTime(int64_t seconds) {
  const int64_t hours = seconds / 3600;
  const int64_t minutes = (seconds % 3600) / 60;
  // A zero part is left out, so 7200 s is "2h". Seconds appear only when there is neither an hour
  // nor a minute; 3630 s is therefore "1h".
  if (hours >= 1 && minutes >= 1)
    return std::to_string(hours) + "h " + std::to_string(minutes) + "m";
  if (hours >= 1) return std::to_string(hours) + "h";
  if (minutes >= 1) return std::to_string(minutes) + "m";
  return std::to_string(seconds) + "s";
}

std::string watchedTitleRoute(const WatchedChannel& item) {
  const std::string& id = item.channelId;
  int64_t number = 0;
  const char* end = id.data() + id.size();
  // from_chars stops at the first character it cannot use and reports overflow in `ec`. "12a"
  // fails the end check and an id too large for 64 bits fails the error check, so both take the
  // channel route.
  const auto [ptr, ec] = std::from_chars(id.data(), end, number);
  const bool whole = !id.empty() && ec == std::errc() && ptr == end;
  if (whole && number >= 1 && (item.type == "movie" || item.type == "series")) {
    // The parsed number is written back, not the id text, so a movie id "007" gives
    // "/detail/movie/7".
    return "/detail/" + item.type + "/" + std::to_string(number);
  }
  return "/channel/" + id;
}

std::optional<year_month_day> parseCalendarDay(const std::string& text) {
  int y = 0;
  unsigned m = 0;
  unsigned d = 0;
  // The fixed length and dash positions make the offsets below valid without further bounds
  // checks.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const char* s = text.data();
  // A field that cannot be read returns its own start and a partly read one stops early, so
  // comparing with the field's end covers both. Fields this short cannot overflow.
  if (std::from_chars(s, s + 4, y).ptr != s + 4) return std::nullopt;
  if (std::from_chars(s + 5, s + 7, m).ptr != s + 7) return std::nullopt;
  if (std::from_chars(s + 8, s + 10, d).ptr != s + 10) return std::nullopt;
  const year_month_day out{year(y), month(m), day(d)};
  // The date is built without checks, so this is what turns away days such as 2026-02-30.
  if (!out.ok()) return std::nullopt;
  return out;
}

std::string calendarDayText(year_month_day d) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(d.year()),
                unsigned(d.month()), unsigned(d.day()));
  return text;
}

year_month_day calendarDayOf(const DateTime& instant) {
  return year_month_day{year(instant.year()), month(static_cast<unsigned>(instant.month())),
                        day(static_cast<unsigned>(instant.day()))};
}

QString activityBarLabel(const std::vector<DayWatchTime>& days, int index, StatsRange range,
                         year_month_day today, const AppLocalizations& l10n) {
  const std::optional<year_month_day> date = dayAt(days, index);
  if (!date) return {};
  if (range == StatsRange::d7) {
    // Subtracting day counts works across month ends: with today at 1 March 2026, 28 February is 1
    // day back.
    const auto back = (sys_days(today) - sys_days(*date)).count();
    if (back == 0) return l10n.today();
    if (back == 1) return l10n.yesterday();
    const QString weekday = formatDateSkeleton(l10n.catalogue(), noonOf(*date), "E");
    if (weekday.size() < 2) return {};
    return weekday.left(2);
  }
  // Bars 0, 5, 10 and so on carry a date; the rest stay empty so that the labels do not crowd.
  if (index % 5 != 0) return {};
  return formatDatePattern(l10n.catalogue(), noonOf(*date), "d/M");
}

QString activityFullDate(const std::vector<DayWatchTime>& days, int index,
                         const AppLocalizations& l10n) {
  if (index < 0 || index >= static_cast<int>(days.size())) return {};
  const std::string& raw = days[static_cast<size_t>(index)].date;
  const std::optional<year_month_day> date = parseCalendarDay(raw);
  QString text;
  if (date) text = formatDatePattern(l10n.catalogue(), noonOf(*date), "EEEE d MMM");
  // The raw text stands in both when the date does not parse and when the formatter returns
  // nothing.
  return text.isEmpty() ? QString::fromStdString(raw) : text;
}

double heatCellOpacity(int64_t seconds, int64_t maxSeconds) {
  // Leaving early keeps the empty colour for unwatched days alone; any day with at least one
  // second gets 0.3 or more.
  if (seconds < 1) return 0;
  const double ratio =
      maxSeconds < 1 ? 0 : static_cast<double>(seconds) / static_cast<double>(maxSeconds);
  // The bounds are strict, so a day exactly on one falls to the lower step: 75 s of 100 gives
  // 0.75, 76 s gives 1.
  if (ratio > 0.75) return 1;
  if (ratio > 0.5) return 0.75;
  if (ratio > 0.25) return 0.5;
  return 0.3;
}

HeatmapLayout heatmapLayout(const std::vector<DayWatchTime>& days, year_month_day today) {
  HeatmapLayout out;
  if (days.empty()) return out;
  const std::optional<year_month_day> start = parseCalendarDay(days.front().date);
  if (!start) return out;
  std::unordered_map<std::string, int64_t> byDate;
  int64_t maxSeconds = 0;
  for (const DayWatchTime& d : days) {
    // If a date occurs twice, the later entry supplies the cell's seconds, while the maximum is
    // taken over all entries.
    byDate[d.date] = d.seconds;
    maxSeconds = std::max(maxSeconds, d.seconds);
  }
  const size_t n = days.size();
  // Adding 6 once more makes the integer division round up: 30 days give 42 / 7 = 6 columns, 7
  // days give 19 / 7 = 2. Cells past today are blanked below.
  out.columns = static_cast<int>((n + 6 + 6) / 7);  // ⌈(n + 6) / 7⌉
  out.cells.reserve(static_cast<size_t>(out.columns) * 7);
  for (int c = 0; c < out.columns; ++c) {
    for (int r = 0; r < 7; ++r) {
      // Column c starts 7 × c days after the first entry, so a row keeps one weekday across the
      // grid, and the top row has the weekday of the first entry.
      const year_month_day date{sys_days(*start) + std::chrono::days(7 * c + r)};
      HeatmapCell cell;
      cell.date = calendarDayText(date);
      if (sys_days(date) > sys_days(today)) {
        cell.blank = true;
      } else {
        // The lookup is by text, so calendarDayText must write exactly the form that
        // parseCalendarDay accepts.
        const auto it = byDate.find(cell.date);
        cell.seconds = it == byDate.end() ? 0 : it->second;
        cell.opacity = heatCellOpacity(cell.seconds, maxSeconds);
      }
      out.cells.push_back(std::move(cell));
    }
  }
  return out;
}

std::string RecapPeriod::text(year_month_day today) const {
  const int y = static_cast<int>(today.year());
  if (mode == Mode::year) return std::to_string(y + offset);
  // Months counted from year 0, so that offsets cross years.
  const int total = y * 12 + static_cast<int>(unsigned(today.month())) - 1 + offset;
  // Division truncates towards zero, so negative totals are shifted to round down, which keeps the
  // month in 1 to 12. March 2026 with offset -3 gives 24311, hence year 2025 and month 12; a total
  // of -1 gives year -1 and month 12.
  const int py = total >= 0 ? total / 12 : (total - 11) / 12;
  const int pm = total - py * 12 + 1;
  char out[32];
  std::snprintf(out, sizeof out, "%04d-%02d", py, pm);
  return out;
}

QString RecapPeriod::label(year_month_day today, const AppLocalizations& l10n) const {
  const std::string period = text(today);
  if (mode == Mode::year) return QString::fromStdString(period);
  // These positions rely on the "%04d-%02d" layout written by text() with a four-digit year.
  const int y = std::stoi(period.substr(0, 4));
  const int m = std::stoi(period.substr(5, 2));
  return formatDateSkeleton(l10n.catalogue(), DateTime::utc(y, m, 1, 12), "yMMMM");
}

QString recapDailyAverage(const RecapStats& recap, const AppLocalizations& l10n) {
  double hoursPerDay = 0;
  if (recap.periodTotalSeconds > 0) {
    // The period's length comes from its total seconds: 2,592,000 s are 30 days, so 162,000 s
    // watched (45 hours) give 1.5 hours per day. A total of zero or less skips the division and
    // shows zero minutes.
    const double days = static_cast<double>(recap.periodTotalSeconds) / 86400.0;
    hoursPerDay = static_cast<double>(recap.totalWatchTimeSeconds) / 3600.0 / days;
  }
  QString value;
  if (hoursPerDay >= 1) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", hoursPerDay);
    value = QString::fromLatin1(text) + l10n.unitHours();
  } else {
    value =
        QString::number(static_cast<int64_t>(std::llround(hoursPerDay * 60))) + l10n.unitMinutes();
  }
  return value + QLatin1Char(' ') + l10n.perDay();
}

std::optional<RecapChange> recapChange(const RecapStats& recap) {
  if (recap.previousPeriodTimeSeconds == 0) return std::nullopt;
  const double change =
      static_cast<double>(recap.totalWatchTimeSeconds - recap.previousPeriodTimeSeconds) /
      static_cast<double>(recap.previousPeriodTimeSeconds);
  RecapChange out;
  // The direction is taken before rounding, so a fall of 0.2% reads "0%" with `rising` false. Only
  // the plus is added by hand; a minus comes with the number, as in 3000 s against 5000 s: "-40%".
  out.rising = change >= 0;
  out.text = (out.rising ? "+" : "") + std::to_string(std::llround(change * 100)) + "%";
  return out;
}

std::vector<WatchedChannel> recapTopWatched(const RecapStats& recap) {
  std::vector<WatchedChannel> out = recap.topMovies;
  out.insert(out.end(), recap.topSeries.begin(), recap.topSeries.end());
  // The sort has to be stable: it is what leaves films ahead of series with equal time, as they
  // were joined above.
  std::stable_sort(out.begin(), out.end(), [](const WatchedChannel& a, const WatchedChannel& b) {
    return a.totalTimeSeconds > b.totalTimeSeconds;
  });
  if (out.size() > 5) out.resize(5);
  return out;
}

}  // namespace ombrix
