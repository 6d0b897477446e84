/*
 * Checks the rules that turn a stored theme name and a date into the theme to show. Stored text is
 * matched exactly, with origin as the fallback. Easter is computed for each year, since the Easter
 * rows depend on it. A table then runs stored themes and dates through the resolver, with many
 * dates placed on the first or last day of a season.
 */
#include "runtime/theme/visual_theme.h"

#include <gtest/gtest.h>

namespace ombrix {
namespace {

using Id = VisualThemeId;

// Noon is the default, so a row that gives no time sits well inside its day; rows that test a
// boundary pass 0:00 or 23:59.
DateTime day(int year, int month, int d, int hour = 12, int minute = 0) {
  return DateTime::local(year, month, d, hour, minute);
}

TEST(VisualThemeId, StoredNamesAreExactAndDefaultToOrigin) {
  EXPECT_EQ(visualThemeIdFromStorage("newYear"), Id::newYear);
  EXPECT_EQ(visualThemeIdFromStorage("spring"), Id::spring);
  EXPECT_EQ(visualThemeIdFromStorage("newyear"), Id::origin);
  EXPECT_EQ(visualThemeIdFromStorage(""), Id::origin);
  EXPECT_EQ(visualThemeIdFromStorage(std::nullopt), Id::origin);
  EXPECT_EQ(visualThemeIdText(Id::graphite), "OmbrixVisualThemeId.graphite");
  EXPECT_FALSE(isSeasonal(Id::aurum));
  EXPECT_TRUE(isSeasonal(Id::halloween));
}

TEST(VisualThemeId, EasterFollowsTheGregorianComputus) {
  EXPECT_EQ(easterSunday(2025), DateTime::local(2025, 4, 20));
  EXPECT_EQ(easterSunday(2024), DateTime::local(2024, 3, 31));
  EXPECT_EQ(easterSunday(2008), DateTime::local(2008, 3, 23));
  // The second argument shifts the result by days: 5 April less 14 days is 22 March.
  EXPECT_EQ(easterSunday(2026, -14), DateTime::local(2026, 3, 22));  // Easter 5 April
}

struct SeasonCase {
  Id stored;
  DateTime date;
  Id expected;
};

// The Easter rows pin both ends of its span. Easter 2025 is 20 April, so 6 April (14 days before)
// at 0:00 and 21 April (the day after) at 23:59 give easter, while 5 and 22 April give spring.
TEST(VisualThemeId, SeasonalThemesResolveToTheOneInSeason) {
  const SeasonCase cases[] = {
      {Id::christmas, day(2025, 12, 31), Id::newYear},
      {Id::christmas, day(2026, 1, 3), Id::newYear},
      {Id::christmas, day(2026, 1, 7), Id::newYear},
      {Id::christmas, day(2026, 1, 8), Id::winter},
      {Id::newYear, day(2025, 12, 25), Id::christmas},
      {Id::halloween, day(2025, 10, 14), Id::autumn},
      {Id::autumn, day(2025, 10, 15), Id::halloween},
      {Id::halloween, day(2025, 11, 1), Id::autumn},
      {Id::halloween, day(2025, 12, 1), Id::christmas},
      {Id::winter, day(2026, 2, 20), Id::winter},
      {Id::summer, day(2026, 2, 14, 23, 59), Id::valentine},
      {Id::valentine, day(2026, 2, 15, 0, 0), Id::valentine},  // nothing in season: kept
      {Id::spring, day(2025, 4, 6, 0, 0), Id::easter},
      {Id::spring, day(2025, 4, 21, 23, 59), Id::easter},
      {Id::spring, day(2025, 4, 22), Id::spring},
      {Id::spring, day(2025, 4, 5), Id::spring},
      {Id::summer, day(2024, 3, 17), Id::easter},
      {Id::summer, day(2024, 4, 1), Id::easter},
      {Id::summer, day(2024, 4, 2), Id::spring},
      {Id::winter, day(2008, 3, 9), Id::easter},
      {Id::winter, day(2008, 3, 8), Id::spring},
      {Id::easter, day(2025, 6, 10), Id::pride},
      {Id::easter, day(2025, 8, 31), Id::summer},
      {Id::graphite, day(2025, 12, 31), Id::graphite},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolveSeasonalTheme(c.stored, c.date), c.expected)
        << visualThemeIdName(c.stored) << " on " << c.date.toIso8601String();
  }
  EXPECT_FALSE(isInSeason(Id::valentine, day(2026, 2, 15, 0, 0)));
  EXPECT_TRUE(isInSeason(Id::lin, day(2026, 2, 20)));
}

}  // namespace
}  // namespace ombrix
