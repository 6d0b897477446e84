/*
 * Creates the two housekeeping services, gives each its dependencies and the container's clock,
 * and stops it when its cell is disposed. What a service needs from the start is watched, so a
 * change rebuilds it. What it needs only during a run is looked up through a container handle at
 * that moment.
 */
#include "providers/housekeeping_cells.h"

#include "providers/local_database_cells.h"
#include "providers/opensubtitles_cells.h"
#include "runtime/platform/sync_temp_workspace.h"
#include "runtime/state/container_handle.h"

namespace ombrix {

const state::Provider<std::shared_ptr<DbMaintenanceService>> appDbMaintenanceProvider(
    [](state::Ref& ref) {
      DbMaintenanceService::Dependencies deps;
      deps.database = ref.watch(appDatabaseProvider);
      deps.accounts = ref.watch(localAccountRepositoryProvider);
      deps.detailCache = ref.watch(localDetailCacheRepositoryProvider);
      deps.stremioCatalogCache = ref.watch(localStremioCatalogCacheRepositoryProvider);
      deps.stremioMetaCache = ref.watch(localStremioMetaCacheRepositoryProvider);
      // Captures a handle and not `ref`, because the callback runs after this build has returned.
      // Once the container is gone the purge ends without doing anything.
      deps.evictEpg = [handle =
                           state::ContainerHandle::of(ref.container())]() -> QCoro::Task<void> {
        if (!handle.isAlive()) co_return;
        // The local pointer keeps the guide service alive across the await below, even if its cell
        // is rebuilt meanwhile.
        std::shared_ptr<LocalEpgRefreshService> guide =
            handle.get().read(localEpgRefreshServiceProvider);
        auto purging = guide->purgeNow();
        co_await purging;
      };
      auto service = std::make_shared<DbMaintenanceService>(std::move(deps), ref.clock());
      ref.onDispose([service] { service->stop(); });
      return service;
    },
    state::ProviderOptions{}.named("appDbMaintenanceProvider"));

const state::Provider<std::shared_ptr<TempFileCleanupService>> tempFileCleanupProvider(
    [](state::Ref& ref) {
      TempFileCleanupService::Dependencies deps;
      deps.workspaceRoot = [] { return SyncTempWorkspace::root(); };
      // Looked up on each call and not watched, so a new subtitle storage does not rebuild the
      // sweep.
      deps.subtitles = [handle = state::ContainerHandle::of(ref.container())] {
        return handle.get().read(openSubtitlesSubStorageProvider);
      };
      auto service = std::make_shared<TempFileCleanupService>(std::move(deps), ref.clock());
      ref.onDispose([service] { service->stop(); });
      return service;
    },
    state::ProviderOptions{}.named("tempFileCleanupProvider"));

}  // namespace ombrix
