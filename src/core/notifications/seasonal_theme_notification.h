#pragma once

#include <string>
#include <vector>

#include "base/time/date_time.h"
#include "runtime/theme/visual_theme.h"

namespace ombrix {

// One seasonal theme in one season: what the seasonal notification tells
// and what its receipt remembers.
struct SeasonalThemeNotification {
  VisualThemeId theme = VisualThemeId::halloween;
  int seasonYear = 0;

  // "<theme name>:<season year>", e.g. "newYear:2025".
  std::string receiptKey() const;

  // The seasonal themes in season on `date`, in enumeration order. The
  // season year is the date's year, except that christmas and newYear keep
  // the previous year in January (their season began in December).
  static std::vector<SeasonalThemeNotification> availableOn(const DateTime& date);

  bool operator==(const SeasonalThemeNotification&) const = default;
};

}  // namespace ombrix
