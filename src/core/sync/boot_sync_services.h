#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "base/async/clock.h"
#include "base/time/date_time.h"
#include "core/sources/source.h"
#include "core/sources/sync_progress.h"
#include "core/startup/first_setup.h"
#include "core/sync/source_actions.h"
#include "data/local/repositories/local_source_content_sync_state_repository.h"
#include "data/local/tables/local_source_sync_states.h"
#include "models/profile.h"
#include "runtime/state/value_stream.h"

namespace ombrix {

class AppLifecycleTracker;
class BackendClient;
class LocalCatalogueSyncRuntimeRepository;
class LocalSourceSyncStateRepository;
class SyncCoordinator;
class SyncOrchestrator;

// What the start-up sync takes from the layers above the domain, and the
// stand-ins tests put in place of its own routes. The application's value
// (`defaultBootSyncServices` in the cells) sets the cell reads and the
// objects; everything else the sync reaches by itself (BootSyncEnvironment).
struct BootSyncServices {
  Clock* clock = nullptr;                    // every delay and timer; none: the container's clock
  AppLifecycleTracker* lifecycle = nullptr;  // none: the process tracker
  bool registerPublicationPort = true;

  // ---- The cells. None: the step is left out (a read finds nothing).

  // Calls back with every list the profile's source cell holds, the first at
  // once; the handle ends the watching.
  std::function<std::shared_ptr<void>(std::function<void(const std::vector<Source>&)>)>
      watchSources;
  std::function<QCoro::Task<std::vector<Source>>()> sources;  // required
  std::function<QCoro::Task<Profile>()> currentProfile;       // required
  // What the profile cell holds now (none while it loads).
  std::function<std::optional<std::string>()> currentProfileIdNow;
  std::function<std::optional<std::string>()> signedInAccountId;
  // Completes once the profile's preferences were pulled.
  std::function<QCoro::Task<void>()> profilePreferencesSync;
  // Starts the sort metadata of every source, without waiting.
  std::function<void(const std::vector<Source>&, bool interactive)> hydrateSortMetadata;
  // The cells that show catalogue content, after a foreground gate.
  std::function<void()> invalidateFullCatalogue;
  // A source's last-synced cell, after background work.
  std::function<void(const std::string& sourceId)> invalidateLastSynced;
  // Makes every registered catalogue reader reload.
  std::function<QCoro::Task<void>()> publishCatalogue;
  // The rails that depend on pushed user catalogues.
  std::function<void()> invalidateAfterPush;
  std::function<std::optional<FirstSetup>()> firstSetupImport;
  std::function<void(const FirstSetup&)> completeFirstImport;
  // Starts loading the popular rails after a first import.
  std::function<void()> warmPopularRails;

  // ---- The objects behind the sync's own routes, asked for at every use
  // (their cells may hand out new ones). Needed only where no stand-in
  // below replaces the route.
  std::function<std::shared_ptr<BackendClient>()> backendClient;
  std::function<std::shared_ptr<SyncCoordinator>()> syncCoordinator;
  std::function<std::shared_ptr<SyncOrchestrator>()> syncOrchestrator;
  std::function<std::shared_ptr<LocalSourceSyncStateRepository>()> syncStateRepository;
  std::function<std::shared_ptr<LocalSourceContentSyncStateRepository>()>
      contentSyncStateRepository;
  std::function<std::shared_ptr<LocalCatalogueSyncRuntimeRepository>()> syncRuntimeRepository;

  // ---- Stand-ins for the sync's own routes; none: the route named.

  // The debug console.
  std::function<void(const std::string&)> print;
  // The application log, tag "auto-sync".
  std::function<void(const std::string& message, const nlohmann::ordered_json& data)> logInfo;
  std::function<void(const std::string& message, const nlohmann::ordered_json& data)> logWarning;
  // The sync state repository's rows by source.
  std::function<QCoro::Task<std::map<std::string, LocalSourceSyncState>>()> localSyncStates;
  // The profile sync tracker.
  std::function<QCoro::Task<std::set<std::string>>(std::string profileId)> profileSyncedIds;
  std::function<QCoro::Task<void>(std::string profileId, std::string sourceId)>
      markSyncedForProfile;
  // The content sync state repository's rows by source.
  std::function<QCoro::Task<std::map<std::string, ContentSyncStates>>()> contentSyncStates;
  // The background sync settings.
  std::function<QCoro::Task<void>(std::vector<Source>, std::string profileId)>
      registerBackgroundSources;
  std::function<QCoro::Task<std::set<std::string>>(std::string profileId)> backgroundSourceIds;
  std::function<QCoro::Task<bool>(std::string sourceId, std::string profileId)> backgroundEnabled;
  // The orchestrator's push of the local user catalogue; the number of items pushed.
  std::function<QCoro::Task<int64_t>(std::string profileId, std::string sourceId)>
      pushUserCatalogFromLocal;
  // Source actions over the backend client, the coordinator, the
  // orchestrator and the sync state repository.
  std::function<state::ValueStream<SyncProgress>(const std::string& profileId, const Source& source,
                                                 SyncWithProgressOptions options)>
      syncWithProgress;
  // The sync state repository.
  std::function<QCoro::Task<void>(std::string sourceId, std::string message)> markError;
  // Every sync state row's last sync time.
  std::function<QCoro::Task<std::map<std::string, std::optional<DateTime>>>()> publicationSnapshot;
  // The sync runtime repository (the sync lease table). Clearing with no
  // account or profile clears every marker.
  std::function<QCoro::Task<void>(std::string accountId, std::string profileId)> markForeground;
  std::function<QCoro::Task<void>(std::optional<std::string> accountId,
                                  std::optional<std::string> profileId)>
      clearForeground;
  std::function<QCoro::Task<void>()> revokeSession;
  // The backend client's response cache.
  std::function<QCoro::Task<void>()> clearResponseCache;
};

}  // namespace ombrix
