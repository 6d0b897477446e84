#include "app/app_content.h"

#include <QLocale>

#include "app/application_start.h"
#include "core/api/mutation_queue.h"
#include "core/async/clock.h"
#include "providers/api_providers.h"
#include "core/platform/connectivity.h"
#include "data/local/local_database_provider.h"
#include "core/player/native_player_presentation.h"
#include "l10n/app_localizations.h"
#include "l10n/app_locale_resolution.h"
#include "providers/app_locale.h"

namespace ombrix {

namespace {
const char* kPlaceholderPage = "screens/PlaceholderScreen.qml";
const char* kDebugLogPage = "screens/DebugLogScreen.qml";
}  // namespace

RouterConfig AppContent::placeholderRoutes() {
  RouterConfig config;
  for (const char* path : {"/login", "/home", "/profiles", "/onboarding"})
    config.routes.push_back(RouteDef{path, std::string(path).substr(1), kPlaceholderPage});
  config.routes.push_back(RouteDef{"/debug", "debug", kDebugLogPage});
  config.initialLocation = "/home";
  config.redirect = [](const RouterState& s) -> std::optional<std::string> {
    if (s.path == "/") return std::string("/home");
    return std::nullopt;
  };
  config.errorPage = kPlaceholderPage;
  return config;
}

AppContent::AppContent(DateTime startTime, std::optional<AppLocale> locale, QObject* parent)
    : QObject(parent) {
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(themeSessionDateProvider.overrideWithValue(startTime));
  overrides.push_back(appLocaleProvider.overrideWith(
      [locale] { return std::make_shared<AppLocaleNotifier>(locale); }));
  // The process's one backend client serves this container too.
  if (auto backend = appBackendClient()) {
    overrides.push_back(dioProvider.overrideWith([backend](state::Ref&) { return backend; }));
  }
  container_ = std::make_unique<state::ProviderContainer>(std::move(overrides));
  // Sign-in, registration and sign-out start a new guide refresh service.
  installLocalEpgRefreshInvalidation(*container_);
  router_ = std::make_unique<Router>(placeholderRoutes());
  routerModel_ = std::make_unique<RouterModel>(*router_);

  OmbrixAppHooks hooks;
  hooks.currentPath = [this] { return router_->state().path; };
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
  routerModel_.reset();
  router_.reset();
  container_.reset();
}

}  // namespace ombrix
