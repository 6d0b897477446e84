/*
 * Binds the auth session and the root state to the provider container through callbacks.
 * installSessionHooks fills the process-wide AuthSessionHooks, while appHooks builds a value that
 * installAppState passes to AppState. installAppState then reports the first connectivity value,
 * starts the housekeeping subscriptions and connects later connectivity and route changes. Hooks
 * read their cells when called, not when installed, so the container must live as long as they can
 * be called. container_ and routerModel_ must exist before installAppState runs, and appRouter_
 * before a hook asks for the route.
 */
#include "app/app_content.h"

#include "app/routes/router_cells.h"
#include "app/seasonal_theme_notification_host.h"
#include "base/async/async.h"
#include "base/async/clock.h"
#include "base/errors/describe_exception.h"
#include "base/logging/log_categories.h"
#include "core/api/auth_state.h"
#include "core/api/mutation_queue.h"
#include "core/player/native_player_presentation.h"
#include "core/player/persistent_player_presentation.h"
#include "core/sync/catalogue_freshness_service.h"
#include "providers/announcement_cells.h"
#include "providers/appearance_cells.h"
#include "providers/boot_sync_cells.h"
#include "providers/bootstrap_cells.h"
#include "providers/catalogue_configuration_cells.h"
#include "providers/catchup_cells.h"
#include "providers/channel_user_state_cells.h"
#include "providers/disclaimer_cells.h"
#include "providers/first_setup_cells.h"
#include "providers/housekeeping_cells.h"
#include "providers/local_database_cells.h"
#include "providers/menu_customization_cells.h"
#include "providers/personal_tmdb_credential_cells.h"
#include "providers/profile_cells.h"
#include "providers/profile_preferences_sync_cells.h"
#include "providers/seasonal_theme_cells.h"
#include "providers/series_freshness_cells.h"
#include "providers/simkl_seenr_cells.h"
#include "providers/stats_cells.h"
#include "providers/watch_history_cells.h"
#include "providers/watch_next_cells.h"
#include "runtime/logging/log_redaction.h"
#include "runtime/platform/connectivity.h"

// The session hooks (sign-in, registration, sign-out) and the root state with
// the lifecycle hooks and the housekeeping.

