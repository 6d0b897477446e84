#pragma once

#include <optional>

#include "core/notifications/seasonal_theme_notification_delivery.h"
#include "core/state/value_stream.h"

namespace ombrix {

// The process-wide local-notification service. The Linux desktop shows no
// seasonal notification, so its seasonal answers are fixed: it may not
// notify, shows nothing, its tap stream never emits and no tap is pending.
//
// Thread affinity: the UI thread. `instance()` lives until the process ends.
class SeriesEpisodeNotificationService : public SeasonalThemeNotificationDelivery {
 public:
  static SeriesEpisodeNotificationService& instance();

  SeriesEpisodeNotificationService() = default;
  SeriesEpisodeNotificationService(const SeriesEpisodeNotificationService&) = delete;
  SeriesEpisodeNotificationService& operator=(const SeriesEpisodeNotificationService&) = delete;

  // Nothing to set up on the desktop.
  void initialize() {}

  // Always false on the desktop.
  QCoro::Task<bool> canNotify() override;
  // Shows nothing and yields false on the desktop.
  QCoro::Task<bool> notifySeasonalTheme(SeasonalThemeNotification notification) override;
  // Never emits on the desktop.
  state::ValueStream<SeasonalThemeNotification> seasonalThemeTaps() const override;
  // Always none on the desktop.
  std::optional<SeasonalThemeNotification> takePendingSeasonalThemeTap() override;

 private:
  state::StreamController<SeasonalThemeNotification> seasonalTaps_;
};

}  // namespace ombrix
