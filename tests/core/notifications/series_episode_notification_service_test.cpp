/*
 * Checks which seasonal notifications a date yields and that the notification service shows
 * nothing on the desktop. Dates are turned into receipt keys, which join the theme with the year
 * of its season, so a table of plain strings covers both the choice and the year. The service is
 * one shared instance, and its calls must answer false and leave neither a tap event nor a pending
 * tap behind.
 */
#include "core/notifications/series_episode_notification_service.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <string>
#include <vector>

#include "core/notifications/seasonal_theme_notification.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;

// Keeps the order of the due list, so the table checks the order as well as the content. A date
// without a season gives an empty list.
std::vector<std::string> keysOn(const DateTime& date) {
  std::vector<std::string> keys;
  for (const auto& n : SeasonalThemeNotification::availableOn(date)) keys.push_back(n.receiptKey());
  return keys;
}

TEST(SeasonalThemeNotification, DueListAndSeasonYears) {
  struct Case {
    DateTime date;
    std::vector<std::string> keys;
  };
  // Neighbouring dates pin the edges: christmas is due on 3 January but no longer on the 7th, and
  // newYear on the 7th gives way on the 8th to winter, which already counts as 2026.
  const std::vector<Case> cases = {
      // A December season keeps December's year into January.
      {DateTime::local(2026, 1, 3), {"christmas:2025", "newYear:2025"}},
      {DateTime::local(2025, 12, 28), {"christmas:2025", "newYear:2025"}},
      {DateTime::local(2025, 12, 1), {"christmas:2025"}},
      {DateTime::local(2026, 1, 7), {"newYear:2025"}},
      {DateTime::local(2026, 1, 8), {"winter:2026"}},
      {DateTime::local(2026, 10, 14), {"autumn:2026"}},
      {DateTime::local(2026, 10, 31), {"halloween:2026"}},
      // Easter Sunday 2026 is 5 April: both easter and spring, enumeration order.
      {DateTime::local(2026, 4, 5), {"easter:2026", "spring:2026"}},
      {DateTime::local(2026, 6, 30), {"pride:2026"}},
      {DateTime::local(2026, 2, 14), {"valentine:2026"}},
      {DateTime::local(2026, 2, 20), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(keysOn(c.date), c.keys) << c.date.toIso8601String();
}

TEST(SeriesEpisodeNotificationService, DesktopShowsNothingAndNeverReportsATap) {
  auto& service = SeriesEpisodeNotificationService::instance();
  EXPECT_EQ(&service, &SeriesEpisodeNotificationService::instance());
  EXPECT_FALSE(await(service.canNotify()));
  EXPECT_FALSE(await(service.notifySeasonalTheme({VisualThemeId::christmas, 2025})));
  EXPECT_FALSE(service.takePendingSeasonalThemeTap().has_value());

  int taps = 0;
  auto subscription = service.seasonalThemeTaps().listen(
      {[&](const SeasonalThemeNotification&) { ++taps; }, {}, {}});
  EXPECT_FALSE(await(service.notifySeasonalTheme({VisualThemeId::newYear, 2025})));
  // A tap sent through the event loop would arrive here, so the count is checked after the events
  // have run.
  QCoreApplication::processEvents();
  EXPECT_EQ(taps, 0);

  // The app-update notification: nothing shown, no tap, none pending.
  auto updates = service.updateTaps().listen({[&](const AppUpdateTap&) { ++taps; }, {}, {}});
  EXPECT_FALSE(await(service.notifyAppUpdate("9.9.9")));
  EXPECT_FALSE(service.takePendingUpdateTap());
  QCoreApplication::processEvents();
  EXPECT_EQ(taps, 0);
}

}  // namespace
}  // namespace ombrix
