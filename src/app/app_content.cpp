#include "app/app_content.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLocale>
#include <QPointer>

#include "app/app_theme_controller.h"
#include "app/application_start.h"
#include "app/catalogue/catalogue_services.h"
#include "app/downloads/download_toasts.h"
#include "app/interface_scale_scope.h"
#include "app/kids_profile_exit_guard.h"
#include "app/kit/live_channel_quick_actions.h"
#include "app/kit/live_quality_picker.h"
#include "app/kit/snack_bar_host.h"
#include "app/live/live_tab_hosts.h"
#include "app/player/player_route.h"
#include "app/player/zapping_overlay_channel.h"
#include "app/recordings/recording_schedule_dialog.h"
#include "app/routes/route_presentation.h"
#include "app/routes/router_cells.h"
#include "app/routes/router_inputs.h"
#include "app/seasonal_theme_notification_host.h"
#include "base/async/async.h"
#include "base/async/clock.h"
#include "base/errors/describe_exception.h"
#include "base/logging/log_categories.h"
#include "core/api/api_error.h"
#include "core/api/api_health.h"
#include "core/api/auth_state.h"
#include "core/api/cache_service.h"
#include "core/api/mutation_queue.h"
#include "core/player/native_player_presentation.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_lifecycle.h"
#include "core/player/player_screen_state.h"
#include "core/sources/source_share_access.h"
#include "core/startup/startup_cache.h"
#include "core/sync/catalogue_freshness_service.h"
#include "providers/announcement_cells.h"
#include "providers/api_cells.h"
#include "providers/app_locale_cells.h"
#include "providers/appearance_cells.h"
#include "providers/auth_cells.h"
#include "providers/boot_sync_cells.h"
#include "providers/bootstrap_cells.h"
#include "providers/catalogue_configuration_cells.h"
#include "providers/catalogue_sync_cells.h"
#include "providers/catchup_cells.h"
#include "providers/channel_user_state_cells.h"
#include "providers/disclaimer_cells.h"
#include "providers/first_setup_cells.h"
#include "providers/home_feed_cells.h"
#include "providers/housekeeping_cells.h"
#include "providers/live_browse_cells.h"
#include "providers/live_channel_name_rules_cells.h"
#include "providers/live_channel_overlay_cells.h"
#include "providers/live_player_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/menu_customization_cells.h"
#include "providers/personal_tmdb_credential_cells.h"
#include "providers/player_screen_cells.h"
#include "providers/profile_cells.h"
#include "providers/profile_preferences_sync_cells.h"
#include "providers/recording_cells.h"
#include "providers/refresh_groups.h"
#include "providers/seasonal_theme_cells.h"
#include "providers/series_freshness_cells.h"
#include "providers/showcase_posters_cells.h"
#include "providers/simkl_seenr_cells.h"
#include "providers/source_cells.h"
#include "providers/source_reconciliation_cells.h"
#include "providers/source_share_cells.h"
#include "providers/stand_in_cells.h"
#include "providers/stats_cells.h"
#include "providers/stream_concurrency_cells.h"
#include "providers/tmdb_enrichment_cells.h"
#include "providers/watch_history_cells.h"
#include "providers/watch_next_cells.h"
#include "runtime/l10n/app_locale_resolution.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/logging/log_redaction.h"
#include "runtime/platform/connectivity.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/theme/theme.h"

