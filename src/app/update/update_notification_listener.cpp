/*
 * Takes a tap on the update notification to the about page once the application can navigate
 * there. A tap only sets pending_; schedule() then queues one check() for the end of the frame,
 * and check() hands over to the coroutine open(). A check that finds navigation not ready, no
 * router or a path outside the signed-in area leaves pending_ set, and a later router, lifecycle
 * or readiness event schedules the next one. Callbacks that can come late hold a weak pointer to
 * alive_ and do nothing once it has expired.
 */
#include "app/update/update_notification_listener.h"

#include <array>
#include <string_view>

#include <QDebug>
#include <QTimer>

#include "app/kit/app_context.h"
#include "app/kit/kids_profile_exit_guard.h"
#include "app/routes/app_router.h"
#include "base/async/async.h"
#include "base/logging/log_categories.h"
#include "core/notifications/series_episode_notification_service.h"
#include "providers/seasonal_theme_notification_cells.h"
#include "runtime/platform/app_lifecycle_tracker.h"
#include "runtime/router/router.h"

namespace ombrix {

// Only the first path segment counts, and it must match an entry exactly: "/detail/series/1396"
// gives "detail" and is inside, while "/" gives an empty segment and is outside. A new signed-in
// route needs its first segment in this list, or taps will wait while it is open.
bool isInsideSignedInApp(const std::string& path) {
  static constexpr std::array<std::string_view, 18> kInside = {
      "home",      "settings",        "channel",         "detail",         "actor",
      "player",    "category",        "stremio-catalog", "recently-added", "favorites",
      "search",    "series-calendar", "stremio-detail",  "stats",          "debug",
      "downloads", "lists",           "subscriptions"};
  std::string_view rest(path);
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  // Without a further slash find() returns npos, and substr() then takes the whole rest.
  const std::string_view first = rest.substr(0, rest.find('/'));
  for (std::string_view segment : kInside)
    if (segment == first) return true;
  return false;
}

UpdateNotificationListener::UpdateNotificationListener(QObject* parent) : ContentModel(parent) {}

UpdateNotificationListener::UpdateNotificationListener(UpdateNotificationServices services,
                                                       QObject* parent)
    : ContentModel(parent), services_(std::move(services)) {
  start();
}

UpdateNotificationListener::~UpdateNotificationListener() {
  *alive_ = false;
  stop();
}

void UpdateNotificationListener::componentComplete() {
  // A listener built with its own services has already started, so they are not replaced here.
  if (!content() || started_) return;
  services_.router = &content()->appRouter().router();
  services_.lifecycle = &AppLifecycleTracker::instance();
  SeriesEpisodeNotificationService& service = SeriesEpisodeNotificationService::instance();
  services_.subscribeTaps = [&service](std::function<void()> onTap) {
    // The returned function shares ownership of the subscription and so keeps it alive for as long
    // as endTaps_ holds that function.
    auto subscription = std::make_shared<state::StreamSubscription>(service.updateTaps().listen(
        {[onTap = std::move(onTap)](const AppUpdateTap&) { onTap(); }, {}, {}}));
    return std::function<void()>([subscription] { subscription->cancel(); });
  };
  services_.takePendingTap = [&service] { return service.takePendingUpdateTap(); };
  // The same readiness and leave check as the seasonal theme notification.
  state::ProviderContainer* container = &content()->container();
  services_.navigationReady = [container] {
    return container->read(seasonalThemeNotificationNavigationReadyProvider);
  };
  services_.subscribeReadiness = [container](std::function<void(bool)> onChange) {
    auto subscription = std::make_shared<state::ProviderSubscription>(
        container->listen(seasonalThemeNotificationNavigationReadyProvider,
                          [onChange = std::move(onChange)](bool ready) { onChange(ready); }));
    return std::function<void()>([subscription] { subscription->close(); });
  };
  services_.leaveGuard = [container] { return guardKidsProfileExit(*container); };
  start();
}

void UpdateNotificationListener::start() {
  // Set first, because schedule() ignores calls before the start.
  started_ = true;
  if (!services_.endOfFrame) {
    services_.endOfFrame = [this](std::function<void()> check) {
      // With this object as its context, the timer does not fire after the listener is destroyed.
      QTimer::singleShot(0, this, std::move(check));
    };
  }
  const std::weak_ptr<bool> alive = alive_;
  if (services_.subscribeTaps) {
    endTaps_ = services_.subscribeTaps([this, alive] {
      if (alive.expired()) return;
      pending_ = true;
      schedule();
    });
  }
  listenToRouter();
  if (services_.lifecycle) {
    lifecycleConnection_ = connect(services_.lifecycle, &AppLifecycleTracker::lifecycleChanged,
                                   this, [this](AppLifecycleState state) {
                                     if (state == AppLifecycleState::resumed) schedule();
                                   });
  }
  lastReady_ = services_.navigationReady && services_.navigationReady();
  if (services_.subscribeReadiness) {
    endReadiness_ = services_.subscribeReadiness([this, alive](bool ready) {
      if (alive.expired()) return;
      // Losing readiness makes a running open() stale, even if readiness returns before its leave
      // check has answered.
      if (!ready) ++generation_;
      lastReady_ = ready;
      schedule();
    });
  }
  // After the first frame: the tap that launched the application.
  services_.endOfFrame([this, alive] {
    if (alive.expired()) return;
    if (services_.takePendingTap && services_.takePendingTap()) pending_ = true;
    schedule();
  });
}

void UpdateNotificationListener::stop() {
  // The functions are emptied after their call, so a second stop() does nothing.
  if (endTaps_) endTaps_();
  if (endReadiness_) endReadiness_();
  endTaps_ = {};
  endReadiness_ = {};
  QObject::disconnect(lifecycleConnection_);
  if (listenedRouter_ && routerListener_ >= 0) listenedRouter_->removeListener(routerListener_);
  listenedRouter_ = nullptr;
  routerListener_ = -1;
}

void UpdateNotificationListener::listenToRouter() {
  // The listener id belongs to the router it was added to. setRouter() has already replaced
  // services_.router by now, so the old one is reached through listenedRouter_, and it must still
  // exist.
  if (listenedRouter_ && routerListener_ >= 0) listenedRouter_->removeListener(routerListener_);
  listenedRouter_ = services_.router;
  routerListener_ = -1;
  if (listenedRouter_)
    routerListener_ = listenedRouter_->addListener([this](StackChangeKind) { schedule(); });
}

void UpdateNotificationListener::setRouter(Router* router) {
  if (services_.router == router) return;
  services_.router = router;
  if (started_) {
    listenToRouter();
    schedule();
  }
}

void UpdateNotificationListener::schedule() {
  // Many events may arrive within one frame; scheduled_ lets only the first queue a check, and
  // without a pending tap none is queued.
  if (!started_ || scheduled_ || !pending_) return;
  scheduled_ = true;
  const std::weak_ptr<bool> alive = alive_;
  services_.endOfFrame([this, alive] {
    if (!alive.expired()) check();
  });
}

void UpdateNotificationListener::check() {
  // Cleared before the early returns below, or no later event could queue another check.
  scheduled_ = false;
  // A tap that arrives while open() runs stays pending; the schedule() at the end of open() takes
  // it up.
  if (opening_) return;
  const bool ready = !services_.navigationReady || services_.navigationReady();
  if (!ready || !services_.router) return;
  const std::string path = services_.router->state().path;
  if (!pending_) return;
  // Outside the signed-in application the tap waits.
  if (!isInsideSignedInApp(path)) return;
  // The tap is used up before the leave check, so a refusal does not ask again at the next event.
  // On the about page itself it is used up without navigating.
  pending_ = false;
  if (path == kAboutLocation) return;
  detach(open(), "update-notification");
}

QCoro::Task<void> UpdateNotificationListener::open() {
  Router* router = services_.router;
  if (!router) co_return;  // nowhere to navigate: the tap is dropped
  const std::weak_ptr<bool> alive = alive_;
  // The state before the wait is kept for comparison, since the leave check may suspend while the
  // user moves on.
  const uint64_t generation = generation_;
  const std::string path = router->state().path;
  opening_ = true;
  try {
    bool allowed = true;
    if (services_.leaveGuard) {
      auto asking = services_.leaveGuard();
      allowed = co_await asking;
    }
    if (alive.expired()) co_return;
    const bool ready = !services_.navigationReady || services_.navigationReady();
    // Navigates only if nothing changed during the wait. If the path went from "/home" to
    // "/search" meanwhile, the tap is dropped and the user stays there.
    if (allowed && generation == generation_ && services_.router == router &&
        router->state().path == path && ready) {
      router->go(kAboutLocation);
    }
  } catch (const std::exception& e) {
    qCWarning(lcUpdate).noquote()
        << QString("[update-notification] navigation skipped: %1").arg(e.what());
  }
  // A failure in the leave check can also arrive after destruction, so this test comes before
  // members are touched again.
  if (alive.expired()) co_return;
  opening_ = false;
  schedule();
}

}  // namespace ombrix
