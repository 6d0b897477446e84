/*
 * Tells the signed-in user about seasonal themes once the platform, the sign-in and the profile
 * allow it. The last cell checks those conditions, then hands the dispatcher a callback that shows
 * one notification. Because the dispatch waits in between, the callback carries a DeliveryCheck
 * and tests the conditions again just before showing anything. Disposal of the computation clears
 * a shared flag, which stops deliveries still under way.
 */
#include "providers/seasonal_theme_notification_cells.h"

#include <QDebug>

#include "base/errors/describe_exception.h"
#include "base/logging/log_categories.h"
#include "providers/app_locale_cells.h"
#include "providers/auth_cells.h"
#include "providers/profile_cells.h"
#include "runtime/platform/app_lifecycle_tracker.h"
#include "runtime/state/container_handle.h"

namespace ombrix {

const state::Provider<bool> seasonalThemeNotificationsMobileProvider(
    [](state::Ref&) { return false; },
    state::ProviderOptions{}.named("seasonalThemeNotificationsMobileProvider"));

const state::Provider<std::shared_ptr<SeasonalThemeNotificationDelivery>>
    seasonalThemeNotificationDeliveryProvider(
        [](state::Ref&) {
          // Aliases an empty owner, so the pointer has no reference count and releasing it does
          // not delete the service instance. A weak_ptr made from it would count as expired at
          // once.
          return std::shared_ptr<SeasonalThemeNotificationDelivery>(
              std::shared_ptr<void>(), &SeriesEpisodeNotificationService::instance());
        },
        state::ProviderOptions{}.named("seasonalThemeNotificationDeliveryProvider"));

namespace {

std::optional<std::string> signedInUserIdOf(const AuthState& auth) {
  if (auth.user) return auth.user->id;
  return std::nullopt;
}

// Whether a delivery started by one dispatch may still show its notification.
struct DeliveryCheck {
  // Shared with the dispose callback of the computation that started the dispatch, so all copies
  // of this check see the change.
  std::shared_ptr<bool> active;
  std::weak_ptr<state::Ref> computation;
  state::ContainerHandle container;
  std::string userId;

  bool eligible() const {
    if (!*active) return false;
    // The lock keeps the Ref alive while it is examined, and the container is fetched only after
    // isAlive has confirmed it.
    const auto ref = computation.lock();
    if (!ref || !ref->mounted() || !container.isAlive()) return false;
    if (AppLifecycleTracker::instance().state() != AppLifecycleState::resumed) return false;
    auto& c = container.get();
    // Reads without subscribing, as this runs outside any build. If user A signs out and B signs
    // in during a wait, the ids differ and A's notification is dropped.
    return c.read(seasonalThemeNotificationsMobileProvider) &&
           c.read(seasonalThemeNotificationNavigationReadyProvider) &&
           signedInUserIdOf(c.read(authProvider)) == userId;
  }
};

QCoro::Task<bool> deliverOne(DeliveryCheck check,
                             std::shared_ptr<SeasonalThemeNotificationDelivery> delivery,
                             SeasonalThemeNotification notification) {
  if (!check.eligible()) co_return false;
  auto asking = delivery->canNotify();
  const bool allowed = co_await asking;
  // The answer may take a while, in which the application can leave the foreground or the user
  // sign out, so the first check no longer counts.
  if (!allowed || !check.eligible()) co_return false;
  auto showing = delivery->notifySeasonalTheme(notification);
  co_return co_await showing;
}

QCoro::Task<void> dispatchReporting(std::shared_ptr<SeasonalThemeNotificationDispatcher> dispatcher,
                                    std::string userId, DateTime date,
                                    SeasonalThemeDeliver deliver) {
  // Covers both the call and the wait. Nothing is rethrown, so the cell that awaits this still
  // completes with true after a failed dispatch.
  try {
    auto dispatching = dispatcher->dispatch(std::move(userId), date, std::move(deliver));
    co_await dispatching;
  } catch (...) {
    qCDebug(lcTheme).noquote() << QString::fromStdString(
        "[seasonal-theme-notification] skipped: " + describeException(std::current_exception()));
  }
}

}  // namespace

std::optional<std::string> seasonalNotificationUserId(state::Ref& ref, bool watch) {
  if (watch) return ref.watch(authProvider.select(&signedInUserIdOf));
  return signedInUserIdOf(ref.read(authProvider));
}

const state::Provider<bool> seasonalThemeNotificationNavigationReadyProvider(
    [](state::Ref& ref) {
      const AuthState& auth = ref.watch(authProvider);
      if (auth.status != AuthStatus::authenticated || !auth.user) return false;
      // Watched only once a user is signed in; until then profile changes do not recompute this
      // cell.
      const auto& profile = ref.watch(currentProfileProvider);
      // A value held during a reload or next to an error does not count as loaded.
      return !profile.isLoading() && profile.hasValue() && !profile.hasError();
    },
    state::ProviderOptions{}.named("seasonalThemeNotificationNavigationReadyProvider"));

const state::Provider<std::shared_ptr<SeasonalThemeNotificationDispatcher>>
    seasonalThemeNotificationDispatcherProvider(
        [](state::Ref&) {
          return std::make_shared<SeasonalThemeNotificationDispatcher>(
              std::make_shared<SharedPreferencesSeasonalThemeNotificationReceiptStore>());
        },
        state::ProviderOptions{}.named("seasonalThemeNotificationDispatcherProvider"));

const state::FutureProvider<bool> seasonalThemeNotificationProvider(
    [](state::Ref& ref) -> QCoro::Task<bool> {
      if (!ref.watch(seasonalThemeNotificationsMobileProvider)) co_return false;
      if (!ref.watch(seasonalThemeNotificationNavigationReadyProvider)) co_return false;
      const std::optional<std::string> userId = seasonalNotificationUserId(ref, true);
      if (!userId) co_return false;
      const DateTime date = ref.watch(themeSessionDateProvider);

      auto active = std::make_shared<bool>(true);
      // Registered before the first wait, so a disposal during the dispatch is not missed.
      ref.onDispose([active] { *active = false; });
      DeliveryCheck check{active, ref.weak_from_this(), state::ContainerHandle::of(ref.container()),
                          *userId};
      // Read, not watched: replacing the delivery or the dispatcher does not start another
      // dispatch.
      auto delivery = ref.read(seasonalThemeNotificationDeliveryProvider);
      auto dispatcher = ref.read(seasonalThemeNotificationDispatcherProvider);
      SeasonalThemeDeliver deliver = [check, delivery](SeasonalThemeNotification notification) {
        // Passes copies that deliverOne takes by value, so a delivery that is waiting does not
        // depend on this lambda still existing.
        return deliverOne(check, delivery, notification);
      };
      auto dispatching = dispatchReporting(dispatcher, *userId, date, std::move(deliver));
      co_await dispatching;
      co_return true;
    },
    state::ProviderOptions{}.named("seasonalThemeNotificationProvider"));

}  // namespace ombrix
