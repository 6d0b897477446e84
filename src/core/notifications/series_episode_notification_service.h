#pragma once

#include <optional>
#include <string>

#include "core/notifications/seasonal_theme_notification_delivery.h"
#include "runtime/state/value_stream.h"

namespace ombrix {

// A tap on the app-update notification (it carries nothing).
struct AppUpdateTap {};

// The process-wide local-notification service. The Linux desktop shows no
// seasonal or app-update notification, so those answers are fixed: it may
// not notify, shows nothing, its tap streams never emit and no tap is
// pending.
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

  // Shows the notification of a new release `version` and yields whether it
  // did: nothing and false on the desktop.
  QCoro::Task<bool> notifyAppUpdate(std::string version);
  // Taps on the app-update notification; never emits on the desktop.
  state::ValueStream<AppUpdateTap> updateTaps() const;
  // Whether a tap on the app-update notification arrived before anyone
  // listened (the tap that launched the application), clearing that mark;
  // always false on the desktop.
  bool takePendingUpdateTap();

 private:
  state::StreamController<SeasonalThemeNotification> seasonalTaps_;
  state::StreamController<AppUpdateTap> updateTaps_;
};

}  // namespace ombrix
