/*
 * Runs one unattended pass that brings the catalogue sources users enabled for background sync up
 * to date, profile by profile. The entry point at the end owns a small run record and passes it by
 * reference down through the profile loop to the per-source loop, which sets its flags. For a
 * profile, stored sync state is turned into plain facts, the due-work rules pick sources from
 * them, and the coordinator syncs those one after another. Failures are logged at the narrowest
 * level that can carry on: source, then profile, then the whole run. Listeners are told of new
 * catalogue data once, after the provider container is gone.
 */
#include "providers/catalog_background_sync_cells.h"

#include <QDebug>

#include "base/errors/errors.h"
#include "base/logging/log_categories.h"
#include "core/api/backend_client.h"
#include "core/api/profile_sync_tracker.h"
#include "core/preferences/token_storage.h"
#include "core/startup/startup_cache.h"
#include "core/sync/catalog_background_sync.h"
#include "core/sync/catalog_background_sync_settings.h"
#include "core/sync/sync_coordinator.h"
#include "providers/api_cells.h"
#include "providers/catalogue_sync_cells.h"
#include "providers/source_cells.h"
#include "runtime/logging/log_redaction.h"
#include "runtime/net/source_dns.h"

namespace ombrix {

namespace {

constexpr const char* kTag = "[catalog-background-sync] ";

// Needs a non-null pointer, since rethrowing a null one is undefined. The text of a standard
// exception passes through redaction because it ends up in the log.
std::string describeFailure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return redactLogText(e.what());
  } catch (...) {
    return "unknown error";
  }
}

// The inputs of the due-work rules, from the local sync-state rows.
struct LocalSyncFacts {
  std::set<std::string> syncedSourceIds;
  LastSyncedByType lastSyncedAtByType;
  std::map<std::string, DateTime> lastFailedAt;
  std::map<std::string, int64_t> syncedConnectionVersions;
  std::map<std::string, int64_t> syncedDefinitionVersions;
};

// Merges two levels of sync state: rows holds one record per source, contentRows one per source
// and content type. Where both know a source, the finer one decides its times.
LocalSyncFacts localSyncFacts(const std::map<std::string, LocalSourceSyncState>& rows,
                              const std::map<std::string, ContentSyncStates>& contentRows) {
  LocalSyncFacts facts;
  for (const auto& [sourceId, row] : rows) {
    if (row.lastSyncAt) {
      facts.syncedSourceIds.insert(sourceId);
      // The source-wide time stands in for every content type until the second loop finds finer
      // records for this source.
      for (CatalogueContentType type : allCatalogueContentTypes())
        facts.lastSyncedAtByType[sourceId][type] = *row.lastSyncAt;
    }
    if (row.lastSyncErrorAt) facts.lastFailedAt[sourceId] = *row.lastSyncErrorAt;
    if (row.lastSyncedConnectionVersion)
      facts.syncedConnectionVersions[sourceId] = *row.lastSyncedConnectionVersion;
    if (row.lastSyncedDefinitionVersion)
      facts.syncedDefinitionVersions[sourceId] = *row.lastSyncedDefinitionVersion;
  }
  for (const auto& [sourceId, states] : contentRows) {
    std::map<CatalogueContentType, DateTime> times;
    for (const auto& [type, state] : states)
      if (state.lastSyncAt) times[type] = *state.lastSyncAt;
    // Replaces the source's whole map instead of merging into it, so a type without its own time
    // counts as never synced. With a source row at 10:00 and content rows where only one type has
    // a time, 09:00, the result is that single entry at 09:00; the 10:00 stamps are gone. The
    // source still stays in syncedSourceIds.
    facts.lastSyncedAtByType[sourceId] = std::move(times);
  }
  return facts;
}

struct BackgroundRun {
  std::function<void(const std::string&)> print;
  // Set after any source sync completes and never cleared, so later failures or an early stop do
  // not suppress the notification.
  bool published = false;
  bool stopped = false;  // a foreground sync was asked for
};

