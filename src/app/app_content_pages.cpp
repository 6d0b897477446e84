/*
 * Builds the view models of pages and tabs and gives them services, mostly callbacks into the
 * router and the state container. Home and the main shell also get a function that gathers a fresh
 * snapshot of their inputs, while subscriptions to the cells behind it call inputsChanged() on the
 * model. A cell newly read in a snapshot therefore needs a matching subscription in the create
 * method, or its changes go unannounced. Callbacks hold raw router and container pointers, so both
 * must outlive the models, which take the page or view as their parent.
 */
#include "app/app_content.h"

#include <QCoreApplication>
#include <QPointer>

#include "app/catalogue/catalogue_services.h"
#include "app/kit/kids_profile_exit_guard.h"
#include "app/live/live_tab_hosts.h"
#include "app/routes/router_cells.h"
#include "base/async/async.h"
#include "core/api/api_error.h"
#include "core/api/api_health.h"
#include "core/api/auth_state.h"
#include "core/api/cache_service.h"
#include "core/startup/startup_cache.h"
#include "providers/announcement_cells.h"
#include "providers/appearance_cells.h"
#include "providers/auth_cells.h"
#include "providers/catalogue_configuration_cells.h"
#include "providers/catalogue_sync_cells.h"
#include "providers/catchup_cells.h"
#include "providers/disclaimer_cells.h"
#include "providers/first_setup_cells.h"
#include "providers/home_feed_cells.h"
#include "providers/live_browse_cells.h"
#include "providers/local_database_cells.h"
#include "providers/menu_customization_cells.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"
#include "providers/seasonal_theme_cells.h"
#include "providers/source_cells.h"
#include "providers/stand_in_cells.h"
#include "providers/tmdb_enrichment_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/platform_utils.h"

// The models of the pages the content makes: Home, the main shell, its tabs,
// sign-in and password reset.

