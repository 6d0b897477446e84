/*
 * Keeps the seasonal theme notification provider listened to while the player is not in front, and
 * gives the notification listener a check to run through the kids profile guard. followPlayback()
 * opens or closes the subscription as the app state changes, and authorize() answers the listener
 * asynchronously.
 */
#include "app/seasonal_theme_notification_host.h"

#include "app/app_state.h"
#include "app/kit/kids_profile_exit_guard.h"
#include "providers/profile_cells.h"
#include "providers/seasonal_theme_notification_cells.h"

namespace ombrix {

namespace {

// Empty while the profile is loading, has failed or has no value.
std::optional<std::string> seasonalProfileIdNow(state::ProviderContainer& container) {
  const auto& profile = container.read(currentProfileProvider);
  if (const auto& value = profile.valueOrNull()) return value->id;
  return std::nullopt;
}

}  // namespace

SeasonalThemeNotificationHost::SeasonalThemeNotificationHost(state::ProviderContainer& container,
                                                             Router& router, AppState& appState,
                                                             QObject* parent)
    : QObject(parent), container_(container), appState_(appState) {
  // The callback captures the container and a weak flag instead of this, so a check still waiting
  // does not reach into a destroyed host.
  listener_ = std::make_unique<SeasonalThemeNotificationListener>(
      container, router, [container = &container, alive = std::weak_ptr<bool>(alive_)] {
        return authorize(container, alive);
      });
  connect(&appState_, &AppState::offlineBannerChanged, this,
          &SeasonalThemeNotificationHost::followPlayback);
  // The signal reports later changes only, so the current state is applied once here.
  followPlayback();
}

SeasonalThemeNotificationHost::~SeasonalThemeNotificationHost() {
  *alive_ = false;
  listener_.reset();
  watching_.close();
}

void SeasonalThemeNotificationHost::followPlayback() {
  const bool watch = !appState_.playerInFront();
  // The signal may come without a change of player state; a subscription already in the wanted
  // state is left alone.
  if (watch == watching_.isActive()) return;
  if (watch)
    watching_ = container_.listen(seasonalThemeNotificationProvider, [](const auto&) {});
  else
    watching_.close();
}

void SeasonalThemeNotificationHost::invalidateOnResume() {
  container_.invalidate(seasonalThemeNotificationProvider);
}

QCoro::Task<bool> SeasonalThemeNotificationHost::authorize(state::ProviderContainer* container,
                                                           std::weak_ptr<bool> alive) {
  const std::optional<std::string> before = seasonalProfileIdNow(*container);
  auto guarding = guardKidsProfileExit(*container);
  const bool allowed = co_await guarding;
  // The flag is tested before the container is used again after the wait.
  if (alive.expired() || !allowed) co_return false;
  // Permission holds only for the profile that asked: if "a" became "b" during the guard, the
  // answer is false.
  co_return seasonalProfileIdNow(*container) == before;
}

}  // namespace ombrix
