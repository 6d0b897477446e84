#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/time/date_time.h"

namespace ombrix {

// The visual themes, in selector order: eleven permanent, then ten seasonal.
// Stored in preferences by `visualThemeIdName`.
enum class VisualThemeId {
  origin,
  graphite,
  abyss,
  canopy,
  clay,
  iris,
  obsidian,
  lin,
  patina,
  mercury,
  aurum,
  halloween,
  christmas,
  newYear,
  valentine,
  easter,
  pride,
  summer,
  autumn,
  winter,
  spring,
};
inline constexpr int kOmbrixVisualThemeCount = 21;

// "origin", "newYear", …: the stored name.
std::string_view visualThemeIdName(VisualThemeId id);
// "OmbrixVisualThemeId.origin": the form used in log lines.
std::string visualThemeIdText(VisualThemeId id);
// The id whose stored name equals `name` exactly (case matters); `origin`
// for an absent, empty or unknown name.
VisualThemeId visualThemeIdFromStorage(std::optional<std::string_view> name);
bool isSeasonal(VisualThemeId id);
// Whether `id` is in its season on the calendar day of `date` (read in the
// date's own zone; callers pass local dates). Always true for permanent ids.
bool isInSeason(VisualThemeId id, const DateTime& date);
// Local midnight `offsetDays` days after Easter Sunday (Gregorian) of `year`.
DateTime easterSunday(int year, int offsetDays = 0);
// A seasonal id becomes the first of newYear, christmas, halloween,
// valentine, easter, spring, pride, summer, autumn, winter that is in season
// on `date`, or stays itself when none is; other ids stay themselves.
VisualThemeId resolveSeasonalTheme(VisualThemeId id, const DateTime& date);

}  // namespace ombrix
