#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>

#include "app/app_state.h"
#include "app/auth/disclaimer_view_model.h"
#include "app/auth/forgot_password_view_model.h"
#include "app/auth/login_view_model.h"
#include "app/catalogue/catalogue_tab_model.h"
#include "app/home/coming_soon_sheet_model.h"
#include "app/home/home_screen_model.h"
#include "app/home/home_tab_model.h"
#include "app/kit/app_context.h"
#include "app/kit/content_quick_actions_model.h"
#include "app/kit/live_addon_stream_picker.h"
#include "app/kit/live_quality_picker.h"
#include "app/live/catchup_channels_model.h"
#include "app/live/catchup_view_hosts.h"
#include "app/live/live_guide_refresher.h"
#include "app/live/live_tab_model.h"
#include "app/profiles/profile_dialogs.h"
#include "app/recordings/recording_dialogs.h"
#include "app/routes/app_router.h"
#include "app/settings/visual_theme_selector_model.h"
#include "app/shell/bootstrap_gate_model.h"
#include "app/shell/main_shell_model.h"
#include "app/sync/boot_sync_gate_model.h"
#include "app/sync/epg_progress_toast.h"
#include "app/sync/global_sync_banner_host.h"
#include "base/time/date_time.h"
#include "core/player/persistent_player_presentation.h"
#include "runtime/l10n/app_locale.h"
#include "runtime/router/router_model.h"
#include "runtime/state/container.h"
#include "runtime/state/provider_binding.h"

namespace ombrix {

class AppThemeController;
class Connectivity;
class InterfaceScaleScope;
class LiveChannelQuickActionsHost;
class SeasonalThemeNotificationHost;
class ZappingOverlayChannel;

// What tests may replace in the application content.
struct AppContentOptions {
  std::vector<state::ProviderOverride> overrides;
  // Replaces what the redirect reads (default: the cells and the start-up cache).
  std::function<RedirectInputs(state::ProviderContainer&)> redirectInputs;
};

// Everything the start-up gate builds once preparation succeeded: the root
// state container (with the session date and the saved language), the
// router and the root application state, and the view models of the
// application frame's pages. It is the application's wiring, the one place
// that knows every feature; the features' view models see it only as their
// `AppContext` (and the profile pages as the `ProfileDialogsOwner`).
class AppContent : public AppContext, public ProfileDialogsOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Built by the start-up gate")
  Q_PROPERTY(ombrix::RouterModel* router READ router CONSTANT)
  Q_PROPERTY(ombrix::AppState* appState READ appState CONSTANT)
  Q_PROPERTY(ombrix::DisclaimerViewModel* disclaimer READ disclaimer CONSTANT)
  Q_PROPERTY(ombrix::BootstrapGateModel* bootstrap READ bootstrap CONSTANT)
  // The start-up sync's cover over the shell.
  Q_PROPERTY(ombrix::BootSyncGateModel* bootSyncGate READ bootSyncGate CONSTANT)
  // The layer over every page with the automatic-sync toast.
  Q_PROPERTY(ombrix::GlobalSyncBannerHost* syncBannerHost READ syncBannerHost CONSTANT)
  // Opens the profile dialogs (PIN, edit) over the content.
  Q_PROPERTY(ombrix::ProfileDialogs* profileDialogs READ profileDialogs CONSTANT)
  // Opens the item menus (quick actions) over the content.
  Q_PROPERTY(ombrix::ContentQuickActionsHost* quickActions READ quickActions CONSTANT)
  // Opens the programme details and the catch-up programme sheets.
  Q_PROPERTY(ombrix::ProgrammeDetailsHost* programmeDetails READ programmeDetails CONSTANT)
  Q_PROPERTY(ombrix::CatchupProgramsSheetHost* catchupSheets READ catchupSheets CONSTANT)
  Q_PROPERTY(ombrix::ComingSoonSheetHost* comingSoon READ comingSoon CONSTANT)
  // The live quality picker over the content (tiles, catch-up, openings).
  Q_PROPERTY(ombrix::LiveQualityPicker* liveQualityPicker READ liveQualityPicker CONSTANT)
  Q_PROPERTY(
      ombrix::LiveAddonStreamPicker* liveAddonStreamPicker READ liveAddonStreamPicker CONSTANT)
  // The recording dialogs opened from the guide and the item menus.
  Q_PROPERTY(ombrix::RecordingDialogHost* recordingDialogs READ recordingDialogs CONSTANT)
  // The current profile's card scale (0.5 … 1.3).
  Q_PROPERTY(qreal cardScale READ cardScale NOTIFY cardScaleChanged)
  // The player that stays open over the pages (full screen or mini player).
  Q_PROPERTY(
      ombrix::PersistentPlayerPresentation* playerPresentation READ playerPresentation CONSTANT)
  // The guide-loading toast may show: the Live tab is the selected tab and
  // the start-up sync's notice is not shown.
  Q_PROPERTY(bool epgToastAllowed READ epgToastAllowed NOTIFY epgToastAllowedChanged)