// Throws when the state needed to plan the work cannot be had; the caller logs that and goes on to
// the next profile. Once the work list exists, a failing source sync costs only that source. The
// reference parameters must outlive the coroutine, which holds because the caller awaits it at
// once.
QCoro::Task<void> syncProfile(BackgroundRun& run, state::ProviderContainer& container,
                              const std::string& profileId, const std::set<std::string>& enabled,
                              DateTime startedAt,
                              const std::map<std::string, ContentSyncStates>& contentRows) {
  std::shared_ptr<BackendClient> client = container.read(backendClientProvider);
  if (!client) throw StateError("The backend client is not available");
  std::shared_ptr<LocalSourceSyncStateRepository> syncStates =
      container.read(localSourceSyncStateRepositoryProvider);
  std::shared_ptr<SyncCoordinator> coordinator = container.read(syncCoordinatorProvider);
  std::shared_ptr<LocalCatalogueSyncRuntimeRepository> runtime =
      container.read(syncRuntimeRepositoryProvider);

  auto readingCache = readSourcesCache(profileId);
  const std::optional<std::vector<Source>> cached = co_await std::move(readingCache);
  auto loading = loadBackgroundSyncSources(client->http(), profileId);
  const std::vector<Source> current = co_await std::move(loading);

  // Cached sources come first and the backend's follow, so an id found in both appears twice. No
  // cache counts as an empty list.
  std::vector<Source> known = cached.value_or(std::vector<Source>{});
  known.insert(known.end(), current.begin(), current.end());
  auto recovering = syncStates->recoverConnectionVersions(known);
  co_await std::move(recovering);

  // Read after the recovery above, so that versions it stores are part of the facts.
  auto readingRows = syncStates->getAllAsMap();
  const std::map<std::string, LocalSourceSyncState> rows = co_await std::move(readingRows);
  const LocalSyncFacts facts = localSyncFacts(rows, contentRows);
  // Only the backend's list: a source it no longer names is never synced.
  const std::vector<SourceSyncWorkItem> work = dueBackgroundSourceWork(
      current, enabled, facts.syncedConnectionVersions, facts.lastSyncedAtByType,
      facts.syncedDefinitionVersions, facts.lastFailedAt, facts.syncedSourceIds);

  for (const SourceSyncWorkItem& item : work) {
    // Asked before each source, so a foreground request takes effect between sources; a sync
    // already under way is awaited to its end.
    auto asking = runtime->hasForegroundRequest();
    if (co_await std::move(asking)) {
      run.stopped = true;
      co_return;
    }
    const std::string sourceId = item.source.id;
    // The enabled set was read at the start of the run and earlier syncs may have taken long, so
    // the setting is asked again right before use.
    auto checking = CatalogBackgroundSyncSettings::isEnabled(sourceId, profileId);
    if (!co_await std::move(checking)) continue;

    try {
      SyncOneOptions options;
      options.connectionVersion = item.source.connectionVersion;
      options.definitionVersion = item.source.definitionVersion;
      options.contentTypes = item.contentTypes;
      SyncExecutionContext execution;
      execution.mode = SyncExecutionMode::system;
      execution.sourceName = item.source.name;
      // The same start time goes to all profiles of the run, not the moment this source's turn
      // comes.
      execution.notBefore = startedAt;
      options.execution = execution;
      auto syncing = coordinator->syncOne(sourceId, profileId, options);
      co_await std::move(syncing);
    } catch (...) {
      // Continuing here skips both the profile marker and the published flag, so a failed source
      // is not reported as new data.
      run.print(kTag + sourceId + ": " + describeFailure(std::current_exception()));
      continue;
    }
    // Has its own handler because the catalogue sync has already succeeded: a failed reload or
    // marker is logged, and the source still counts as published.
    try {
      auto reloading = TokenStorage::sharedPrefs().reload();
      co_await std::move(reloading);
      auto marking = markSyncedForProfile(profileId, sourceId);
      co_await std::move(marking);
    } catch (...) {
      run.print(std::string(kTag) +
                "profile tracker update failed: " + describeFailure(std::current_exception()));
    }
    // Episode notifications have no local service on this desktop.
    run.published = true;
  }
}

QCoro::Task<void> runAllProfiles(BackgroundRun& run,
                                 CatalogBackgroundSyncEnvironment& environment) {
  auto loadingCache = StartupCache::load();
  co_await std::move(loadingCache);
  // Without tokens, or without any enabled source below, the run ends before a container is built.
  if (!StartupCache::hasTokens()) co_return;

  auto readingSettings = CatalogBackgroundSyncSettings::enabledSourcesByProfile();
  const std::map<std::string, std::set<std::string>> byProfile =
      co_await std::move(readingSettings);
  if (byProfile.empty()) co_return;

  initializeSourceDns(TokenStorage::sharedPrefs());
  auto container = std::make_unique<state::ProviderContainer>(
      environment.overrides ? environment.overrides() : std::vector<state::ProviderOverride>{});
  std::exception_ptr failure;
  try {
    const DateTime startedAt = DateTime::systemNow();
    std::shared_ptr<LocalSourceContentSyncStateRepository> contentStates =
        container->read(localSourceContentSyncStateRepositoryProvider);
    auto readingContent = contentStates->getAllBySource();
    const std::map<std::string, ContentSyncStates> contentRows = co_await std::move(readingContent);
    for (const auto& [profileId, enabled] : byProfile) {
      try {
        auto syncing = syncProfile(run, *container, profileId, enabled, startedAt, contentRows);
        co_await std::move(syncing);
      } catch (...) {
        run.print(kTag + std::string("profile ") + profileId + ": " +
                  describeFailure(std::current_exception()));
      }
      // Leaves the remaining profiles untouched too, since the stop request concerns the whole
      // run.
      if (run.stopped) break;
    }
  } catch (...) {
    // Kept for later because co_await is not allowed inside a catch block, and the container must
    // be disposed of asynchronously before the error travels on.
    failure = std::current_exception();
  }
  auto disposing = container->dispose();
  co_await std::move(disposing);
  container.reset();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

// Returns true on every outcome it handles, including no tokens, an early stop and a logged
// failure, so the result does not tell whether anything was synced. The environment is taken by
// value to live in this coroutine's frame while the inner ones refer to it.
QCoro::Task<bool> runCatalogBackgroundSync(CatalogBackgroundSyncEnvironment environment) {
  BackgroundRun run;
  run.print = environment.print ? environment.print : [](const std::string& line) {
    qCDebug(lcSync).noquote() << QString::fromStdString(line);
  };
  try {
    auto running = runAllProfiles(run, environment);
    co_await std::move(running);
  } catch (...) {
    run.print(std::string(kTag) + "skipped: " + describeFailure(std::current_exception()));
  }
  if (run.published) notifyCatalogPublication();
  co_return true;
}

}  // namespace ombrix
