/*
 * Turns lifecycle, connectivity, player and service-health signals into hook calls and into the
 * two banners' visibility. The constructor connects the trackers, reports the initial player state
 * and starts the optional scheduler. On resume, onLifecycleChanged runs the refresh hooks in a
 * fixed order, with the work that needs a signed-in user split off into a detached coroutine.
 * Visibility is computed on demand from a few flags, so code that changes one of its inputs must
 * emit offlineBannerChanged. Callbacks that may arrive late hold a weak pointer to alive_.
 */
#include "app/app_state.h"

#include "base/async/async.h"
#include "base/text/uri_text.h"
#include "core/api/api_health.h"
#include "core/player/native_player_presentation.h"

namespace ombrix {

namespace {
// Calling an empty std::function throws std::bad_function_call, so the test is what makes a hook
// optional.
template <typename F, typename... A>
void run(const F& hook, A&&... args) {
  if (hook) hook(std::forward<A>(args)...);
}
}  // namespace

AppState::AppState(AppHooks hooks, AppLifecycleTracker& tracker,
                   NativePlayerPresentation& nativePlayer, Clock& clock, QObject* parent)
    : QObject(parent),
      hooks_(std::move(hooks)),
      tracker_(tracker),
      nativePlayer_(nativePlayer),
      clock_(clock) {
  connect(&tracker_, &AppLifecycleTracker::lifecycleChanged, this, &AppState::onLifecycleChanged);
  connect(&nativePlayer_, &NativePlayerPresentation::changed, this,
          &AppState::syncNativePlayerActivity);
  connect(&tracker_, &AppLifecycleTracker::playerActivityChanged, this,
          &AppState::offlineBannerChanged);
  connect(&tracker_, &AppLifecycleTracker::playerActivityChanged, this,
          &AppState::syncPlayerlessWatches);
  // The tracker's signal reports changes only, so the state at start has to be pushed once.
  syncPlayerlessWatches();
  if (hooks_.seriesFreshnessForegroundRefresh) {
    seriesFreshnessScheduler_ = std::make_unique<SeriesFreshnessForegroundScheduler>(
        hooks_.seriesFreshnessForegroundRefresh, clock_);
    seriesFreshnessScheduler_->start();
  }
  seriesTapSubscription_ = SeriesEpisodeNotificationService::instance().taps().listen(
      {[this, alive = std::weak_ptr(alive_)](const SeriesEpisodeNotificationPayload& payload) {
         if (!alive.expired()) onSeriesNotificationTap(payload);
       },
       {},
       {}});
}

void AppState::onSeriesNotificationTap(const SeriesEpisodeNotificationPayload& payload) {
  if (!hooks_.openLocation) return;
  const std::optional<std::string> selected =
      hooks_.selectedProfileId ? hooks_.selectedProfileId() : std::nullopt;
  const std::string tmdbId = std::to_string(payload.tmdbId);
  // An absent selection never equals the payload's id and leads to the picker. For series 1399 and
  // profile p2: with p2 selected the location is /detail/series/1399, otherwise
  // /profiles?manual=1&notificationProfileId=p2&notificationTmdbId=1399. The profile id is encoded
  // so that a character such as & cannot split the query.
  if (selected == payload.profileId) {
    hooks_.openLocation("/detail/series/" + tmdbId);
    return;
  }
  hooks_.openLocation("/profiles?manual=1&notificationProfileId=" +
                      encodeUriComponent(payload.profileId) + "&notificationTmdbId=" + tmdbId);
}

void AppState::syncPlayerlessWatches() {
  if (hooks_.watchWhileNoPlayer) hooks_.watchWhileNoPlayer(!tracker_.playerActive());
}

AppState::~AppState() {
  *alive_ = false;
  seriesTapSubscription_.cancel();
  if (seriesFreshnessScheduler_) seriesFreshnessScheduler_->stop();
  seriesFreshnessScheduler_.reset();
  if (healthListener_) ApiHealthTracker::instance().removeListener(*healthListener_);
  disconnect(&nativePlayer_, nullptr, this, nullptr);
  // The tracker lives on after this object, so an activity mark set here has to be withdrawn. The
  // tracker's signals are still connected at this point, so hooks may run once more and what they
  // capture must still exist.
  if (nativePlayerActive_) {
    nativePlayerActive_ = false;
    tracker_.setPlayerActive(false);
  }
  bannerTimer_.reset();
}

void AppState::syncNativePlayerActivity() {
  const bool active = nativePlayer_.sessionId().has_value() && !nativePlayer_.minimized();
  // The presentation also signals changes that leave this answer the same; only a real switch
  // reaches the tracker. The flag also tells the destructor whether a mark is outstanding.
  if (active == nativePlayerActive_) return;
  nativePlayerActive_ = active;
  tracker_.setPlayerActive(active);
}

bool AppState::playerInFront() const {
  // This is a prefix test, so a path such as /player/42 counts too.
  if (hooks_.currentPath && hooks_.currentPath().starts_with("/player")) return true;
  return tracker_.playerActive();
}

bool AppState::offlineBannerVisible() const {
  // Unknown connectivity counts as online, so no banner shows before the first report.
  const bool online = playerInFront() || !online_.has_value() || *online_;
  return !online && !playerInFront() && !bannerClosed_;
}

void AppState::closeOfflineBanner() {
  bannerTimer_.reset();
  if (bannerClosed_) return;
  bannerClosed_ = true;
  emit offlineBannerChanged();
}

void AppState::routeChanged() { emit offlineBannerChanged(); }

void AppState::followServiceHealth() {
  if (healthListener_) return;
  ApiHealthTracker& health = ApiHealthTracker::instance();
  healthListener_ = health.addListener([this, alive = std::weak_ptr(alive_)](bool degraded) {
    if (!alive.expired()) onServiceHealthChanged(degraded);
  });
  // Read once after subscribing, so that an outage already under way shows its banner without
  // waiting for the next change.
  onServiceHealthChanged(health.isDegraded());
}

void AppState::onServiceHealthChanged(bool degraded) {
  if (degraded == serviceDegraded_) return;
  serviceDegraded_ = degraded;
  if (!degraded) serviceBannerClosed_ = false;
  emit offlineBannerChanged();
}

bool AppState::serviceBannerVisible() const {
  // Offline, the device's own banner tells the cause.
  const bool online = !online_.has_value() || *online_;
  return serviceDegraded_ && online && !playerInFront() && !serviceBannerClosed_;
}

void AppState::closeServiceBanner() {
  if (serviceBannerClosed_) return;
  serviceBannerClosed_ = true;
  emit offlineBannerChanged();
}

void AppState::onConnectivityChanged(std::optional<bool> previous, bool online) {
  online_ = online;
  // An unknown previous state does not equal false, so only a known offline-to-online change
  // drains the queue and reopens the banner for the next loss.
  if (previous == false && online) {
    run(hooks_.requestMutationDrain);
    bannerTimer_.reset();
    bannerClosed_ = false;
  } else if (!online && !bannerClosed_) {
    // Each further offline report before the banner closes replaces the timer and restarts the
    // 6000 ms. Once closed, by timer or by button, the banner stays away until a reconnect clears
    // the flag.
    bannerTimer_ = clock_.schedule(kOfflineBannerLifetime, [this, alive = std::weak_ptr(alive_)] {
      if (alive.expired()) return;
      bannerClosed_ = true;
      emit offlineBannerChanged();
    });
  }
  emit offlineBannerChanged();
}

void AppState::onLifecycleChanged(AppLifecycleState state) {
  const bool resumed = state == AppLifecycleState::resumed;
  run(hooks_.simklSetForeground, resumed);
  run(hooks_.seenrSetForeground, resumed);
  if (!resumed) return;

  run(hooks_.invalidateSeasonalThemeNotification);
  const std::string path = hooks_.currentPath ? hooks_.currentPath() : std::string();
  if (!path.starts_with("/player")) {
    const bool playerOverlay = hooks_.persistentPlayerShownAndNotMinimized &&
                               hooks_.persistentPlayerShownAndNotMinimized();
    if (!playerOverlay) run(hooks_.enterEdgeToEdge);
  }
  // Detached, so the hooks below do not wait for the token check.
  if (hooks_.proactivelyRefreshIfNeeded) detach(refreshAfterTokenCheck(), "resume-refresh");
  run(hooks_.syncChannelUserState);
  run(hooks_.refreshLiveEpg);
  run(hooks_.invalidateLiveCatalogues);
  run(hooks_.invalidateThemes);
  run(hooks_.refreshAnnouncements);
  run(hooks_.requestMutationDrain);
}

QCoro::Task<void> AppState::refreshAfterTokenCheck() {
  // This object may be destroyed while the check is awaited. The local weak pointer lives in the
  // coroutine and can still be asked afterwards, before hooks_ is touched.
  const std::weak_ptr<bool> alive = alive_;
  bool signedIn = false;
  try {
    auto check = hooks_.proactivelyRefreshIfNeeded();
    signedIn = co_await check;
  } catch (const std::exception&) {
    signedIn = false;  // a failed refresh is "not signed in" for this resume
  }
  if (!signedIn || alive.expired()) co_return;
  run(hooks_.refreshAccountConfiguration);
  run(hooks_.invalidateWatchHistory);
  run(hooks_.refreshSeriesFreshness);
  if (hooks_.currentProfileId) {
    if (const auto profile = hooks_.currentProfileId()) {
      run(hooks_.simklSyncForeground, *profile);
      run(hooks_.seenrSyncForeground, *profile);
    }
  }
  run(hooks_.refreshCatalogueSetup);
  if (hooks_.syncProfilePreferences) {
    try {
      auto sync = hooks_.syncProfilePreferences();
      // No member is used after this second wait; code added behind it would have to test alive
      // again.
      co_await sync;
    } catch (const std::exception&) {
      // A failed preference sync counts as "nothing synced".
    }
  }
}

}  // namespace ombrix
