#include "core/notifications/seasonal_theme_notification.h"

namespace ombrix {

std::string SeasonalThemeNotification::receiptKey() const {
  return std::string(visualThemeIdName(theme)) + ":" + std::to_string(seasonYear);
}

std::vector<SeasonalThemeNotification> SeasonalThemeNotification::availableOn(
    const DateTime& date) {
  std::vector<SeasonalThemeNotification> due;
  for (int i = 0; i < kOmbrixVisualThemeCount; ++i) {
    const auto id = static_cast<VisualThemeId>(i);
    if (!isSeasonal(id) || !isInSeason(id, date)) continue;
    const bool decemberSeason = id == VisualThemeId::christmas || id == VisualThemeId::newYear;
    const int year = decemberSeason && date.month() == 1 ? date.year() - 1 : date.year();
    due.push_back({id, year});
  }
  return due;
}

}  // namespace ombrix
