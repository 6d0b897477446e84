#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/notifications/seasonal_theme_notification_delivery.h"
#include "core/notifications/seasonal_theme_notification_dispatcher.h"
#include "core/notifications/series_episode_notification_service.h"
#include "runtime/state/state.h"

namespace ombrix {

// Whether this platform shows seasonal theme notifications: never on the
// Linux desktop (tests override it).
extern const state::Provider<bool> seasonalThemeNotificationsMobileProvider;

// The delivery of seasonal notifications: the process-wide notification
// service (not owned).
extern const state::Provider<std::shared_ptr<SeasonalThemeNotificationDelivery>>
    seasonalThemeNotificationDeliveryProvider;

// True when a user is signed in and the current profile is loaded: the
// moment a seasonal notification may be shown or a tap followed.
extern const state::Provider<bool> seasonalThemeNotificationNavigationReadyProvider;

// One dispatcher per container, over the receipts in the preference store.
extern const state::Provider<std::shared_ptr<SeasonalThemeNotificationDispatcher>>
    seasonalThemeNotificationDispatcherProvider;

// The seasonal dispatch: where the platform offers these notifications and a
// user is signed in with a loaded profile, tells that user about each
// seasonal theme in season on the session's start-up date, once per season.
// Failures end in one console line; the cell itself always completes (true
// when a dispatch ran, false when a condition was not met).
extern const state::FutureProvider<bool> seasonalThemeNotificationProvider;

// The signed-in user's id, or none.
std::optional<std::string> seasonalNotificationUserId(state::Ref& ref, bool watch);

}  // namespace ombrix