namespace ombrix {

void AppContent::installSessionHooks() {
  // Sign-in, registration and the stored-session check run the one-time
  // migration; registration starts the first setup.
  AuthSessionHooks& session = AuthSessionHooks::instance();
  // The hooks outlive this method inside the shared instance and hold this raw pointer by value,
  // so they may run only while container_ owns the container. They do not touch the AppContent
  // itself.
  state::ProviderContainer* container = container_.get();
  // A failure of run() reaches whoever awaits the hook; unlike the boot-sync reset further down,
  // nothing is caught here.
  session.runBootstrap = [container]() -> QCoro::Task<void> {
    auto running = container->read(bootstrapStateProvider.notifier()).run();
    co_await running;
  };
  session.beginFirstSetup = [container](const std::string& accountId) {
    container->read(firstSetupProvider.notifier()).begin(accountId);
  };
  // Sign-in, registration and sign-out forget the selected profile and
  // read the account's profiles again.
  session.clearSelectedProfile = [container] {
    container->read(selectedProfileIdProvider.notifier()).clear();
  };
  // The personal TMDB credential belongs to the account: the device's copy
  // goes, and the next account's backend copy is read.
  session.clearPersonalTmdbCredentials = [container] {
    return clearPersonalTmdbCredentials(*container);
  };
  session.invalidateAccountCells = [container] {
    container->invalidate(profilesProvider);
    container->invalidate(personalTmdbCredentialProvider);
    container->invalidate(catchupChannelsProvider);
    container->invalidateGroup(statsRefreshGroup);
  };
  // The start-up sync after sign-in, its reset at sign-out, and the
  // catalogue freshness baseline that sign-out forgets.
  session.runBootSync = [container] {
    return container->read(bootSyncStateProvider.notifier()).run();
  };
  session.resetBootSyncForSessionChange = [container]() -> QCoro::Task<void> {
    // The reset is best effort: any exception ends in the log and the hook still completes
    // normally, so a caller awaiting it can go on with the session change.
    try {
      auto resetting = container->read(bootSyncStateProvider.notifier()).resetForSessionChange();
      co_await std::move(resetting);
    } catch (...) {
      qCWarning(lcSync).noquote() << "[auto-sync] session reset failed:"
                                  << QString::fromStdString(
                                         describeException(std::current_exception()));
    }
  };
  session.resetCatalogueFreshness = [] { CatalogueFreshnessService::instance().resetBaseline(); };
}

// What the root state asks of the content: the route, the cells it
// refreshes on return to the foreground, the services that follow the
// lifecycle.
AppHooks AppContent::appHooks() {
  AppHooks hooks;
  hooks.currentPath = [this] { return appRouter_->router().state().path; };
  // The empty listener exists only to keep the cell watched; closing the subscription gives it up
  // while a player is active. A repeated true finds the subscription active and does nothing.
  // AppState calls this hook from its constructor, before appState_ is assigned, so the hook must
  // not use appState_.
  hooks.watchWhileNoPlayer = [this](bool watched) {
    if (!watched) {
      watchNextSyncSubscription_.close();
    } else if (!watchNextSyncSubscription_.isActive()) {
      watchNextSyncSubscription_ =
          container_->listen(watchNextSyncProvider, [](const std::monostate&) {});
    }
  };
  hooks.invalidateWatchHistory = [container = container_.get()] {
    container->invalidateGroup(watchHistoryRefreshGroup);
  };
  hooks.requestMutationDrain = [] { MutationReplayService::requestDrain(); };
  // A minimized player answers false, the same as no player at all, because the page behind it is
  // then in front.
  hooks.persistentPlayerShownAndNotMinimized = [] {
    const PersistentPlayerPresentation& p = PersistentPlayerPresentation::instance();
    return p.shown() && !p.isMinimized();
  };
  hooks.invalidateSeasonalThemeNotification = [this] {
    if (seasonalNotifications_) seasonalNotifications_->invalidateOnResume();
  };
  hooks.invalidateThemes = [container = container_.get()] {
    container->invalidate(themeModeProvider);
    container->invalidate(seasonalThemeDateProvider);
    container->invalidate(visualThemeProvider);
  };
  // The hook returns nothing and the task is detached, so the caller's sequence of refreshes goes
  // on without waiting for it. The same holds for the other detached tasks below.
  hooks.syncChannelUserState = [container = container_.get()] {
    detach(syncChannelUserState(*container), "channelUserStateSync");
  };
  hooks.refreshCatalogueSetup = [container = container_.get()] {
    detach(refreshCatalogueSetup(*container), "catalogueSetup");
  };
  hooks.refreshLiveEpg = [container = container_.get()] {
    container->read(liveEpgRefreshProvider.notifier()).refresh();
  };
  hooks.currentProfileId = [container = container_.get()]() -> std::optional<std::string> {
    const auto current = container->read(signedInCurrentProfileProvider);
    // A missing, still loading or failed profile answers none. The error test is separate because
    // a cell can hold an earlier value together with an error, and such a value is not used. These
    // tests must stay ahead of the dereference on the next line.
    if (!current || !current->hasValue() || current->hasError()) return std::nullopt;
    return current->valueOrNull()->id;
  };
  hooks.syncProfilePreferences = [container = container_.get()]() -> QCoro::Task<bool> {
    // Invalidated before the read, so that the future comes from a new run and not from one that
    // has already finished. A failure passes through to the awaiting caller.
    container->invalidate(profilePreferencesSyncProvider);
    auto pulling = container->read(profilePreferencesSyncProvider.future());
    co_return co_await pulling;
  };
  hooks.refreshAnnouncements = [container = container_.get()] {
    detach(container->read(announcementProvider.notifier()).refresh(), "announcement");
  };
  hooks.refreshSeriesFreshness = [container = container_.get()] {
    detach(refreshSeriesFreshnessIn(*container), "series-freshness");
  };
  hooks.seriesFreshnessForegroundRefresh =
      [handle = state::ContainerHandle::of(*container_)]() -> QCoro::Task<std::optional<DateTime>> {
    Clock& clock = Clock::system();
    std::optional<DateTime> next;
    // A successful refresh passes on its own answer, which may be none. A std::exception is turned
    // into a time instead, so the scheduler still gets a next run: with a kRetryDelay of 30
    // minutes, a failure at 12:00 answers 12:30.
    try {
      auto refreshing = refreshSeriesFreshnessIn(handle.get());
      next = co_await std::move(refreshing);
    } catch (const std::exception& e) {
      qCWarning(lcSeriesFreshness).noquote() << QString::fromStdString(
          "[series-freshness] refresh skipped: " + redactLogText(e.what()));
      next = clock.now().add(SeriesFreshnessCoordinator::kRetryDelay);
    }
    co_return next;
  };
  // SIMKL and Seenr follow the application's lifecycle and sync in front.
  hooks.simklSetForeground = [container = container_.get()](bool resumed) {
    container->read(simklServiceProvider)->setAppInForeground(resumed);
  };
  hooks.seenrSetForeground = [container = container_.get()](bool resumed) {
    container->read(seenrServiceProvider)->setAppInForeground(resumed);
  };
  hooks.simklSyncForeground = [container = container_.get()](const std::string& profileId) {
    detach(container->read(simklServiceProvider)->syncForeground(profileId), "simkl-sync");
  };
  hooks.seenrSyncForeground = [container = container_.get()](const std::string& profileId) {
    detach(container->read(seenrServiceProvider)->syncForeground(profileId), "seenr-sync");
  };
  // Read at each call, so a notification tap is judged by the profile selected at that moment.
  hooks.selectedProfileId = [container = container_.get()] {
    return container->read(selectedProfileIdProvider);
  };
  hooks.openLocation = [this](const std::string& location) { appRouter_->router().go(location); };
  return hooks;
}

void AppContent::installAppState() {
  auto* connectivity = new SystemConnectivity();
  // connectivity_ takes ownership; the local pointer stays valid for the calls and the connection
  // below.
  connectivity_.reset(connectivity);
  appState_ = std::make_unique<AppState>(appHooks(), AppLifecycleTracker::instance(),
                                         NativePlayerPresentation::instance(), Clock::system());
  // With no previous value, a start while online is not taken for a reconnect and requests no
  // mutation drain. A start while offline does start the offline banner's timer.
  appState_->onConnectivityChanged(std::nullopt, connectivity->isOnline());
  appState_->followServiceHealth();
  // Housekeeping: database maintenance and the temporary-file sweep, each
  // 30 s after it starts (again when its cell is rebuilt with the database).
  dbMaintenanceSubscription_ = container_->listen(
      appDbMaintenanceProvider,
      [](const std::shared_ptr<DbMaintenanceService>& service) { service->scheduleIfDue(); }, true);
  // The final true also hands over the service that exists now; without it nothing would be
  // scheduled until the cell is rebuilt.
  tempCleanupSubscription_ = container_->listen(
      tempFileCleanupProvider,
      [](const std::shared_ptr<TempFileCleanupService>& service) { service->schedule(); }, true);
  connect(connectivity, &Connectivity::onlineChanged, appState_.get(),
          [this, last = std::optional<bool>(connectivity->isOnline())](bool online) mutable {
            // The signal carries only the new value, so the lambda keeps the previous one itself
            // and updates it after the call. Starting online, a loss reports (true, false) and the
            // return reports (false, true), which AppState treats as a reconnect. Using appState_
            // as the context ends the connection with it.
            appState_->onConnectivityChanged(last, online);
            last = online;
          });
  // The banners and playerInFront depend on the path, which AppState only asks for and does not
  // observe, so it has to be told of each route change.
  connect(routerModel_.get(), &RouterModel::stackChanged, appState_.get(), &AppState::routeChanged);
}

}  // namespace ombrix