namespace ombrix {

AppContent::AppContent(DateTime startTime, const std::optional<AppLocale>& locale,
                       AppContentOptions options, QObject* parent)
    : QObject(parent) {
  std::vector<state::ProviderOverride> overrides = std::move(options.overrides);
  if (options.redirectInputs) {
    overrides.push_back(redirectInputsReaderProvider.overrideWithValue(
        RedirectInputsReader(std::move(options.redirectInputs))));
  }
  overrides.push_back(themeSessionDateProvider.overrideWithValue(startTime));
  overrides.push_back(downloadHooksProvider.overrideWithValue(
      std::shared_ptr<DownloadHooks>(std::make_shared<AppDownloadHooks>())));
  overrides.push_back(appLocaleProvider.overrideWith(
      [locale] { return std::make_shared<AppLocaleNotifier>(locale); }));
  // The process's one backend client serves this container too.
  if (auto backend = appBackendClient()) {
    overrides.push_back(
        backendClientProvider.overrideWith([backend](state::Ref&) { return backend; }));
  }
  container_ = std::make_unique<state::ProviderContainer>(std::move(overrides));
  // Sign-in, registration and sign-out start a new guide refresh service.
  installLocalEpgRefreshInvalidation(*container_);
  // Sign-in and sign-out suspend the recordings of the account left.
  installRecordingHooks(*container_);
  // Received shares and reconciliation follow the account for the whole run.
  shareLifecycleSubscription_ =
      container_->listen(sourceShareLifecycleProvider, [](const auto&) {});
  reconciliationSubscription_ =
      container_->listen(sourceReconciliationProvider, [](const auto&) {});
  // The services start in the tracker's state and sync for every profile
  // that becomes current.
  {
    const bool resumed = AppLifecycleTracker::instance().state() == AppLifecycleState::resumed;
    container_->read(simklServiceProvider)->setAppInForeground(resumed);
    container_->read(seenrServiceProvider)->setAppInForeground(resumed);
  }
  simklForegroundSubscription_ =
      container_->listen(simklForegroundSyncProvider, [](const std::monostate&) {});
  seenrForegroundSubscription_ =
      container_->listen(seenrForegroundSyncProvider, [](const std::monostate&) {});
  // The router lives as long as its cell; keep the cell alive.
  routerSubscription_ = container_->listen(routerProvider, [](const auto&) {});
  appRouter_ = container_->read(routerProvider);
  routerModel_ = std::make_unique<RouterModel>(appRouter_->router(), nullptr, &decorateRouteEntry);
  disclaimer_ = std::make_unique<DisclaimerViewModel>(*container_, appRouter_->router());
  bootstrap_ = std::make_unique<BootstrapGateModel>(*container_);
  profileDialogs_ = std::make_unique<ProfileDialogs>(
      *container_, [router = &appRouter_->router()] { router->push("/forgot-password"); },
      [router = &appRouter_->router()](const std::string& path) { router->go(path); });
  recordingDialogs_ = new RecordingDialogHost(this);
  // The schedule dialog of the guide and the item menus; its services are
  // read when it opens.
  auto scheduleRecording = [container = container_.get(), host = recordingDialogs_](
                               Channel channel, EpgProgram programme) {
    return showRecordingScheduleDialog(host, appRecordingViewServices(*container, host),
                                       std::move(channel), std::move(programme));
  };
  quickActions_ = std::make_unique<ContentQuickActionsHost>(
      QuickActionsServices{.container = container_.get(),
                           .scheduleRecording = scheduleRecording,
                           .navigate = [router = &appRouter_->router()](const std::string& path) {
                             router->push(path);
                           }});
  liveQualityPicker_ = new LiveQualityPicker(this);
  liveAddonStreamPicker_ = new LiveAddonStreamPicker(this);
  liveQuickActions_ = std::make_unique<LiveChannelQuickActionsHost>(
      appLiveChannelQuickActionsServices(*container_, liveQualityPicker_));
  ProgrammeDetailsServices details =
      appProgrammeDetailsServices(*container_, appRouter_->router(), liveQualityPicker_);
  details.scheduleRecording = [scheduleRecording](Channel channel,
                                                  EpgProgram programme) -> QCoro::Task<void> {
    co_await scheduleRecording(std::move(channel), std::move(programme));
  };
  programmeDetails_ = std::make_unique<ProgrammeDetailsHost>(std::move(details));
  catchupSheets_ = std::make_unique<CatchupProgramsSheetHost>(
      appCatchupProgramsSheetServices(*container_, appRouter_->router()));
  comingSoon_ = std::make_unique<ComingSoonSheetHost>(ComingSoonSheetModel::Services{
      .container = container_.get(), .snackBar = [](const QString& message, Millis duration) {
        SnackBarOptions options;
        options.duration = duration;
        showSnackBar(message, std::move(options));
      }});
  installSessionHooks();
  // Queued history writes that reached the backend change what the history shows.
  MutationReplayService::setOnReplayed([container = container_.get()] {
    container->read(watchHistoryServiceProvider)->refreshAfterReplay();
  });
  installPlayerSupervision();
  installAutomaticSync();
  // The theme of the profile, and the interface scale before the first frame.
  interfaceScale_ = std::make_unique<InterfaceScaleScope>(*container_, Theme::instance());
  themeController_ = std::make_unique<AppThemeController>(
      *container_, Theme::instance(), container_->clock(),
      AppThemeController::Platform{&AppThemeController::desktopIsDark, {}});

  AppHooks hooks;
  hooks.currentPath = [this] { return appRouter_->router().state().path; };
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
    if (!current || !current->hasValue() || current->hasError()) return std::nullopt;
    return current->valueOrNull()->id;
  };
  hooks.syncProfilePreferences = [container = container_.get()]() -> QCoro::Task<bool> {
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
  hooks.selectedProfileId = [container = container_.get()] {
    return container->read(selectedProfileIdProvider);
  };
  hooks.openLocation = [this](const std::string& location) { appRouter_->router().go(location); };
  auto* connectivity = new SystemConnectivity();
  connectivity_.reset(connectivity);
  appState_ = std::make_unique<AppState>(std::move(hooks), AppLifecycleTracker::instance(),
                                         NativePlayerPresentation::instance(), Clock::system());
  appState_->onConnectivityChanged(std::nullopt, connectivity->isOnline());
  appState_->followServiceHealth();
  // Housekeeping: database maintenance and the temporary-file sweep, each
  // 30 s after it starts (again when its cell is rebuilt with the database).
  dbMaintenanceSubscription_ = container_->listen(
      appDbMaintenanceProvider,
      [](const std::shared_ptr<DbMaintenanceService>& service) { service->scheduleIfDue(); }, true);
  tempCleanupSubscription_ = container_->listen(
      tempFileCleanupProvider,
      [](const std::shared_ptr<TempFileCleanupService>& service) { service->schedule(); }, true);
  // The native zapping overlay's channel, answered here (nothing calls it on
  // this desktop).
  ZappingOverlayChannel::Reads zappingReads;
  zappingReads.categoryChannels =
      liveChannelOverlayServices(state::ContainerHandle::of(*container_)).categoryChannels;
  zappingReads.liveFavorites =
      [handle = state::ContainerHandle::of(*container_)]() -> QCoro::Task<std::vector<Channel>> {
    {
      auto listing = handle.get().read(favoritesListProvider.future());
      co_await std::move(listing);
    }
    auto reading = handle.get().read(tvGuideLiveFavoritesProvider.future());
    const ChannelListRef favourites = co_await std::move(reading);
    co_return favourites ? *favourites : std::vector<Channel>{};
  };
  zappingOverlay_ = std::make_unique<ZappingOverlayChannel>(*container_, std::move(zappingReads));
  zappingOverlay_->install();
  connect(connectivity, &Connectivity::onlineChanged, appState_.get(),
          [this, last = std::optional<bool>(connectivity->isOnline())](bool online) mutable {
            appState_->onConnectivityChanged(last, online);
            last = online;
          });
  connect(routerModel_.get(), &RouterModel::stackChanged, appState_.get(), &AppState::routeChanged);
  seasonalNotifications_ = std::make_unique<SeasonalThemeNotificationHost>(
      *container_, appRouter_->router(), *appState_);
  // The whole application speaks the chosen language (none: the device's).
  localeSubscription_ = followAppLocale(*container_);
  nameRulesSubscription_ = container_->listen(liveChannelNameRulesProvider, [](const auto&) {});
  cardScaleSubscription_ = container_->listen(
      cardScaleProvider,
      [this](double scale) {
        if (qFuzzyCompare(cardScale_, scale)) return;
        cardScale_ = scale;
        emit cardScaleChanged();
      },
      true);
}

AppContent::~AppContent() {
  // The tracker outlives this content: a player closed while the cells go
  // (the sync engine's shutdown runs the event loop) must not reach them.
  QObject::disconnect(&AppLifecycleTracker::instance(), nullptr, this, nullptr);
  MutationReplayService::setOnReplayed({});
  // A player made over this content's cells goes with them.
  PersistentPlayerPresentation::instance().discard();
  playerSourcesSubscription_ = {};
  triggerSourcesSubscription_ = {};
  bootSyncTriggerSubscription_ = {};
  AuthSessionHooks& session = AuthSessionHooks::instance();
  session.runBootstrap = nullptr;
  session.beginFirstSetup = nullptr;
  session.clearSelectedProfile = nullptr;
  session.invalidateAccountCells = nullptr;
  session.clearPersonalTmdbCredentials = nullptr;
  session.runBootSync = nullptr;
  session.resetBootSyncForSessionChange = nullptr;
  session.resetCatalogueFreshness = nullptr;
  localeSubscription_ = {};
  cardScaleSubscription_ = {};
  dbMaintenanceSubscription_ = {};
  tempCleanupSubscription_ = {};
  nameRulesSubscription_ = {};
  themeController_.reset();
  interfaceScale_.reset();
  seasonalNotifications_.reset();
  profileDialogs_.reset();
  appState_.reset();
  syncBannerHost_.reset();
  bootSyncGate_.reset();
  bootstrap_.reset();
  disclaimer_.reset();
  routerModel_.reset();
  appRouter_.reset();
  routerSubscription_ = {};
  shareLifecycleSubscription_ = {};
  reconciliationSubscription_ = {};
  simklForegroundSubscription_ = {};
  seenrForegroundSubscription_ = {};
  // The sync engine's last work runs the event loop: let it end while the
  // cells it reaches are whole, not from inside the container's teardown.
  if (container_->exists(syncOrchestratorProvider))
    container_->read(syncOrchestratorProvider)->shutDown();
  container_.reset();
}

VisualThemeSelectorModel* AppContent::createVisualThemeSelector(QObject* page) {
  // The seasonal paragraph of the hint is left out in TV mode.
  return new VisualThemeSelectorModel(*container_, nullptr, !PlatformUtils::isTVCached(), page);
}

EpgProgressToastModel* AppContent::createEpgProgressToastModel(QObject* view) {
  return new EpgProgressToastModel(*container_, container_->clock(), view);
}

LiveGuideRefresher* AppContent::createLiveGuideRefresher(QObject* view) {
  auto* refresher = new LiveGuideRefresher(
      appLiveGuideRefresherServices(*container_, appRouter_->router()), view);
  liveRefresher_ = refresher;
  connect(refresher, &LiveGuideRefresher::activeChanged, this, &AppContent::updateEpgToastAllowed);
  connect(refresher, &QObject::destroyed, this, &AppContent::updateEpgToastAllowed,
          Qt::QueuedConnection);
  syncNoticeSubscription_ = container_->listen(
      automaticSyncNoticeVisibleProvider, [this](const bool&) { updateEpgToastAllowed(); }, false);
  updateEpgToastAllowed();
  return refresher;
}

void AppContent::updateEpgToastAllowed() {
  const bool allowed = liveRefresher_ && liveRefresher_->active() &&
                       !container_->read(automaticSyncNoticeVisibleProvider);
  if (allowed == epgToastAllowed_) return;
  epgToastAllowed_ = allowed;
  emit epgToastAllowedChanged();
}

CatchupChannelsModel* AppContent::createCatchupChannelsModel(QObject* view) {
  return new CatchupChannelsModel(
      CatchupChannelsServices{.container = container_.get(), .tv = PlatformUtils::isTVCached()},
      view);
}

CatalogueTabModel* AppContent::createCatalogueTabModel(const QString& type, QObject* view) {
  return new CatalogueTabModel(appCatalogueServices(*this, view),
                               type == QLatin1String("series") ? "series" : "movie", view);
}

LiveTabModel* AppContent::createLiveTabModel(QObject* view) {
  return new LiveTabModel(appLiveTabServices(*container_, appRouter_->router(), liveQualityPicker_,
                                             liveAddonStreamPicker_),
                          view);
}

PersistentPlayerPresentation* AppContent::playerPresentation() const {
  return &PersistentPlayerPresentation::instance();
}

void AppContent::openPlayer(const QString& pageKey, QObject* page) {
  state::ProviderContainer* container = container_.get();
  launchPersistentPlayer(appRouter_->router(), pageKey.toStdString(), page,
                         PersistentPlayerPresentation::instance(), [container] {
                           PlayerScreenServices services = playerScreenServices(*container);
                           services.showMessage = [](const QString& message, Millis duration) {
                             SnackBarOptions options;
                             options.duration = duration;
                             showSnackBar(message, std::move(options));
                           };
                           services.showIconMessage = [](const QString& message, Millis duration,
                                                         const QString& icon) {
                             SnackBarOptions options;
                             options.duration = duration;
                             options.icon = icon;
                             showSnackBar(message, std::move(options));
                           };
                           return services;
                         });
}

void AppContent::installPlayerSupervision() {
  PersistentPlayerPresentation& presentation = PersistentPlayerPresentation::instance();
  presentation.setSourceAccess(
      [](const std::string& id) { return SourceShareAccess::instance().canUse(id); },
      [](const std::string& id) { SourceShareAccess::instance().notifyBlocked(id); });
  // Every change of the profile's sources: the player of a source that is
  // gone, inactive or no longer shared closes.
  state::ProviderContainer* container = container_.get();
  playerSourcesSubscription_ = container_->listen(
      sourcesStateProvider, [container](const state::AsyncValue<ProfileScopedList<Source>>& value) {
        std::optional<std::vector<PlayerSourceState>> loaded;
        if (!value.isLoading() && value.hasValue()) {
          loaded.emplace();
          for (const Source& source : *value.valueOrNull())
            loaded->push_back(PlayerSourceState{source.id, source.isActive});
        }
        std::shared_ptr<StreamConcurrencyService> slotService =
            container->read(streamConcurrencyProvider);
        std::optional<std::string> slotSource =
            slotService ? slotService->registeredSourceId() : std::nullopt;
        detach(
            reconcilePersistentPlayerSources(
                std::move(slotSource), std::move(loaded), PersistentPlayerPresentation::instance(),
                [](const std::string& id) { return SourceShareAccess::instance().canUse(id); }),
            "Player");
      });
  // Background and foreground reach the player shown.
  connect(&AppLifecycleTracker::instance(), &AppLifecycleTracker::lifecycleChanged, this,
          [](AppLifecycleState state) {
            QObject* entry = PersistentPlayerPresentation::instance().player();
            if (auto* player = qobject_cast<PlayerScreenState*>(entry))
              player->lifecycle().didChangeAppLifecycleState(state);
          });
}

void AppContent::installAutomaticSync() {
  state::ProviderContainer* container = container_.get();
  QPointer<AppContent> self(this);
  // The start-up decision starts the first time a profile is current while
  // no player is in front.
  auto watchTrigger = [self, container] {
    if (!self || self->bootSyncTriggerSubscription_.isActive()) return;
    if (AppLifecycleTracker::instance().playerActive()) return;
    if (container->read(authProvider).status != AuthStatus::authenticated) return;
    if (!container->read(currentProfileProvider).valueOrNull()) return;
    self->bootSyncTriggerSubscription_ =
        container->listen(bootSyncTriggerProvider, [](const state::AsyncValue<bool>&) {});
  };
  connect(&AppLifecycleTracker::instance(), &AppLifecycleTracker::playerActivityChanged, this,
          [watchTrigger](bool active) {
            if (!active) watchTrigger();
          });
  // A source list that arrives may be the first with a current profile.
  triggerSourcesSubscription_ = container_->listen(
      sourcesStateProvider,
      [watchTrigger](const state::AsyncValue<ProfileScopedList<Source>>&) { watchTrigger(); });
  // The start-up sync's cover, and the layer over every page that follows
  // the sources' syncs (and checks each source list for catalogues
  // published elsewhere).
  bootSyncGate_ = std::make_unique<BootSyncGateModel>(*container_, container_->clock(),
                                                      defaultBootSyncGateActions(*container_));
  syncBannerHost_ = std::make_unique<GlobalSyncBannerHost>(
      *container_, container_->clock(), [this] { return appState_ && appState_->playerInFront(); });
}

void AppContent::installSessionHooks() {
  // Sign-in, registration and the stored-session check run the one-time
  // migration; registration starts the first setup.
  AuthSessionHooks& session = AuthSessionHooks::instance();
  state::ProviderContainer* container = container_.get();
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

HomeInputs AppContent::homeInputs() {
  HomeInputs in;
  in.sources = HomeSourcesValue{.loading = false, .sources = std::vector<std::string>{}};
  if (container_->read(authProvider).status == AuthStatus::authenticated) {
    in.sources = HomeSourcesValue{};
    const auto sources = container_->read(sourcesStateProvider);
    in.sources.loading = sources.isLoading();
    if (const auto& list = sources.valueOrNull()) {
      std::vector<std::string> ids;
      for (const Source& source : *list) ids.push_back(source.id);
      in.sources.sources = std::move(ids);
    }
    // A reload follows a change of profile or selection: the error it still
    // carries was the previous scope's (typically "No profile available"
    // from before the first profile existed), not this one's.
    if (sources.hasError() && !sources.isReloading()) in.sources.error = sources.error();
  }
  in.startupProfileId =
      container_->read(redirectInputsReaderProvider)(*container_).startup.profileId;
  // The current profile (the previous one while it reloads or failed).
  if (const auto current = container_->read(signedInCurrentProfileProvider)) {
    if (const auto& profile = current->valueOrNull()) in.currentProfileId = profile->id;
    in.currentProfileUnsettled = current->isLoading() || current->hasError();
  }
  in.selectionEpoch = container_->read(profileSelectionEpochProvider);
  in.selectedProfileId = container_->read(selectedProfileIdProvider);
  in.pendingPairing = StartupCache::pendingPairing();
  if (const auto setup = container_->read(currentFirstSetupProvider); setup && setup->addLater) {
    in.addLaterProfileId = setup->profileId;
  }
  return in;
}

namespace {

// The error view's sentence and whether its retry makes sense.
std::pair<QString, bool> describeHomeError(const std::exception_ptr& error, bool serverError) {
  const AppLocalizations& l10n = AppLocalizations::instance();
  auto of = [&l10n](const ApiError& api) {
    return std::make_pair(humanizeError(api, l10n), api.isRetryable());
  };
  if (serverError || !error) {
    return of(
        ApiError(ApiErrorKind::server, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
  }
  try {
    std::rethrow_exception(error);
  } catch (const http::HttpException& failure) {
    return of(ApiError::fromHttpException(failure));
  } catch (const ApiError& api) {
    return of(api);
  } catch (...) {
    return of(
        ApiError(ApiErrorKind::unknown, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
  }
}

}  // namespace

HomeScreenModel* AppContent::createHomeModel(QObject* page) {
  HomeScreenServices services;
  Router* router = &appRouter_->router();
  services.go = [router](const std::string& location) { router->go(location); };
  services.push = [router](const std::string& location) { router->push(location); };
  state::ProviderContainer* container = container_.get();
  services.logout = [container] {
    detach(container->read(authProvider.notifier()).logout(), "auth");
  };
  services.clearSelectedProfile = [container] {
    container->read(selectedProfileIdProvider.notifier()).clear();
  };
  services.reloadSources = [container] { container->invalidate(sourcesProvider); };
  services.readSourcesCache =
      [](std::string profileId) -> QCoro::Task<std::optional<std::vector<std::string>>> {
    auto reading = readSourcesCache(std::move(profileId));
    const std::optional<std::vector<Source>> copy = co_await reading;
    if (!copy) co_return std::nullopt;
    std::vector<std::string> ids;
    for (const Source& source : *copy) ids.push_back(source.id);
    co_return ids;
  };
  auto* model = new HomeScreenModel(
      std::move(services), [this] { return homeInputs(); }, &describeHomeError, page);
  // Follow every cell the page reads while the model lives.
  auto changed = [model = QPointer<HomeScreenModel>(model)](const auto&...) {
    if (model) model->inputsChanged();
  };
  std::vector<state::ProviderSubscription> subscriptions;
  subscriptions.push_back(container->listen(authProvider, changed));
  subscriptions.push_back(container->listen(sourcesStateProvider, changed));
  subscriptions.push_back(container->listen(signedInCurrentProfileProvider, changed));
  subscriptions.push_back(container->listen(profileSelectionEpochProvider, changed));
  subscriptions.push_back(container->listen(selectedProfileIdProvider, changed));
  subscriptions.push_back(container->listen(currentFirstSetupProvider, changed));
  model->keep(std::move(subscriptions));
  return model;
}

namespace {

// "pt_BR" → "pt-BR".
std::string currentLanguageTag() {
  QString name = AppLocalizations::instance().localeName();
  name.replace(QLatin1Char('_'), QLatin1Char('-'));
  return name.isEmpty() ? std::string("en") : name.toStdString();
}

std::string currentLanguageCode() {
  const std::string tag = currentLanguageTag();
  return tag.substr(0, tag.find('-'));
}

}  // namespace

MainShellInputs AppContent::mainShellInputs() {
  state::ProviderContainer& c = *container_;
  MainShellInputs in;
  const auto sources = c.read(sourcesProvider);
  in.sourcesLoading = sources.isLoading();
  if (const auto& list = sources.valueOrNull()) {
    std::vector<SourceSyncFlags> flags;
    flags.reserve(list->size());
    for (const Source& source : *list) flags.push_back(sourceSyncFlags(source));
    in.sources = std::move(flags);
  }
  in.addons = c.read(stremioAddonsProvider).valueOrNull();
  in.menu = c.read(menuCustomizationProvider).valueOrNull().value_or(MenuCustomization{});
  in.floatingDock = c.read(floatingNavbarProvider);
  in.visualTheme = c.read(visualThemeProvider);
  in.latestProgress = c.read(syncProgressStreamProvider).valueOrNull();
  in.tmdbProgress = c.read(tmdbEnrichmentProgressProvider).valueOrNull();
  const auto profile = c.read(currentProfileProvider);
  if (!profile.hasError()) in.profile = profile.valueOrNull();
  in.heroItems = !c.read(homeFeaturedChannelsProvider(currentLanguageCode())).empty();
  const auto device = PlatformUtils::playbackProfileCached();
  in.lowMemoryDevice = device && device->isChromecastLike();
  return in;
}

MainShellModel* AppContent::createMainShellModel(QObject* page) {
  MainShellServices services;
  Router* router = &appRouter_->router();
  services.push = [router](const std::string& location) { router->push(location); };
  services.closeApplication = [] { QCoreApplication::quit(); };
  services.clearResponseCache = [] { return CacheService::clear(); };
  state::ProviderContainer* container = container_.get();
  services.invalidateContent = [container] { container->invalidateGroup(catalogueRefreshGroup); };
  services.setLiveCategory = [container](std::string id) {
    container->read(liveBrowseProvider.notifier()).setCategory(std::move(id));
  };
  services.guardKidsProfileExit = [container] { return guardKidsProfileExit(*container); };
  services.now = [container] { return container->clock().now(); };
  auto* model = new MainShellModel(
      std::move(services), [this] { return mainShellInputs(); }, page);
  // Follow every cell the shell reads while the model lives.
  auto changed = [model = QPointer<MainShellModel>(model)](const auto&...) {
    if (model) model->inputsChanged();
  };
  std::vector<state::ProviderSubscription> subscriptions;
  subscriptions.push_back(container->listen(sourcesProvider, changed));
  subscriptions.push_back(container->listen(stremioAddonsProvider, changed));
  subscriptions.push_back(container->listen(menuCustomizationProvider, changed));
  subscriptions.push_back(container->listen(floatingNavbarProvider, changed));
  subscriptions.push_back(container->listen(visualThemeProvider, changed));
  subscriptions.push_back(container->listen(syncProgressStreamProvider, changed));
  subscriptions.push_back(container->listen(tmdbEnrichmentProgressProvider, changed));
  subscriptions.push_back(container->listen(currentProfileProvider, changed));
  subscriptions.push_back(
      container->listen(homeFeaturedChannelsProvider(currentLanguageCode()), changed));
  model->keep(std::move(subscriptions));
  model->inputsChanged();
  return model;
}

HomeTabModel* AppContent::createHomeTabModel(QObject* view) {
  const CatalogueServices catalogue = appCatalogueServices(*this, view);
  HomeTabModel::Services s;
  s.sections.container = container_.get();
  s.sections.clock = &container_->clock();
  Router* router = &appRouter_->router();
  s.sections.push = [router](const std::string& route, const std::any& extra) {
    router->push(route, extra);
  };
  s.sections.openLive = [openLive = catalogue.openLive](const Channel& channel,
                                                        std::vector<Channel> channels,
                                                        std::string title) {
    openLive(channel, std::move(channels), std::move(title), std::nullopt);
  };
  s.sections.languageCode = currentLanguageCode();
  s.sections.tv = PlatformUtils::isTVCached();
  const auto device = PlatformUtils::playbackProfileCached();
  s.chromecastLike = device && device->isChromecastLike();
  return new HomeTabModel(std::move(s), view);
}

LoginViewModel* AppContent::createLoginModel(QObject* page, bool signup) {
  LoginScreenServices services;
  services.reachable = [] { return HealthService::ping(); };
  Router* router = &appRouter_->router();
  services.go = [router](const std::string& location) { router->go(location); };
  services.languageTag = &currentLanguageTag;
  return new LoginViewModel(*container_, std::move(services), signup, page);
}

ForgotPasswordViewModel* AppContent::createForgotPasswordModel(QObject* page,
                                                               const QVariant& email) {
  ForgotPasswordServices services;
  state::ProviderContainer* container = container_.get();
  services.requestReset = [container](std::string address, std::string locale) {
    return container->read(authProvider.notifier())
        .requestPasswordReset(std::move(address), std::move(locale));
  };
  Router* router = &appRouter_->router();
  services.replace = [router](const std::string& location) { router->replace(location); };
  services.languageCode = &currentLanguageCode;
  std::optional<QString> initial;
  if (email.typeId() == QMetaType::QString) initial = email.toString();
  return new ForgotPasswordViewModel(std::move(services), initial, page);
}

state::ProviderBinding* AppContent::showcasePosters(QObject* owner) {
  return state::ProviderBinding::bind(
      *container_, showcasePostersProvider,
      [](const std::vector<std::string>& posters) {
        QStringList out;
        out.reserve(static_cast<qsizetype>(posters.size()));
        for (const auto& p : posters) out.push_back(QString::fromStdString(p));
        return out;
      },
      owner);
}

}  // namespace ombrix