namespace ombrix {

// The source list can arrive in three forms. Signed out, it is an empty list that is not loading;
// signed in without a value, it is unset; signed in with a value, it holds the ids in list order.
// Keeping unset apart from empty lets the page tell "not known" from "there are none".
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
  // Calls the function held by the provider instead of reading the start-up data directly, so an
  // override of that provider also decides this id.
  in.startupProfileId =
      container_->read(redirectInputsReaderProvider)(*container_).startup.profileId;
  // The current profile (the previous one while it reloads or failed).
  if (const auto current = container_->read(signedInCurrentProfileProvider)) {
    // An id can be present while the profile is unsettled; the flag distinguishes a confirmed id
    // from one carried over from an earlier load. Without a current profile both fields keep their
    // defaults.
    if (const auto& profile = current->valueOrNull()) in.currentProfileId = profile->id;
    in.currentProfileUnsettled = current->isLoading() || current->hasError();
  }
  in.selectionEpoch = container_->read(profileSelectionEpochProvider);
  in.selectedProfileId = container_->read(selectedProfileIdProvider);
  // This comes from the start-up cache and not from a cell, so none of the subscriptions announces
  // a change; a new value is seen when the next snapshot is taken.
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
  // A missing exception must be caught here, because rethrowing a null exception_ptr is undefined
  // behaviour. The serverError flag takes precedence: an exception passed along with it is not
  // examined.
  if (serverError || !error) {
    return of(
        ApiError(ApiErrorKind::server, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
  }
  try {
    // Rethrowing gives the stored exception its type back, so the handlers can sort it. An HTTP
    // failure is converted to an ApiError, an ApiError is used as it is, and any other type
    // becomes the unknown kind, so even an unforeseen error gets a sentence and a retry flag.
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
  // The callback returns without waiting for the sign-out. The page learns of the result through
  // the subscription to authProvider.
  services.logout = [container] {
    detach(container->read(authProvider.notifier()).logout(), "auth");
  };
  services.clearSelectedProfile = [container] {
    container->read(selectedProfileIdProvider.notifier()).clear();
  };
  services.reloadSources = [container] { container->invalidate(sourcesProvider); };
  services.readSourcesCache =
      [](std::string profileId) -> QCoro::Task<std::optional<std::vector<std::string>>> {
    // The id is a by-value parameter, so the coroutine keeps its own copy across the suspension. A
    // missing cache entry stays nullopt, whereas a cached list without sources becomes an empty
    // vector.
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
    // The variadic parameters let one lambda serve cells of different value types. Their values
    // are ignored because homeInputs() reads the cells itself. The QPointer turns null when the
    // model is destroyed, which makes a late notification do nothing.
    if (model) model->inputsChanged();
  };
  std::vector<state::ProviderSubscription> subscriptions;
  subscriptions.push_back(container->listen(authProvider, changed));
  subscriptions.push_back(container->listen(sourcesStateProvider, changed));
  subscriptions.push_back(container->listen(signedInCurrentProfileProvider, changed));
  subscriptions.push_back(container->listen(profileSelectionEpochProvider, changed));
  subscriptions.push_back(container->listen(selectedProfileIdProvider, changed));
  subscriptions.push_back(container->listen(currentFirstSetupProvider, changed));
  // The model takes over the subscriptions, so they need no member in AppContent and several Home
  // pages can each follow the cells on their own.
  model->keep(std::move(subscriptions));
  return model;
}

namespace {

// "pt_BR" → "pt-BR".
std::string currentLanguageTag() {
  QString name = AppLocalizations::instance().localeName();
  name.replace(QLatin1Char('_'), QLatin1Char('-'));
  // An empty locale name falls back to "en", so callers get a usable tag in every case.
  return name.isEmpty() ? std::string("en") : name.toStdString();
}

std::string currentLanguageCode() {
  const std::string tag = currentLanguageTag();
  // Cuts the tag at the first hyphen: "pt-BR" gives "pt". For a tag without one, such as "en",
  // find returns npos and substr then yields the whole string.
  return tag.substr(0, tag.find('-'));
}

}  // namespace

MainShellInputs AppContent::mainShellInputs() {
  state::ProviderContainer& c = *container_;
  MainShellInputs in;
  const auto sources = c.read(sourcesProvider);
  in.sourcesLoading = sources.isLoading();
  // As in homeInputs(), the list stays unset until there is a value. Each source is reduced to its
  // sync flags, so the shell does not receive the sources themselves.
  if (const auto& list = sources.valueOrNull()) {
    std::vector<SourceSyncFlags> flags;
    flags.reserve(list->size());
    for (const Source& source : *list) flags.push_back(sourceSyncFlags(source));
    in.sources = std::move(flags);
  }
  in.addons = c.read(stremioAddonsProvider).valueOrNull();
  // A menu that is loading or failed without a value becomes a default MenuCustomization, so the
  // shell has a menu to work with from the first snapshot.
  in.menu = c.read(menuCustomizationProvider).valueOrNull().value_or(MenuCustomization{});
  in.floatingDock = c.read(floatingNavbarProvider);
  in.visualTheme = c.read(visualThemeProvider);
  in.latestProgress = c.read(syncProgressStreamProvider).valueOrNull();
  in.tmdbProgress = c.read(tmdbEnrichmentProgressProvider).valueOrNull();
  const auto profile = c.read(currentProfileProvider);
  // A failed profile is left out even if the cell still carries an earlier value. This differs
  // from homeInputs(), which keeps the earlier id and marks it unsettled.
  if (!profile.hasError()) in.profile = profile.valueOrNull();
  // Reduces the featured channels to whether there are any. The cell is keyed by language code, so
  // "pt-BR" and "pt-PT" both read the entry for "pt".
  in.heroItems = !c.read(homeFeaturedChannelsProvider(currentLanguageCode())).empty();
  const auto device = PlatformUtils::playbackProfileCached();
  // As long as no playback profile is cached, the device counts as not low on memory.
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
  // Time comes from the container's clock rather than the system's, so a container with another
  // clock also sets the time the shell sees.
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
  // The cell family has one cell per language code. The key must match the one mainShellInputs()
  // reads, since a subscription to one language's cell says nothing about another's. It is fixed
  // when the model is built.
  subscriptions.push_back(
      container->listen(homeFeaturedChannelsProvider(currentLanguageCode()), changed));
  model->keep(std::move(subscriptions));
  // Starts the first pass explicitly once the subscriptions are in place, instead of waiting for a
  // cell to change.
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
  // The lambda copies openLive because the catalogue services are a local that ends with this
  // method. The sections have no value for the fourth argument, so nullopt is passed for it.
  s.sections.openLive = [openLive = catalogue.openLive](const Channel& channel,
                                                        std::vector<Channel> channels,
                                                        std::string title) {
    openLive(channel, std::move(channels), std::move(title), std::nullopt);
  };
  // Language and TV mode are copied as values here, so this model keeps what held when it was
  // built.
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
  // Passes the function itself, not its result, so the tag is looked up at the time of the call
  // and follows a language changed while the page is open.
  services.languageTag = &currentLanguageTag;
  return new LoginViewModel(*container_, std::move(services), signup, page);
}

ForgotPasswordViewModel* AppContent::createForgotPasswordModel(QObject* page,
                                                               const QVariant& email) {
  ForgotPasswordServices services;
  state::ProviderContainer* container = container_.get();
  // Returns the request's task instead of detaching it as the Home sign-out does, so the model can
  // await it and handle its outcome.
  services.requestReset = [container](std::string address, std::string locale) {
    return container->read(authProvider.notifier())
        .requestPasswordReset(std::move(address), std::move(locale));
  };
  Router* router = &appRouter_->router();
  services.replace = [router](const std::string& location) { router->replace(location); };
  services.languageCode = &currentLanguageCode;
  std::optional<QString> initial;
  // The check is on the exact type: undefined, null or a number gives no initial address instead
  // of being converted to text. An empty string still counts as a given value.
  if (email.typeId() == QMetaType::QString) initial = email.toString();
  return new ForgotPasswordViewModel(std::move(services), initial, page);
}

CatchupChannelsModel* AppContent::createCatchupChannelsModel(QObject* view) {
  return new CatchupChannelsModel(
      CatchupChannelsServices{.container = container_.get(), .tv = PlatformUtils::isTVCached()},
      view);
}

CatalogueTabModel* AppContent::createCatalogueTabModel(const QString& type, QObject* view) {
  // Any type other than exactly "series" opens the Movies tab, so "Series" or a misspelling ends
  // up there as well.
  return new CatalogueTabModel(appCatalogueServices(*this, view),
                               type == QLatin1String("series") ? "series" : "movie", view);
}

LiveTabModel* AppContent::createLiveTabModel(QObject* view) {
  // Both pickers are passed as they are now, and they are null until installOverlays() has run, so
  // that must come before the first Live tab.
  return new LiveTabModel(appLiveTabServices(*container_, appRouter_->router(), liveQualityPicker_,
                                             liveAddonStreamPicker_),
                          view);
}

}  // namespace ombrix