 public:
  AppContent(DateTime startTime, const std::optional<AppLocale>& locale,
             AppContentOptions options = {}, QObject* parent = nullptr);
  ~AppContent() override;

  RouterModel* router() const override { return routerModel_.get(); }
  AppState* appState() const { return appState_.get(); }
  DisclaimerViewModel* disclaimer() const { return disclaimer_.get(); }
  BootstrapGateModel* bootstrap() const { return bootstrap_.get(); }
  BootSyncGateModel* bootSyncGate() const { return bootSyncGate_.get(); }
  GlobalSyncBannerHost* syncBannerHost() const { return syncBannerHost_.get(); }
  ProfileDialogs* profileDialogs() const override { return profileDialogs_.get(); }
  ContentQuickActionsHost* quickActions() const { return quickActions_.get(); }
  ProgrammeDetailsHost* programmeDetails() const { return programmeDetails_.get(); }
  CatchupProgramsSheetHost* catchupSheets() const { return catchupSheets_.get(); }
  ComingSoonSheetHost* comingSoon() const { return comingSoon_.get(); }
  LiveQualityPicker* liveQualityPicker() const override { return liveQualityPicker_; }
  LiveAddonStreamPicker* liveAddonStreamPicker() const override { return liveAddonStreamPicker_; }
  RecordingDialogHost* recordingDialogs() const { return recordingDialogs_; }
  qreal cardScale() const { return cardScale_; }
  PersistentPlayerPresentation* playerPresentation() const;
  state::ProviderContainer& container() override { return *container_; }
  AppRouter& appRouter() override { return *appRouter_; }

  // The model of one "/home" page; it lives as long as `page`.
  Q_INVOKABLE ombrix::HomeScreenModel* createHomeModel(QObject* page);
  // The model of the main shell of one "/home" page; it lives as long as
  // `page` and follows the cells it reads meanwhile.
  Q_INVOKABLE ombrix::MainShellModel* createMainShellModel(QObject* page);
  // The model of one "/login" page (sign-up when `signup`); it lives as
  // long as `page`.
  Q_INVOKABLE ombrix::LoginViewModel* createLoginModel(QObject* page, bool signup);
  // The model of one "/forgot-password" page, its field filled with `email`
  // (a string, or undefined for none); it lives as long as `page`.
  Q_INVOKABLE ombrix::ForgotPasswordViewModel* createForgotPasswordModel(QObject* page,
                                                                         const QVariant& email);
  // The showcase poster addresses (a list of strings; none while loading
  // or failed), watched as long as `owner` lives.
  Q_INVOKABLE ombrix::state::ProviderBinding* showcasePosters(QObject* owner);
  // The visual theme selector of one "/settings/appearance" page; it lives
  // as long as `page`.
  Q_INVOKABLE ombrix::VisualThemeSelectorModel* createVisualThemeSelector(QObject* page);
  // The model of the TV guide progress toast; it lives as long as `view`.
  Q_INVOKABLE ombrix::EpgProgressToastModel* createEpgProgressToastModel(QObject* view);
  // The model of one Live tab; it lives as long as `view`.
  Q_INVOKABLE ombrix::LiveTabModel* createLiveTabModel(QObject* view);
  // The Live tab's guide refresher and its catch-up browser; each lives as
  // long as `view`.
  Q_INVOKABLE ombrix::LiveGuideRefresher* createLiveGuideRefresher(QObject* view);
  Q_INVOKABLE ombrix::CatchupChannelsModel* createCatchupChannelsModel(QObject* view);
  bool epgToastAllowed() const { return epgToastAllowed_; }
  // The model of one Movies ("movie") or Series ("series") tab; it lives as
  // long as `view`.
  Q_INVOKABLE ombrix::CatalogueTabModel* createCatalogueTabModel(const QString& type,
                                                                 QObject* view);
  // Opens the player of the "/player" page with this key; `page` is that
  // page (the route leaves the stack once the player minimises or goes).
  Q_INVOKABLE void openPlayer(const QString& pageKey, QObject* page);
  // The model of one Home tab; it lives as long as `view`.
  Q_INVOKABLE ombrix::HomeTabModel* createHomeTabModel(QObject* view);

