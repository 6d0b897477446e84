/*
 * Connects the TMDB check to a container. It gathers the repository, database, backend client and
 * clock the check works with, adds two callbacks that go back to the container when they are
 * called, and starts the check detached from the caller.
 */
#include "providers/tmdb_validate_cells.h"

#include <QDebug>

#include "base/async/async.h"
#include "base/logging/log_categories.h"
#include "core/sync/sync_orchestrator.h"
#include "providers/api_cells.h"
#include "providers/catalogue_sync_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "runtime/state/container_handle.h"

namespace ombrix {

TmdbValidationServices tmdbValidationServices(state::ProviderContainer& container) {
  TmdbValidationServices services;
  services.channels = container.read(localChannelRepositoryProvider);
  services.database = container.read(appDatabaseProvider);
  services.backend = container.read(backendClientProvider);
  // Borrowed from the container, not owned by the services.
  services.clock = &container.clock();
  // Looks the profile up at each call, so a switch made after the services were gathered is seen.
  services.currentProfileId =
      [handle = state::ContainerHandle::of(container)]() -> QCoro::Task<std::string> {
    auto reading = handle.get().read(currentProfileProvider.future());
    const Profile profile = co_await std::move(reading);
    co_return profile.id;
  };
  // The sync's own migration, which queues a transient failure offline.
  services.migrateHistory = [handle = state::ContainerHandle::of(container)](
                                nlohmann::json migrations,
                                std::string profileId) -> QCoro::Task<void> {
    // With the container gone the migration ends quietly, without a request.
    if (!handle.isAlive()) co_return;
    std::shared_ptr<SyncOrchestrator> orchestrator = handle.get().read(syncOrchestratorProvider);
    auto migrating =
        orchestrator->tmdbEnrichment().migrateWatchHistoryTmdb(std::move(migrations), profileId);
    co_await std::move(migrating);
  };
  return services;
}

void startTmdbValidation(state::ProviderContainer& container, std::string channelId) {
  TmdbValidationServices services;
  // Covers only the gathering; a standard exception there costs the check, not the playback that
  // asked for it.
  try {
    services = tmdbValidationServices(container);
  } catch (const std::exception& e) {
    qCDebug(lcTmdb).noquote() << "[tmdb-validate] skipped for" << QString::fromStdString(channelId)
                              << ":" << e.what();
    return;
  }
  // Services and id move into the task, which outlives this function.
  detach(ensureTmdbValidated(std::move(services), std::move(channelId)), "tmdb-validate");
}

}  // namespace ombrix
