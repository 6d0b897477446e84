// The start-up sync's services over the application's cells.

#include <QDebug>

#include "base/async/async.h"
#include "core/api/backend_client.h"
#include "core/api/cache_service.h"
#include "core/api/profile_sync_tracker.h"
#include "core/api/token_refresh.h"
#include "core/preferences/token_storage.h"
#include "core/startup/startup_cache.h"
#include "core/sync/catalog_background_sync.h"
#include "core/sync/catalog_background_sync_settings.h"
#include "core/sync/catalogue_publication_registry.h"
#include "core/sync/sync_coordinator.h"
#include "core/sync/sync_orchestrator.h"
#include "data/local/repositories/local_catalogue_sync_runtime_repository.h"
#include "data/local/repositories/local_source_sync_state_repository.h"
#include "providers/api_cells.h"
#include "providers/auth_cells.h"
#include "providers/boot_sync_cells.h"
#include "providers/catalog_background_sync_cells.h"
#include "providers/catalogue_sync_cells.h"
#include "providers/first_setup_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/profile_preferences_sync_cells.h"
#include "providers/refresh_groups.h"
#include "providers/source_cells.h"
#include "providers/stand_in_cells.h"
#include "runtime/logging/app_logger.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix {

namespace {

// A gate's source actions, with the cells' objects they point into.
struct GateActions {
  std::shared_ptr<BackendClient> client;
  std::shared_ptr<SyncCoordinator> coordinator;
  std::shared_ptr<SyncOrchestrator> orchestrator;
  std::unique_ptr<SourceActions> actions;
};

QCoro::Task<std::vector<Source>> readSources(state::ProviderContainer* container) {
  auto reading = container->read(sourcesProvider.future());
  const ProfileScopedList<Source> list = co_await std::move(reading);
  co_return std::vector<Source>(list.begin(), list.end());
}

QCoro::Task<Profile> readProfile(state::ProviderContainer* container) {
  auto reading = container->read(currentProfileProvider.future());
  co_return co_await std::move(reading);
}

QCoro::Task<void> waitPreferences(state::ProviderContainer* container) {
  auto reading = container->read(profilePreferencesSyncProvider.future());
  co_await std::move(reading);
}

QCoro::Task<int64_t> pushFromLocal(std::shared_ptr<SyncOrchestrator> orchestrator,
                                   std::string profileId, std::string sourceId) {
  auto pushing = orchestrator->pushUserCatalogFromLocal(profileId, sourceId);
  const SyncResult result = co_await std::move(pushing);
  co_return result.items;
}

QCoro::Task<std::map<std::string, std::optional<DateTime>>> readSnapshot(
    std::shared_ptr<LocalSourceSyncStateRepository> repository) {
  auto reading = repository->getAllAsMap();
  const auto rows = co_await std::move(reading);
  std::map<std::string, std::optional<DateTime>> out;
  for (const auto& [id, row] : rows) out[id] = row.lastSyncAt;
  co_return out;
}

QCoro::Task<void> publish(std::shared_ptr<CataloguePublicationRegistry> registry) {
  if (registry) co_await registry->publish();
}

}  // namespace

