#include "app/app_content.h"

#include <QLocale>

#include "app/application_start.h"
#include "app/routes/route_presentation.h"
#include "app/routes/router_inputs.h"
#include "core/api/mutation_queue.h"
#include "core/async/clock.h"
#include "providers/api_providers.h"
#include "core/platform/connectivity.h"
#include "core/player/native_player_presentation.h"
#include "l10n/app_localizations.h"
#include "l10n/app_locale_resolution.h"
#include "providers/app_locale.h"
#include "providers/disclaimer.h"
#include "providers/router.h"

namespace ombrix {

AppContent::AppContent(DateTime startTime, std::optional<AppLocale> locale,
                       AppContentOptions options, QObject* parent)
    : QObject(parent) {
  std::vector<state::ProviderOverride> overrides = std::move(options.overrides);
  if (options.redirectInputs) {
    overrides.push_back(redirectInputsReaderProvider.overrideWithValue(
        RedirectInputsReader(std::move(options.redirectInputs))));
  }
  overrides.push_back(themeSessionDateProvider.overrideWithValue(startTime));
  overrides.push_back(appLocaleProvider.overrideWith(
      [locale] { return std::make_shared<AppLocaleNotifier>(locale); }));
  // The process's one backend client serves this container too.
  if (auto backend = appBackendClient()) {
    overrides.push_back(dioProvider.overrideWith([backend](state::Ref&) { return backend; }));
  }
  container_ = std::make_unique<state::ProviderContainer>(std::move(overrides));
  // The router lives as long as its cell; keep the cell alive.
  routerSubscription_ = container_->listen(routerProvider, [](const auto&) {});
  appRouter_ = container_->read(routerProvider);
  routerModel_ = std::make_unique<RouterModel>(appRouter_->router(), nullptr, &decorateRouteEntry);
  disclaimer_ = std::make_unique<DisclaimerViewModel>(*container_, appRouter_->router());
  bootstrap_ = std::make_unique<BootstrapGateModel>(*container_);

  OmbrixAppHooks hooks;
  hooks.currentPath = [this] { return appRouter_->router().state().path; };
  hooks.requestMutationDrain = [] { MutationReplayService::requestDrain(); };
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
  localeSubscription_ = {};
  appState_.reset();
  bootstrap_.reset();
  disclaimer_.reset();
  routerModel_.reset();
  appRouter_.reset();
  routerSubscription_ = {};
  container_.reset();
}

HomeInputs AppContent::homeInputs() {
  // The source and profile cells are not part of this build yet: the page
  // sees an empty source list for the start-up profile.
  HomeInputs in;
  in.sources = HomeSourcesValue{.loading = false, .sources = std::vector<std::string>{}};
  in.startupProfileId = container_->read(redirectInputsReaderProvider)(*container_).startup.profileId;
  in.currentProfileId = in.startupProfileId;
  in.selectedProfileId = in.startupProfileId;
  return in;
}

HomeScreenModel* AppContent::createHomeModel(QObject* page) {
  HomeScreenServices services;
  Router* router = &appRouter_->router();
  services.go = [router](const std::string& location) { router->go(location); };
  services.push = [router](const std::string& location) { router->push(location); };
  // Until the backend's error kinds are in this build: the server's sentence
  // for a failure it reported, the generic one otherwise; both can be retried.
  auto describe = [](std::exception_ptr, bool serverError) {
    const AppLocalizations& l10n = AppLocalizations::instance();
    return std::make_pair(serverError ? l10n.errorServerInternal() : l10n.errorGenericRetryHint(),
                          true);
  };
  return new HomeScreenModel(std::move(services), [this] { return homeInputs(); },
                             std::move(describe), page);
}

}  // namespace ombrix
