#pragma once

// The automatic sync of the current profile's sources: the start-up
// decision, the gates that run the due syncs, the first import of a new
// profile and the checks for catalogues another runner published, behind
// one notifier and its state cells.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <QObject>
#include <nlohmann/json.hpp>

#include "base/async/cancel_token.h"
#include "base/async/clock.h"
#include "base/async/shared_completion.h"
#include "core/sources/source.h"
#include "core/sources/sync_progress.h"
#include "core/startup/startup_hints.h"
#include "core/sync/boot_sync_state.h"
#include "core/sync/source_actions.h"
#include "core/sync/source_sync_work.h"
#include "data/local/repositories/local_source_content_sync_state_repository.h"
#include "data/local/tables/local_source_sync_states.h"
#include "models/profile.h"
#include "providers/first_setup_cells.h"
#include "runtime/state/container.h"
#include "runtime/state/notifier.h"
#include "runtime/state/provider.h"
#include "runtime/state/value_stream.h"

namespace ombrix {

class AppLifecycleTracker;

// The publication port's name in the process-wide registry.
inline constexpr const char* kBootSyncPublicationPort = "com.ombrix.ombrix.catalogPublication";

// Everything the notifier reads and changes outside itself. The application's
// value (`bootSyncServicesProvider`) goes through the real cells and
// repositories; tests override it with tables of fakes.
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

// The application's services over the container's cells.
BootSyncServices defaultBootSyncServices(state::ProviderContainer& container);
extern const state::Provider<std::shared_ptr<const BootSyncServices>> bootSyncServicesProvider;

// Decides which of the current profile's sources need a catalogue sync and
// runs them in gates; publishes what it does as the boot sync state.
//
// Thread affinity: the UI thread; no locks. Every wait is followed by a
// check of the session epoch and of the notifier being mounted; a changed
// epoch ends the work without touching the state (the interruption set it).
class BootSyncStateNotifier : public state::Notifier<BootSyncState>,
                              public std::enable_shared_from_this<BootSyncStateNotifier> {
 public:
  BootSyncStateNotifier();
  ~BootSyncStateNotifier() override;

  BootSyncState build(state::Ref& ref) override;

  // The start-up decision (once per sign-in session); never fails.
  QCoro::Task<void> run();
  // The decision during the session (no on-start-up flags, each source at
  // most once an hour); never fails.
  QCoro::Task<void> reevaluate();
  // Leaves the recap and runs the background work held back behind it.
  void dismissRecap();
  // The user's cancel of a foreground gate (not of a first import).
  void cancel();

  // Starts or queues the first import of a new profile (none: the first
  // active source; resume: skip a source already synced for the profile).
  QCoro::Task<void> startFirstImport(std::string profileId,
                                     std::optional<std::string> sourceId = std::nullopt,
                                     bool resume = false);
  // The recovery page's retry (an empty source id means none).
  QCoro::Task<void> retryFirstImport(std::string profileId, std::string sourceId);
  bool hasPendingFirstImport() const { return pendingFirstImport_.has_value(); }

  // Stops all current and pending work at once; BootSyncDone.
  void interrupt(bool wasRunning);
  // Interrupts and chains a revocation of the stored sync lease; the
  // returned task waits for that revocation.
  QCoro::Task<void> resetForSessionChange();

  // A profile customization owns the first import.
  bool ownsFirstImport() const;

  // For tests: the queue flags.
  bool alreadyDecided() const { return alreadyDecided_; }
  bool reevaluatePending() const { return reevaluatePending_; }
  bool rerunPending() const { return rerunPending_; }

 private:
  // What the local database tells about past syncs.
  struct SyncPicture {
    std::optional<std::set<std::string>> locallySynced;
    std::map<std::string, DateTime> lastErrors;
    std::map<std::string, int64_t> definitionVersions;
    std::map<std::string, int64_t> connectionVersions;
    LastSyncedByType lastSyncedByType;
    std::optional<std::set<std::string>> profileSynced;
  };
  struct GateRun;
  struct PendingFirstImport {
    std::string profileId;
    bool resume = false;
    std::optional<std::string> sourceId;
  };

  const BootSyncServices& services() const { return *services_; }
  Clock& clock() const;
  void print(const std::string& line) const;
  bool isCurrentEpoch(uint64_t epoch) const { return mounted() && sessionEpoch_ == epoch; }
  bool playerActive() const;
  void setBootState(BootSyncState next);

  // Decision.
  QCoro::Task<void> runInternal();
  QCoro::Task<SyncPicture> readSyncPicture(std::string profileId, bool reevaluating);
  std::vector<SourceSyncWorkItem> dueWork(const std::vector<Source>& sources,
                                          const SyncPicture& picture, bool includeStartupRefresh,
                                          DateTime now,
                                          std::map<std::string, CatalogueContentTypeSet> requested);
  QCoro::Task<void> runAutomaticWork(std::string profileId, std::vector<SourceSyncWorkItem> items,
                                     bool enforceCaps, std::set<std::string> locallySynced,
                                     uint64_t epoch);
  QCoro::Task<void> runPushOnly(std::string profileId, std::vector<Source> sources);
  QCoro::Task<void> registerBackgroundDefaults(std::vector<Source> sources, std::string profileId);
  QCoro::Task<std::set<std::string>> backgroundSourceIds(std::string profileId);
  QCoro::Task<bool> canRunAllInBackground(std::string profileId,
                                          std::vector<SourceSyncWorkItem> items,
                                          std::optional<std::set<std::string>> locallySynced);
  void reserveRequestedWork(const std::string& profileId,
                            const std::vector<SourceSyncWorkItem>& items);
  std::map<std::string, CatalogueContentTypeSet> startupTypesFor(
      const std::string& profileId) const;
  void drainReevaluation();
  void onScheduleSnapshot(const std::vector<Source>& sources);
  QCoro::Task<void> runHeldBackGate(std::string profileId, std::vector<SourceSyncWorkItem> items);

  // Gate.
  QCoro::Task<void> runGate(std::string profileId, std::vector<SourceSyncWorkItem> items,
                            bool enforceCaps, bool background = false);
  QCoro::Task<BootSyncResult> syncOneSource(std::shared_ptr<GateRun> gate, Source source,
                                            CatalogueContentTypeSet contentTypes,
                                            std::optional<Millis> budget, int index);

  // First import.
  QCoro::Task<void> runFirstImport(std::string profileId, std::optional<std::string> sourceId,
                                   bool resume);

  // Publication checks.
  void registerPort();
  void queuePublicationCheck(bool initial = false);
  QCoro::Task<void> publicationCheck(std::shared_ptr<SharedCompletion> previous, bool initial);
  QCoro::Task<void> waitForPublicationQueue();
  QCoro::Task<void> invalidateAfterSuccessfulSync(std::vector<std::string> sourceIds,
                                                  bool background);

  // Session.
  QCoro::Task<void> ensureSessionReady();
  QCoro::Task<void> revokeSession();
  static QCoro::Task<void> chainRevocation(std::shared_ptr<SharedCompletion> previous,
                                           std::shared_ptr<BootSyncStateNotifier> self,
                                           std::shared_ptr<SharedCompletion> next);
  void dispose();

  std::shared_ptr<const BootSyncServices> services_;
  state::ProviderContainer* container_ = nullptr;
  std::unique_ptr<QObject> context_;  // port receiver and signal connections

  bool alreadyDecided_ = false;
  bool running_ = false;
  bool reevaluating_ = false;
  std::optional<CancelToken> gateToken_;
  std::unique_ptr<ClockTimer> visibilityTimer_;
  std::unique_ptr<ClockTimer> backgroundDoneTimer_;
  bool stopRequested_ = false;
  std::map<std::string, DateTime> lastAutomaticAttempt_;
  bool reevaluatePending_ = false;
  bool rerunPending_ = false;
  std::optional<PendingFirstImport> pendingFirstImport_;
  bool firstImportActive_ = false;
  std::optional<std::string> gateProfileId_;
  std::vector<SourceSyncWorkItem> deferredBackgroundWork_;
  std::optional<std::string> deferredBackgroundProfileId_;
  std::shared_ptr<SharedCompletion> sessionReady_;
  DateTime decisionTime_;
  bool publicationPortHeld_ = false;
  std::shared_ptr<SharedCompletion> publicationQueue_;
  std::optional<std::map<std::string, std::optional<DateTime>>> publicationSnapshot_;
  uint64_t sessionEpoch_ = 0;
  std::optional<std::string> scheduleSignature_;
  std::map<std::string, CatalogueContentTypeSet> requestedWork_;
  std::shared_ptr<void> sourcesSubscription_;
  bool disposed_ = false;
};

// The boot sync state; never disposed while the container lives.
extern const state::NotifierProvider<BootSyncStateNotifier> bootSyncStateProvider;

// Computing it runs the start-up decision; the root view watches it whenever
// no player is in front, and code that must wait for the decision awaits it.
extern const state::FutureProvider<bool> bootSyncTriggerProvider;

// False while a foreground gate rewrites the catalogue.
extern const state::Provider<bool> catalogueReadyForUseProvider;
// False only while a gate runs.
extern const state::Provider<bool> bootSyncCompletedProvider;
// A background gate runs or has just ended.
extern const state::Provider<bool> automaticSyncNoticeVisibleProvider;

// The schedule signature of a source list: every source's id, activity,
// type, version and schedule fields, sorted, so that order does not count.
std::string bootSyncScheduleSignature(const std::vector<Source>& sources);

// The unqualified type name of a failure, for the "error_type" of log lines.
std::string bootSyncErrorTypeName(const std::exception_ptr& error);

}  // namespace ombrix
