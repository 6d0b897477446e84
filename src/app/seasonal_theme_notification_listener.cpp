/*
 * A tap, whether live from the delivery stream or kept from earlier, only marks navigation as
 * pending; scheduleNavigation() then books one check for after the next frame. checkAfterFrame()
 * leaves the tap pending while the screen or readiness does not fit, and a router or readiness
 * change books the next check. Once both fit, openSelector() awaits the authorisation and tests
 * the conditions again before it navigates.
 */
#include "app/seasonal_theme_notification_listener.h"

#include <array>

#include <QMetaObject>

#include "base/async/async.h"
#include "providers/seasonal_theme_notification_cells.h"
#include "runtime/logging/app_logger.h"
#include "runtime/router/router.h"

namespace ombrix {

SeasonalThemeNotificationListener::SeasonalThemeNotificationListener(
    state::ProviderContainer& container, Router& router, Authorize authorize,
    FrameScheduler scheduler, QObject* parent)
    : QObject(parent),
      container_(container),
      authorize_(std::move(authorize)),
      scheduler_(std::move(scheduler)) {
  if (!scheduler_) {
    scheduler_ = [](QObject* context, std::function<void()> callback) {
      QMetaObject::invokeMethod(context, std::move(callback), Qt::QueuedConnection);
    };
  }
  bindRouter(router);
  // Losing readiness (sign-out, another profile) voids an authorisation in
  // flight; every change may make a pending tap due.
  readiness_ =
      container_.listen(seasonalThemeNotificationNavigationReadyProvider, [this](bool readyNow) {
        // The counter lets openSelector() notice that readiness was lost and regained during its
        // wait, which ready() alone would miss afterwards.
        if (!readyNow) ++generation_;
        scheduleNavigation();
      });
  if (!container_.read(seasonalThemeNotificationsMobileProvider)) return;

  auto delivery = container_.read(seasonalThemeNotificationDeliveryProvider);
  subscribed_ = true;
  taps_ = delivery->seasonalThemeTaps().listen({[this](const SeasonalThemeNotification&) {
                                                  // A tap during a running authorisation is dropped,
                                                  // since that run already aims at the same setting.
                                                  if (opening_) return;
                                                  pending_ = true;
                                                  scheduleNavigation();
                                                },
                                                {},
                                                {}});
  // A tap kept before anybody listened counts once the first frame is shown.
  scheduler_(this, [this, delivery, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.expired()) return;
    if (delivery->takePendingSeasonalThemeTap()) pending_ = true;
    scheduleNavigation();
  });
}

SeasonalThemeNotificationListener::~SeasonalThemeNotificationListener() {
  *alive_ = false;
  taps_.cancel();
  readiness_.close();
  unbindRouter();
}

void SeasonalThemeNotificationListener::setRouter(Router& router) {
  if (&router == router_) return;
  // Unbinding comes first because bindRouter() overwrites the pointer and the listener id needed
  // to remove the old listener.
  unbindRouter();
  bindRouter(router);
  scheduleNavigation();
}

void SeasonalThemeNotificationListener::bindRouter(Router& router) {
  router_ = &router;
  routerListener_ = router.addListener([this](StackChangeKind) { scheduleNavigation(); });
}

void SeasonalThemeNotificationListener::unbindRouter() {
  if (router_) router_->removeListener(routerListener_);
  router_ = nullptr;
}

bool SeasonalThemeNotificationListener::isBrowsingRoute(std::string_view path) {
  static constexpr std::array<std::string_view, 18> kBrowsing = {
      "home",      "settings",        "channel",         "detail",         "actor",
      "player",    "category",        "stremio-catalog", "recently-added", "favorites",
      "search",    "series-calendar", "stremio-detail",  "stats",          "debug",
      "downloads", "lists",           "subscriptions"};
  // For "/settings/appearance?setting=visual-theme" the cut leaves "/settings/appearance", whose
  // first segment "settings" is listed. Without "?" or "#" the position is npos and substr keeps
  // the whole path.
  const auto query = path.find_first_of("?#");
  const std::vector<std::string> segments = splitPathSegments(path.substr(0, query));
  if (segments.empty()) return false;
  for (std::string_view name : kBrowsing)
    if (segments.front() == name) return true;
  return false;
}

bool SeasonalThemeNotificationListener::ready() {
  return container_.read(seasonalThemeNotificationsMobileProvider) &&
         container_.read(seasonalThemeNotificationNavigationReadyProvider);
}

void SeasonalThemeNotificationListener::scheduleNavigation() {
  // With scheduled_ set, a burst of route and readiness changes ends in a single check.
  if (!pending_ || scheduled_ || opening_) return;
  scheduled_ = true;
  scheduler_(this, [this, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.expired()) checkAfterFrame();
  });
}

void SeasonalThemeNotificationListener::checkAfterFrame() {
  // Cleared before the early returns; otherwise a check that finds the wrong screen would block
  // every later one.
  scheduled_ = false;
  if (!pending_ || !router_ || !ready()) return;
  const RouterState& current = router_->state();
  if (!isBrowsingRoute(current.path)) return;
  pending_ = false;
  // The setting is already in front, so the tap is used up without asking for authorisation.
  if (current.location == kSelectorLocation) return;
  detach(openSelector(), "seasonal-theme-notification");
}

QCoro::Task<void> SeasonalThemeNotificationListener::openSelector() {
  // These locals live in the coroutine frame, so the alive test works even after the listener is
  // destroyed. Router and generation record the state in which the authorisation was asked for; a
  // difference afterwards cancels the navigation.
  std::weak_ptr<bool> alive = alive_;
  Router* router = router_;
  const uint64_t generation = generation_;
  opening_ = true;
  try {
    auto asking = authorize_();
    const bool allowed = co_await asking;
    if (alive.expired()) co_return;
    if (allowed && generation == generation_ && router == router_ && ready() &&
        isBrowsingRoute(router_->state().path)) {
      router_->go(kSelectorLocation);
    }
  } catch (...) {
    if (alive.expired()) co_return;
    AppLogger::instance().warning("notifications", "Could not authorize seasonal theme navigation");
  }
  // Reached after a refusal or an exception as well, so later taps are accepted again. The tap
  // itself is not retried.
  opening_ = false;
}

}  // namespace ombrix
