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
#include "core/startup/startup_hints.h"
#include "core/sync/source_actions.h"
#include "data/local/repositories/local_source_content_sync_state_repository.h"
#include "data/local/tables/local_source_sync_states.h"
#include "models/profile.h"
#include "runtime/state/value_stream.h"

namespace ombrix {

class AppLifecycleTracker;

// Everything the start-up sync reads and changes outside itself. The
// application's value (`defaultBootSyncServices` in the cells) goes through
// the real cells and repositories; tests put tables of fakes in its place.
struct BootSyncServices {
  Clock* clock = nullptr;                    // every delay and timer; none: the container's clock
  AppLifecycleTracker* lifecycle = nullptr;  // none: the process tracker
  std::function<void(const std::string&)> print;  // debug console
  // The application log, tag "auto-sync".
  std::function<void(const std::string& message, const nlohmann::ordered_json& data)> logInfo;
  std::function<void(const std::string& message, const nlohmann::ordered_json& data)> logWarning;
  std::function<bool()> isTv;
  bool registerPublicationPort = true;

  // The current profile, its sources and the signed-in account.
  // Calls back with every list the profile's source cell holds, the first at
  // once; the handle ends the watching.
  std::function<std::shared_ptr<void>(std::function<void(const std::vector<Source>&)>)>
      watchSources;
  std::function<QCoro::Task<std::vector<Source>>()> sources;
  std::function<QCoro::Task<Profile>()> currentProfile;
  // What the profile cell holds now (none while it loads).
  std::function<std::optional<std::string>()> currentProfileIdNow;
  std::function<std::optional<std::string>()> signedInAccountId;

  // The local sync picture.
  std::function<QCoro::Task<std::map<std::string, LocalSourceSyncState>>()> localSyncStates;
  std::function<QCoro::Task<std::set<std::string>>(std::string profileId)> profileSyncedIds;
  std::function<QCoro::Task<std::map<std::string, ContentSyncStates>>()> contentSyncStates;

  // Background-sync settings.
  std::function<QCoro::Task<void>()> profilePreferencesSync;
  std::function<QCoro::Task<void>(std::vector<Source>, std::string profileId)>
      registerBackgroundSources;
  std::function<QCoro::Task<std::set<std::string>>(std::string profileId)> backgroundSourceIds;
  std::function<QCoro::Task<bool>(std::string sourceId, std::string profileId)> backgroundEnabled;

  // Sync work.
  std::function<void(const std::vector<Source>&, bool interactive)> hydrateSortMetadata;
  // The number of items pushed.
  std::function<QCoro::Task<int64_t>(std::string profileId, std::string sourceId)>
      pushUserCatalogFromLocal;
  std::function<QCoro::Task<void>(std::string profileId, std::string sourceId)>
      markSyncedForProfile;
  std::function<state::ValueStream<SyncProgress>(const std::string& profileId, const Source& source,
                                                 SyncWithProgressOptions options)>
      syncWithProgress;
  std::function<QCoro::Task<void>(std::string sourceId, std::string message)> markError;

  // The sync lease table.
  std::function<QCoro::Task<void>(std::string accountId, std::string profileId)> markForeground;
  // None: every marker.
  std::function<QCoro::Task<void>(std::optional<std::string> accountId,
                                  std::optional<std::string> profileId)>
      clearForeground;
  std::function<QCoro::Task<void>()> revokeSession;
  std::function<QCoro::Task<bool>(std::string title, std::string text)> startKeepAlive;
  std::function<QCoro::Task<void>()> stopKeepAlive;

  // Publication checks and refreshes.
  std::function<QCoro::Task<std::map<std::string, std::optional<DateTime>>>()> publicationSnapshot;
  std::function<QCoro::Task<void>()> clearResponseCache;
  // The cells that show catalogue content, after a foreground gate.
  std::function<void()> invalidateFullCatalogue;
  // A source's last-synced cell, after background work.
  std::function<void(const std::string& sourceId)> invalidateLastSynced;
  // Makes every registered catalogue reader reload.
  std::function<QCoro::Task<void>()> publishCatalogue;
  // The rails that depend on pushed user catalogues.
  std::function<void()> invalidateAfterPush;

  // First setup.
  std::function<std::optional<FirstSetup>()> firstSetupImport;
  std::function<void(const FirstSetup&)> completeFirstImport;
  std::function<std::optional<PendingProfileCustomization>()> pendingCustomization;
  std::function<std::optional<std::string>()> cachedTokenOwner;
  // Starts loading the popular rails after a first import.
  std::function<void()> warmPopularRails;
};

}  // namespace ombrix