 signals:
  void cardScaleChanged();
  void epgToastAllowedChanged();

 private:
  // The wiring, one piece per file (app_content_<piece>.cpp): the menus,
  // sheets and pickers over the pages; the session and lifecycle hooks and
  // the root state; the player; the automatic sync; the pages' models.
  void installOverlays();
  void installSessionHooks();
  void installAppState();
  AppHooks appHooks();
  void installPlayerSupervision();
  void installZappingOverlay();
  void installAutomaticSync();
  HomeInputs homeInputs();
  MainShellInputs mainShellInputs();

  std::unique_ptr<state::ProviderContainer> container_;
  std::shared_ptr<AppRouter> appRouter_;
  std::unique_ptr<RouterModel> routerModel_;
  std::unique_ptr<DisclaimerViewModel> disclaimer_;
  std::unique_ptr<BootstrapGateModel> bootstrap_;
  std::unique_ptr<BootSyncGateModel> bootSyncGate_;
  std::unique_ptr<GlobalSyncBannerHost> syncBannerHost_;
  std::unique_ptr<Connectivity> connectivity_;
  std::unique_ptr<AppState> appState_;
  std::unique_ptr<ZappingOverlayChannel> zappingOverlay_;
  std::unique_ptr<ProfileDialogs> profileDialogs_;
  std::unique_ptr<ContentQuickActionsHost> quickActions_;
  std::unique_ptr<ProgrammeDetailsHost> programmeDetails_;
  std::unique_ptr<CatchupProgramsSheetHost> catchupSheets_;
  std::unique_ptr<ComingSoonSheetHost> comingSoon_;
  LiveQualityPicker* liveQualityPicker_ = nullptr;          // child
  LiveAddonStreamPicker* liveAddonStreamPicker_ = nullptr;  // child
  RecordingDialogHost* recordingDialogs_ = nullptr;         // child
  std::unique_ptr<LiveChannelQuickActionsHost> liveQuickActions_;
  std::unique_ptr<SeasonalThemeNotificationHost> seasonalNotifications_;
  std::unique_ptr<InterfaceScaleScope> interfaceScale_;
  std::unique_ptr<AppThemeController> themeController_;
  state::ProviderSubscription localeSubscription_;
  state::ProviderSubscription routerSubscription_;
  state::ProviderSubscription shareLifecycleSubscription_;
  state::ProviderSubscription reconciliationSubscription_;
  state::ProviderSubscription cardScaleSubscription_;
  // Keeps the channel-name rules of the active profile in effect.
  state::ProviderSubscription nameRulesSubscription_;
  state::ProviderSubscription playerSourcesSubscription_;
  state::ProviderSubscription triggerSourcesSubscription_;
  state::ProviderSubscription bootSyncTriggerSubscription_;
  state::ProviderSubscription watchNextSyncSubscription_;
  state::ProviderSubscription simklForegroundSubscription_;
  state::ProviderSubscription seenrForegroundSubscription_;
  state::ProviderSubscription dbMaintenanceSubscription_;
  state::ProviderSubscription tempCleanupSubscription_;
  qreal cardScale_ = 1.0;
  void updateEpgToastAllowed();
  QPointer<LiveGuideRefresher> liveRefresher_;
  state::ProviderSubscription syncNoticeSubscription_;
  bool epgToastAllowed_ = false;
};

}  // namespace ombrix
