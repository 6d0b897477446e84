#include "app/app_content.h"

#include <QLocale>

#include "app/routes/route_presentation.h"
#include "app/routes/router_inputs.h"
#include "core/async/clock.h"
#include "core/platform/connectivity.h"
#include "core/player/native_player_presentation.h"
#include "l10n/app_localizations.h"
#include "l10n/app_locale_resolution.h"
#include "providers/app_locale.h"
#include "providers/disclaimer.h"

namespace ombrix {

AppContent::AppContent(DateTime startTime, std::optional<AppLocale> locale,
                       AppContentOptions options, QObject* parent)
    : QObject(parent) {
  std::vector<state::ProviderOverride> overrides = std::move(options.overrides);
  overrides.push_back(themeSessionDateProvider.overrideWithValue(startTime));
  overrides.push_back(appLocaleProvider.overrideWith(
      [locale] { return std::make_shared<AppLocaleNotifier>(locale); }));
  container_ = std::make_unique<state::ProviderContainer>(std::move(overrides));
  redirectInputs_ = options.redirectInputs ? std::move(options.redirectInputs)
                                           : [](state::ProviderContainer& c) {
                                               return readRedirectInputs(c);
                                             };

  AppRouterHooks routerHooks;
  routerHooks.redirectInputs = [this] { return redirectInputs_(*container_); };
  appRouter_ = std::make_unique<AppRouter>(std::move(routerHooks));
  routerModel_ = std::make_unique<RouterModel>(appRouter_->router(), nullptr, &decorateRouteEntry);
  disclaimer_ = std::make_unique<DisclaimerViewModel>(*container_, appRouter_->router());
  bootstrap_ = std::make_unique<BootstrapGateModel>(*container_);
  listenForRefresh();

  OmbrixAppHooks hooks;
  hooks.currentPath = [this] { return appRouter_->router().state().path; };
  auto* connectivity = new SystemConnectivity();
  connectivity_.reset(connectivity);
  appState_ = std::make_unique<OmbrixAppState>(std::move(hooks), AppLifecycleTracker::instance(),
                                               NativePlayerPresentation::instance(),
                                               Clock::system());
  appState_->onConnectivityChanged(std::nullopt, connectivity->isOnline());
  connect(connectivity, &Connectivity::onlineChanged, appState_.get(),
          [this, last = std::optional<bool>(connectivity->isOnline())](bool online) mutable {
            appState_->onConnectivityChanged(last, online);
            last = online;
          });
  connect(routerModel_.get(), &RouterModel::stackChanged, appState_.get(),
          &OmbrixAppState::routeChanged);
  // The whole application speaks the chosen language (none: the device's).
  localeSubscription_ = container_->listen(
      appLocaleProvider,
      [](const std::optional<AppLocale>& chosen) {
        std::optional<AppLocale> device = AppLocale::parse(QLocale().name().toStdString());
        AppLocalizations::instance().setLocale(resolveAppLocale(chosen ? chosen : device));
      },
      true);
}

AppContent::~AppContent() {
  refreshSubscriptions_.clear();
  localeSubscription_ = {};
  appState_.reset();
  bootstrap_.reset();
  disclaimer_.reset();
  routerModel_.reset();
  appRouter_.reset();
  container_.reset();
}

void AppContent::listenForRefresh() {
  // The redirect re-runs when the disclaimer flag settles.
  refreshSubscriptions_.push_back(container_->listen(
      disclaimerAcceptedProvider, [this](const state::AsyncValue<bool>& value) {
        if (!value.isLoading()) appRouter_->onDisclaimerSettled();
      }));
}

HomeInputs AppContent::homeInputs() {
  // The source and profile cells are not part of this build yet: the page
  // sees an empty source list for the start-up profile.
  HomeInputs in;
  in.sources = HomeSourcesValue{.loading = false, .sources = std::vector<std::string>{}};
  in.startupProfileId = redirectInputs_(*container_).startup.profileId;
  in.currentProfileId = in.startupProfileId;
  in.selectedProfileId = in.startupProfileId;
  return in;
}

HomeScreenModel* AppContent::createHomeModel(QObject* page) {
  HomeScreenServices services;
  Router* router = &appRouter_->router();
  services.go = [router](const std::string& location) { router->go(location); };
  services.push = [router](const std::string& location) { router->push(location); };
  auto describe = [](std::exception_ptr error, bool) {
    return std::make_pair(AppLocalizations::instance().pageNotFound(), error != nullptr);
  };
  return new HomeScreenModel(std::move(services), [this] { return homeInputs(); },
                             std::move(describe), page);
}

}  // namespace ombrix
