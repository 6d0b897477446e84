#include "core/notifications/series_episode_notification_service.h"

namespace ombrix {

SeriesEpisodeNotificationService& SeriesEpisodeNotificationService::instance() {
  static auto* service = new SeriesEpisodeNotificationService();
  return *service;
}

QCoro::Task<bool> SeriesEpisodeNotificationService::canNotify() { co_return false; }

QCoro::Task<bool> SeriesEpisodeNotificationService::notifySeasonalTheme(SeasonalThemeNotification) {
  co_return false;
}

state::ValueStream<SeasonalThemeNotification> SeriesEpisodeNotificationService::seasonalThemeTaps()
    const {
  return seasonalTaps_.stream();
}

std::optional<SeasonalThemeNotification>
SeriesEpisodeNotificationService::takePendingSeasonalThemeTap() {
  return std::nullopt;
}

QCoro::Task<bool> SeriesEpisodeNotificationService::notifyNewEpisodes(
    std::string, SeriesTitleResolver, std::vector<SeriesFreshness>) {
  co_return true;
}

state::ValueStream<SeriesEpisodeNotificationPayload> SeriesEpisodeNotificationService::taps()
    const {
  return seriesTaps_.stream();
}

std::optional<SeriesEpisodeNotificationPayload>
SeriesEpisodeNotificationService::takePendingSeriesTap() {
  return std::nullopt;
}

QCoro::Task<bool> SeriesEpisodeNotificationService::notifyAppUpdate(std::string) {
  co_return false;
}

state::ValueStream<AppUpdateTap> SeriesEpisodeNotificationService::updateTaps() const {
  return updateTaps_.stream();
}

bool SeriesEpisodeNotificationService::takePendingUpdateTap() { return false; }

}  // namespace ombrix
