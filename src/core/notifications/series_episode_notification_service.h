#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/notifications/seasonal_theme_notification_delivery.h"
#include "core/series_freshness/series_freshness_records.h"
#include "runtime/state/value_stream.h"

namespace ombrix {

// A tap on the app-update notification (it carries nothing).
struct AppUpdateTap {};

// What a tap on a new-episode notification carries.
struct SeriesEpisodeNotificationPayload {
  std::string profileId;
  int64_t tmdbId = 0;
  friend bool operator==(const SeriesEpisodeNotificationPayload&,
                         const SeriesEpisodeNotificationPayload&) = default;
};

// The title a new-episode notification names for a TMDB id; none: unknown.
using SeriesTitleResolver = std::function<QCoro::Task<std::optional<std::string>>(int64_t tmdbId)>;

// The process-wide local-notification service. The Linux desktop shows no
// new-episode, seasonal or app-update notification, so those answers are
// fixed: it shows nothing, its tap streams never emit and no tap is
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

  // Tells the profile about the new episodes of `candidates`; whether that
  // was delivered. Shows nothing and yields true on the desktop (nothing
  // to retry sooner).
  QCoro::Task<bool> notifyNewEpisodes(std::string profileId, SeriesTitleResolver titleResolver,
                                      std::vector<SeriesFreshness> candidates);
  // Taps on new-episode notifications; never emits on the desktop.
  state::ValueStream<SeriesEpisodeNotificationPayload> taps() const;
  // The tap that launched the application, taken once; always none on the
  // desktop.
  std::optional<SeriesEpisodeNotificationPayload> takePendingSeriesTap();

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
  state::StreamController<SeriesEpisodeNotificationPayload> seriesTaps_;
};

}  // namespace ombrix
