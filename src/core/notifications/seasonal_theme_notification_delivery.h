#pragma once

#include <optional>

#include <QCoro/QCoroTask>

#include "core/notifications/seasonal_theme_notification.h"
#include "runtime/state/value_stream.h"

namespace ombrix {

// Shows seasonal theme notifications and reports taps on them.
// Thread affinity: the UI thread.
class SeasonalThemeNotificationDelivery {
 public:
  virtual ~SeasonalThemeNotificationDelivery() = default;

  // Whether a seasonal notification may be shown now.
  virtual QCoro::Task<bool> canNotify() = 0;
  // Shows the notification; yields whether it was shown.
  virtual QCoro::Task<bool> notifySeasonalTheme(SeasonalThemeNotification notification) = 0;
  // One event per tap on a seasonal notification while the application runs
  // (a broadcast: every listener receives every tap).
  virtual state::ValueStream<SeasonalThemeNotification> seasonalThemeTaps() const = 0;
  // The tap that arrived while nobody listened, or none; clears it.
  virtual std::optional<SeasonalThemeNotification> takePendingSeasonalThemeTap() = 0;
};

}  // namespace ombrix
