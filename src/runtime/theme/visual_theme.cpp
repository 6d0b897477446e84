/*
 * Converts theme ids to and from their names and decides which seasonal theme applies on a date.
 * resolveSeasonalTheme() tries candidates in a fixed order through isInSeason(), which compares
 * calendar days and calls easterSunday() for the one movable season.
 */
#include "runtime/theme/visual_theme.h"

#include <array>

namespace ombrix {

namespace {

// Indexed by enum value, so the order must match VisualThemeId. A missing name still compiles and
// leaves an empty last entry.
constexpr std::array<std::string_view, kOmbrixVisualThemeCount> _names = {
    "origin",    "graphite", "abyss",   "canopy", "clay",      "iris",      "obsidian",
    "lin",       "patina",   "mercury", "aurum",  "halloween", "christmas", "newYear",
    "valentine", "easter",   "pride",   "summer", "autumn",    "winter",    "spring"};

// Packs a day into one number: 20 October is 1020, inside 1015…1031. A range cannot cross New
// Year, so such seasons are tested in two parts.
bool _between(int month, int day, int fromMonth, int fromDay, int toMonth, int toDay) {
  const int v = month * 100 + day;
  return v >= fromMonth * 100 + fromDay && v <= toMonth * 100 + toDay;
}

}  // namespace

std::string_view visualThemeIdName(VisualThemeId id) { return _names[static_cast<size_t>(id)]; }

std::string visualThemeIdText(VisualThemeId id) {
  return "OmbrixVisualThemeId." + std::string(visualThemeIdName(id));
}

VisualThemeId visualThemeIdFromStorage(std::optional<std::string_view> name) {
  if (name) {
    for (size_t i = 0; i < _names.size(); ++i)
      if (_names[i] == *name) return static_cast<VisualThemeId>(i);
  }
  return VisualThemeId::origin;
}

// Relies on halloween being the first seasonal enumerator.
bool isSeasonal(VisualThemeId id) { return id >= VisualThemeId::halloween; }

// For 2024, h = 4, l = 5 and m = 0; the sum 123 gives month 3 and day 31.
DateTime easterSunday(int year, int offsetDays) {
  const int a = year % 19, b = year / 100, c = year % 100;
  const int d = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3;
  const int h = ((19 * a + b - d - g + 15) % 30 + 30) % 30;
  const int i = c / 4, k = c % 4;
  const int l = ((32 + 2 * e + 2 * i - h - k) % 7 + 7) % 7;
  const int m = (a + 11 * h + 22 * l) / 451;
  const int month = (h + l - 7 * m + 114) / 31;
  const int day = (h + l - 7 * m + 114) % 31 + 1;
  // The day may leave the month, as 32 for Easter Monday 2024, so this relies on DateTime::local
  // carrying it over.
  return DateTime::local(year, month, day + offsetDays);
}

bool isInSeason(VisualThemeId id, const DateTime& date) {
  const int mo = date.month(), d = date.day();
  using Id = VisualThemeId;
  switch (id) {
    case Id::halloween:
      return _between(mo, d, 10, 15, 10, 31);
    case Id::christmas:
      return mo == 12 || _between(mo, d, 1, 1, 1, 6);
    case Id::newYear:
      return _between(mo, d, 12, 26, 12, 31) || _between(mo, d, 1, 1, 1, 7);
    case Id::valentine:
      return _between(mo, d, 2, 1, 2, 14);
    case Id::easter: {
      // Without dropping the time, the afternoon of Easter Monday would fall after the window's
      // end.
      const DateTime midnight = DateTime::local(date.year(), mo, d);
      return !midnight.isBefore(easterSunday(date.year(), -14)) &&
             !midnight.isAfter(easterSunday(date.year(), 1));
    }
    case Id::pride:
      return mo == 6;
    case Id::summer:
      return mo == 7 || mo == 8;
    case Id::autumn:
      return mo == 9 || mo == 11 || _between(mo, d, 10, 1, 10, 14);
    case Id::winter:
      return _between(mo, d, 1, 8, 1, 31);
    case Id::spring:
      return mo >= 3 && mo <= 5;
    default:
      return true;
  }
}

VisualThemeId resolveSeasonalTheme(VisualThemeId id, const DateTime& date) {
  if (!isSeasonal(id)) return id;
  using Id = VisualThemeId;
  // The order settles overlaps: 28 December is newYear, not christmas, and easter has to precede
  // spring, whose months contain it.
  for (Id candidate : {Id::newYear, Id::christmas, Id::halloween, Id::valentine, Id::easter,
                       Id::spring, Id::pride, Id::summer, Id::autumn, Id::winter}) {
    if (isInSeason(candidate, date)) return candidate;
  }
  return id;
}

}  // namespace ombrix
