// The start-up sync's services over the application's cells: the reads and
// refreshes of cells, and the objects the cells hold, which the domain's
// workflow cannot reach by itself.

#include "base/async/async.h"
#include "core/sync/catalogue_publication_registry.h"
#include "providers/api_cells.h"
#include "providers/auth_cells.h"
#include "providers/boot_sync_cells.h"
#include "providers/catalog_background_sync_cells.h"
#include "providers/catalogue_sync_cells.h"
#include "providers/first_setup_cells.h"
#include "providers/local_database_cells.h"
#include "providers/popular_cells.h"
#include "providers/profile_cells.h"
#include "providers/profile_preferences_sync_cells.h"
#include "providers/refresh_groups.h"
#include "providers/source_cells.h"
#include "providers/stand_in_cells.h"

namespace ombrix {

namespace {

// Waits for the source list to load instead of taking what the cell holds now, and copies the
// profile-scoped list into the plain vector the workflow works with. A failed load is thrown to
// whoever awaits the task.
QCoro::Task<std::vector<Source>> readSources(state::ProviderContainer* container) {
  auto reading = container->read(sourcesProvider.future());
  const ProfileScopedList<Source> list = co_await std::move(reading);
  co_return std::vector<Source>(list.begin(), list.end());
}

QCoro::Task<Profile> readProfile(state::ProviderContainer* container) {
  auto reading = container->read(currentProfileProvider.future());
  co_return co_await std::move(reading);
}

// Awaits the cell's future only for its completion and drops any value. A failure still reaches
// the awaiting workflow.
QCoro::Task<void> waitPreferences(state::ProviderContainer* container) {
  auto reading = container->read(profilePreferencesSyncProvider.future());
  co_await std::move(reading);
}

// Takes the registry by value so that the coroutine itself keeps it alive until the publishing
// ends, since the caller passes a temporary. A null registry makes this a task that ends without
// work.
QCoro::Task<void> publish(std::shared_ptr<CataloguePublicationRegistry> registry) {
  if (registry) co_await registry->publish();
}

// What the cell holds when asked.
template <typename P>
auto readerOf(state::ProviderContainer* container, const P& provider) {
  // The provider is captured by reference, so pass only one that outlives the returned closure,
  // such as the namespace-level cells used below. The read happens at each call, so an object
  // rebuilt after the wiring is the one returned.
  return [container, &provider] { return container->read(provider); };
}

void wireSources(BootSyncServices& s, state::ProviderContainer* c) {
  s.watchSources = [c](const std::function<void(const std::vector<Source>&)>& onList) {
    // The subscription moves to the heap and goes out as an untyped pointer, so the workflow holds
    // the listening without knowing the cell's type.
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
  s.hydrateSortMetadata = [c](const std::vector<Source>& sources, bool interactive) {
    std::shared_ptr<SyncOrchestrator> orchestrator = c->read(syncOrchestratorProvider);
    const auto profile = c->read(currentProfileProvider).valueOrNull();
    // With no orchestrator or no known profile nothing is started, and the caller gets no sign of
    // it.
    if (!orchestrator || !profile) return;
    for (const Source& source : sources) {
      // Stays empty for background work; only an interactive call carries a context, with the
      // source's own name in it.
      std::optional<SyncExecutionContext> execution;
      if (interactive) {
        execution.emplace();
        execution->mode = SyncExecutionMode::interactive;
        execution->sourceName = source.name;
      }
      // Detached, so the loop starts one job per source without waiting for the one before, and
      // the caller returns before the jobs are done.
      detach(orchestrator->hydrateSortMetadata(execution, profile->id, source.id), "auto-sync");
    }
  };
}

void wireProfile(BootSyncServices& s, state::ProviderContainer* c) {
  s.currentProfile = [c] { return readProfile(c); };
  s.currentProfileIdNow = [c]() -> std::optional<std::string> {
    const auto value = c->read(currentProfileProvider);
    // Asked before the value, because a reloading cell can still hold the previous profile; during
    // a reload the answer is none, not the old id.
    if (value.isLoading()) return std::nullopt;
    if (const auto& profile = value.valueOrNull()) return profile->id;
    return std::nullopt;
  };
  s.signedInAccountId = [c]() -> std::optional<std::string> {
    const AuthState& auth = c->read(authProvider);
    if (auth.status != AuthStatus::authenticated || !auth.user) return std::nullopt;
    return auth.user->id;
  };
  s.profilePreferencesSync = [c] { return waitPreferences(c); };
}

void wireObjects(BootSyncServices& s, state::ProviderContainer* c) {
  s.backendClient = readerOf(c, backendClientProvider);
  s.syncCoordinator = readerOf(c, syncCoordinatorProvider);
  s.syncOrchestrator = readerOf(c, syncOrchestratorProvider);
  s.syncStateRepository = readerOf(c, localSourceSyncStateRepositoryProvider);
  s.contentSyncStateRepository = readerOf(c, localSourceContentSyncStateRepositoryProvider);
  s.syncRuntimeRepository = readerOf(c, syncRuntimeRepositoryProvider);
}

void wireRefreshes(BootSyncServices& s, state::ProviderContainer* c) {
  // The widest refresh: the source list is invalidated along with the catalogue group, while the
  // refresh after a push leaves the sources alone.
  s.invalidateFullCatalogue = [c] {
    c->invalidate(sourcesProvider);
    c->invalidateGroup(catalogueRefreshGroup);
  };
  s.invalidateLastSynced = [c](const std::string& sourceId) {
    c->invalidate(deviceLastSyncedProvider(sourceId));
  };
  s.publishCatalogue = [c] {
    // The group is invalidated first, so the publishing starts when the catalogue cells are
    // already marked stale.
    c->invalidateGroup(catalogueRefreshGroup);
    return publish(c->read(cataloguePublicationRegistryProvider));
  };
  s.invalidateAfterPush = [c] { c->invalidateGroup(catalogueRefreshGroup); };
}

void wireFirstSetup(BootSyncServices& s, state::ProviderContainer* c) {
  s.firstSetupImport = [c] { return c->read(firstSetupImportProvider); };
  s.completeFirstImport = [c](const FirstSetup& setup) {
    c->read(firstSetupProvider.notifier()).completeImport(setup);
  };
  s.warmPopularRails = [c] {
    // Both results are dropped; the reads are made for their effect of building the two cells
    // ahead of use.
    c->read(popularMoviesProvider);
    c->read(popularSeriesProvider);
  };
}

}  // namespace

// The closures keep a bare pointer to the container, so it must outlive the returned services and
// the tasks they start. Each helper fills its own fields, so their order does not matter.
BootSyncServices defaultBootSyncServices(state::ProviderContainer& root) {
  BootSyncServices s;
  wireSources(s, &root);
  wireProfile(s, &root);
  wireObjects(s, &root);
  wireRefreshes(s, &root);
  wireFirstSetup(s, &root);
  return s;
}

}  // namespace ombrix