BootSyncServices defaultBootSyncServices(state::ProviderContainer& root) {
  state::ProviderContainer* c = &root;
  BootSyncServices s;
  s.print = [](const std::string& line) { qDebug().noquote() << QString::fromStdString(line); };
  s.logInfo = [](const std::string& message, const nlohmann::ordered_json& data) {
    AppLogger::instance().info("auto-sync", message, data);
  };
  s.logWarning = [](const std::string& message, const nlohmann::ordered_json& data) {
    AppLogger::instance().warning("auto-sync", message, data);
  };
  s.isTv = [] { return PlatformUtils::isTVCached(); };

  s.watchSources = [c](const std::function<void(const std::vector<Source>&)>& onList) {
    auto subscription = std::make_shared<state::ProviderSubscription>(c->listen(
        sourcesProvider,
        [onList](const state::AsyncValue<ProfileScopedList<Source>>& value) {
          // While loading or after a failure: the last list it held.
          if (const auto& list = value.valueOrNull())
            onList(std::vector<Source>(list->begin(), list->end()));
        },
        true));
    return std::shared_ptr<void>(subscription);
  };
  s.sources = [c] { return readSources(c); };
  s.currentProfile = [c] { return readProfile(c); };
  s.currentProfileIdNow = [c]() -> std::optional<std::string> {
    const auto value = c->read(currentProfileProvider);
    if (value.isLoading()) return std::nullopt;
    if (const auto& profile = value.valueOrNull()) return profile->id;
    return std::nullopt;
  };
  s.signedInAccountId = [c]() -> std::optional<std::string> {
    const AuthState& auth = c->read(authProvider);
    if (auth.status != AuthStatus::authenticated || !auth.user) return std::nullopt;
    return auth.user->id;
  };

  s.localSyncStates = [c] {
    return c->read(localSourceSyncStateRepositoryProvider)->getAllAsMap();
  };
  s.profileSyncedIds = [](std::string profileId) {
    return getSyncedSourceIdsForProfile(std::move(profileId));
  };
  s.contentSyncStates = [c] {
    return c->read(localSourceContentSyncStateRepositoryProvider)->getAllBySource();
  };

  s.profilePreferencesSync = [c] { return waitPreferences(c); };
  s.registerBackgroundSources = [](std::vector<Source> sources, std::string profileId) {
    return CatalogBackgroundSyncSettings::registerSources(std::move(sources), std::move(profileId));
  };
  s.backgroundSourceIds = [](std::string profileId) {
    return CatalogBackgroundSyncSettings::enabledSourceIds(std::move(profileId));
  };
  s.backgroundEnabled = [](std::string sourceId, std::string profileId) {
    return CatalogBackgroundSyncSettings::isEnabled(std::move(sourceId), std::move(profileId));
  };

  s.hydrateSortMetadata = [c](const std::vector<Source>& sources, bool interactive) {
    std::shared_ptr<SyncOrchestrator> orchestrator = c->read(syncOrchestratorProvider);
    const auto profile = c->read(currentProfileProvider).valueOrNull();
    if (!orchestrator || !profile) return;
    for (const Source& source : sources) {
      std::optional<SyncExecutionContext> execution;
      if (interactive) {
        execution.emplace();
        execution->mode = SyncExecutionMode::interactive;
        execution->sourceName = source.name;
      }
      detach(orchestrator->hydrateSortMetadata(execution, profile->id, source.id), "auto-sync");
    }
  };
  s.pushUserCatalogFromLocal = [c](std::string profileId, std::string sourceId) {
    return pushFromLocal(c->read(syncOrchestratorProvider), std::move(profileId),
                         std::move(sourceId));
  };
  s.markSyncedForProfile = [](std::string profileId, std::string sourceId) {
    return markSyncedForProfile(std::move(profileId), std::move(sourceId));
  };
  s.syncWithProgress = [c](const std::string& profileId, const Source& source,
                           const SyncWithProgressOptions& options) {
    auto owner = std::make_shared<GateActions>();
    owner->client = c->read(backendClientProvider);
    if (!owner->client) throw StateError("The backend client is not available");
    owner->coordinator = c->read(syncCoordinatorProvider);
    owner->orchestrator = c->read(syncOrchestratorProvider);
    owner->actions = std::make_unique<SourceActions>(
        owner->client->http(), profileId, *owner->coordinator, *owner->orchestrator,
        c->read(localSourceSyncStateRepositoryProvider));
    state::ValueStream<SyncProgress> inner =
        owner->actions->syncWithProgress(source.id, source, options);
    return state::ValueStream<SyncProgress>(
        [owner, inner](state::StreamObserver<SyncProgress> observer) {
          auto subscription =
              std::make_shared<state::StreamSubscription>(inner.listen(std::move(observer)));
          return state::StreamSubscription([owner, subscription] { subscription->cancel(); });
        });
  };
  s.markError = [c](std::string sourceId, std::string message) {
    return c->read(localSourceSyncStateRepositoryProvider)
        ->markError(std::move(sourceId), std::move(message));
  };

  s.markForeground = [c](std::string accountId, std::string profileId) {
    return c->read(syncRuntimeRepositoryProvider)
        ->markForeground(std::move(accountId), std::move(profileId));
  };
  s.clearForeground = [c](std::optional<std::string> accountId,
                          std::optional<std::string> profileId) {
    return c->read(syncRuntimeRepositoryProvider)
        ->clearForeground(std::move(accountId), std::move(profileId));
  };
  s.revokeSession = [c] { return c->read(syncRuntimeRepositoryProvider)->revokeSession(); };
  auto keepAlive = std::make_shared<CatalogSyncKeepAlive>();
  s.startKeepAlive = [keepAlive](std::string title, std::string text) {
    return keepAlive->start(std::move(title), std::move(text));
  };
  s.stopKeepAlive = [keepAlive] { return keepAlive->stop(); };

  s.publicationSnapshot = [c] {
    return readSnapshot(c->read(localSourceSyncStateRepositoryProvider));
  };
  s.clearResponseCache = [] { return CacheService::clear(); };
  s.invalidateFullCatalogue = [c] {
    c->invalidate(sourcesProvider);
    c->invalidateGroup(catalogueRefreshGroup);
  };
  s.invalidateLastSynced = [c](const std::string& sourceId) {
    c->invalidate(deviceLastSyncedProvider(sourceId));
  };
  s.publishCatalogue = [c] {
    c->invalidateGroup(catalogueRefreshGroup);
    return publish(c->read(cataloguePublicationRegistryProvider));
  };
  s.invalidateAfterPush = [c] { c->invalidateGroup(catalogueRefreshGroup); };

  s.firstSetupImport = [c] { return c->read(firstSetupImportProvider); };
  s.completeFirstImport = [c](const FirstSetup& setup) {
    c->read(firstSetupProvider.notifier()).completeImport(setup);
  };
  s.warmPopularRails = [c] {
    c->read(popularMoviesProvider);
    c->read(popularSeriesProvider);
  };
  s.pendingCustomization = [] { return StartupCache::pendingProfileCustomization(); };
  s.cachedTokenOwner = [] {
    return accountOwnerFromAccessToken(TokenStorage::cachedAccessToken());
  };
  return s;
}

}  // namespace ombrix
