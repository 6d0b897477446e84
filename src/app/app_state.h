#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>

#include "base/async/clock.h"
#include "core/notifications/series_episode_notification_service.h"
#include "core/series_freshness/series_freshness_scheduler.h"
#include "runtime/platform/app_lifecycle_tracker.h"
#include "runtime/state/value_stream.h"

namespace ombrix {

class NativePlayerPresentation;

// The work the root application does on lifecycle changes and on return to
// the foreground, one hook per subsystem. A hook left empty is skipped; the
// others keep their order.
struct AppHooks {
  // Every lifecycle change: whether the application is in the foreground.
  std::function<void(bool resumed)> simklSetForeground;
  std::function<void(bool resumed)> seenrSetForeground;
  // Return to the foreground, in this order:
  std::function<void()> invalidateSeasonalThemeNotification;
  std::function<bool()> persistentPlayerShownAndNotMinimized;
  std::function<void()> enterEdgeToEdge;
  // Refreshes the access token when it expires soon; true when signed in.
  std::function<QCoro::Task<bool>()> proactivelyRefreshIfNeeded;
  //   after the token check answered true:
  std::function<void()> refreshAccountConfiguration;
  std::function<void()> invalidateWatchHistory;
  std::function<void()> refreshSeriesFreshness;
  std::function<std::optional<std::string>()> currentProfileId;
  std::function<void(const std::string& profileId)> simklSyncForeground;
  std::function<void(const std::string& profileId)> seenrSyncForeground;
  std::function<void()> refreshCatalogueSetup;
  std::function<QCoro::Task<bool>()> syncProfilePreferences;
  //   without waiting for the token check:
  // Runs the channel user-state sync again when its states are still owed.
  std::function<void()> syncChannelUserState;
  std::function<void()> refreshLiveEpg;
  std::function<void()> invalidateLiveCatalogues;
  std::function<void()> invalidateThemes;
  std::function<void()> refreshAnnouncements;
  std::function<void()> requestMutationDrain;
  // The router's current path ("/home").
  std::function<std::string()> currentPath;
  // Whether the cells kept only while no player is in front are watched:
  // true at start and whenever the player leaves, false while one plays.
  std::function<void(bool watched)> watchWhileNoPlayer;
  // The foreground scheduler's refresh: the time of the next run (it never
  // fails; a failure answers a time 30 minutes ahead). Set: the root state
  // runs the scheduler from its construction to its destruction.
  std::function<QCoro::Task<std::optional<DateTime>>()> seriesFreshnessForegroundRefresh;
  // The selected profile's id, and how a new-episode notification's target
  // is opened (a location such as "/detail/series/1399").
  std::function<std::optional<std::string>()> selectedProfileId;
  std::function<void(const std::string& location)> openLocation;
};

// The root application's state: follows the lifecycle and the native player
// session, runs the return-to-foreground refresh, and decides the offline
// and service banners (`offlineBannerChanged` tells a change of either).
// Views bind to its properties; every rule lives here.
//
// Thread affinity: the UI thread. Destroying it releases every timer and
// subscription.
class AppState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Provided by the application")
  Q_PROPERTY(bool offlineBannerVisible READ offlineBannerVisible NOTIFY offlineBannerChanged)
  Q_PROPERTY(bool playerInFront READ playerInFront NOTIFY offlineBannerChanged)
  Q_PROPERTY(bool serviceBannerVisible READ serviceBannerVisible NOTIFY offlineBannerChanged)

 public:
  static constexpr Millis kOfflineBannerLifetime{6000};

  AppState(AppHooks hooks, AppLifecycleTracker& tracker, NativePlayerPresentation& nativePlayer,
           Clock& clock, QObject* parent = nullptr);
  ~AppState() override;

  // A lifecycle change (connected to the tracker; callable directly).
  void onLifecycleChanged(AppLifecycleState state);
  // A connectivity change; none is "not yet known".
  void onConnectivityChanged(std::optional<bool> previous, bool online);

  // True when the router shows the player, else when a player is active.
  bool playerInFront() const;
  bool offlineBannerVisible() const;
  // The banner's close button.
  Q_INVOKABLE void closeOfflineBanner();
  // Re-evaluates the banner (the route changed).
  Q_INVOKABLE void routeChanged();

  // Follows the process-wide health tracker of the service from now on
  // (until destruction): while the service is considered unreachable and
  // the device is online, the shell says so in a banner of its own.
  void followServiceHealth();
  void onServiceHealthChanged(bool degraded);
  bool serviceBannerVisible() const;
  // The service banner's close button; the next outage shows it again.
  Q_INVOKABLE void closeServiceBanner();

  // A tap on a new-episode notification: the series' page for the selected
  // profile, else the profile picker with the notification's profile and
  // series.
  void onSeriesNotificationTap(const SeriesEpisodeNotificationPayload& payload);
  // The series-freshness scheduler, while the hook is set.
  SeriesFreshnessForegroundScheduler* seriesFreshnessScheduler() const {
    return seriesFreshnessScheduler_.get();
  }

 signals:
  void offlineBannerChanged();

 private:
  void syncNativePlayerActivity();
  void syncPlayerlessWatches();
  QCoro::Task<void> refreshAfterTokenCheck();

  AppHooks hooks_;
  AppLifecycleTracker& tracker_;
  NativePlayerPresentation& nativePlayer_;
  Clock& clock_;
  bool nativePlayerActive_ = false;
  std::optional<bool> online_;
  bool bannerClosed_ = false;
  std::unique_ptr<ClockTimer> bannerTimer_;
  bool serviceDegraded_ = false;
  bool serviceBannerClosed_ = false;
  std::optional<int> healthListener_;
  std::unique_ptr<SeriesFreshnessForegroundScheduler> seriesFreshnessScheduler_;
  state::StreamSubscription seriesTapSubscription_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
