#pragma once

#include <memory>

#include "core/notifications/seasonal_theme_notification_delivery.h"
#include "core/notifications/series_episode_notification_service.h"
#include "core/state/state.h"

namespace ombrix {

// Whether this platform shows seasonal theme notifications: never on the
// Linux desktop (tests override it).
inline const auto seasonalThemeNotificationsMobileProvider =
    state::Provider<bool>([](state::Ref &) { return false; },
                          state::ProviderOptions{}.named(
                              "seasonalThemeNotificationsMobileProvider"));

// The delivery of seasonal notifications: the process-wide notification
// service (not owned).
inline const auto seasonalThemeNotificationDeliveryProvider =
    state::Provider<std::shared_ptr<SeasonalThemeNotificationDelivery>>(
        [](state::Ref &) {
          return std::shared_ptr<SeasonalThemeNotificationDelivery>(
              std::shared_ptr<void>(),
              &SeriesEpisodeNotificationService::instance());
        },
        state::ProviderOptions{}.named(
            "seasonalThemeNotificationDeliveryProvider"));

} // namespace ombrix
