#include "app/app_content.h"

#include "app/app_theme_controller.h"
#include "app/application_start.h"
#include "app/downloads/download_toasts.h"
#include "app/interface_scale_scope.h"
#include "app/kit/live_channel_quick_actions.h"
#include "app/player/zapping_overlay_channel.h"
#include "app/routes/route_presentation.h"
#include "app/routes/router_cells.h"
#include "app/seasonal_theme_notification_host.h"
#include "core/api/auth_state.h"
#include "core/api/mutation_queue.h"
#include "core/player/persistent_player_presentation.h"
#include "providers/announcement_cells.h"
#include "providers/api_cells.h"
#include "providers/app_locale_cells.h"
#include "providers/appearance_cells.h"
#include "providers/catalogue_configuration_cells.h"
#include "providers/catalogue_sync_cells.h"
#include "providers/catchup_cells.h"
#include "providers/disclaimer_cells.h"
#include "providers/live_channel_name_rules_cells.h"
#include "providers/local_database_cells.h"
#include "providers/menu_customization_cells.h"
#include "providers/personal_tmdb_credential_cells.h"
#include "providers/recording_cells.h"
#include "providers/seasonal_theme_cells.h"
#include "providers/showcase_posters_cells.h"
#include "providers/simkl_seenr_cells.h"
#include "providers/source_reconciliation_cells.h"
#include "providers/source_share_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/theme/theme.h"

namespace ombrix {

AppContent::AppContent(DateTime startTime, const std::optional<AppLocale>& locale,
                       AppContentOptions options, QObject* parent)
    : AppContext(parent) {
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
  installOverlays();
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
  installAppState();
  installZappingOverlay();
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
