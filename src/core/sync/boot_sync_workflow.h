#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <QObject>

#include "core/sync/boot_sync_first_import.h"
#include "core/sync/boot_sync_gate.h"
#include "core/sync/boot_sync_publication.h"
#include "core/sync/boot_sync_services.h"
#include "core/sync/boot_sync_session.h"
#include "core/sync/boot_sync_state_host.h"
#include "core/sync/source_sync_work.h"

namespace ombrix {

// The automatic sync of the current profile's sources: decides which need a
// catalogue sync when the profile becomes current (`run`, once per sign-in
// session) and again during the session (`reevaluate`), pushes the user
// catalogues that only need a push, hands the rest to gates in the
// foreground or the background, runs the first import of a new profile, and
// keeps the queue of work that waits for the current work to end.
//
// Queued work waits in four places and leaves them only through the drain
// that every finishing piece of work calls: a first import (first), a
// rerun of the start-up decision, a reevaluation, and the background work
// held back behind a recap (left through `dismissRecap`).
//
// Thread affinity: the UI thread; no locks. Steps interleave only at their
// waits; every wait is followed by a check of the session epoch and of the
// host being mounted. Kept in a shared_ptr: running work holds it.
class BootSyncWorkflow : public std::enable_shared_from_this<BootSyncWorkflow> {
 public:
  explicit BootSyncWorkflow(BootSyncStateHost& host);

  // Takes the services and the clock, follows the application's lifecycle
  // and publications, and watches the sources' schedules. Again after
  // `stop`: the same workflow with its flags as they were.
  void start(std::shared_ptr<const BootSyncServices> services, Clock& clock);
  // Ends the watching and cancels the running gate for good.
  void stop();
  // The host is going away; nothing is shown any more.
  void detachHost() { session_->detachHost(); }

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
  QCoro::Task<void> startFirstImport(std::string profileId, std::optional<std::string> sourceId,
                                     bool resume);
  // The recovery page's retry (an empty source id means none).
  QCoro::Task<void> retryFirstImport(std::string profileId, std::string sourceId);
  bool hasPendingFirstImport() const { return pendingFirstImport_.has_value(); }

  // Stops all current and pending work at once; BootSyncDone.
  void interrupt(bool wasRunning);
  // Interrupts and chains a revocation of the stored sync lease; the
  // returned task waits for that revocation.
  QCoro::Task<void> resetForSessionChange();

  // A profile customization owns the first import.
  bool ownsFirstImport() const { return firstImport_->ownedByCustomization(); }

  bool alreadyDecided() const { return session_->decided(); }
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
  // The profile a decision is for, and its sources.
  struct Subject {
    std::vector<Source> sources;
    std::string profileId;
  };
  // Due work, split by road, each in its order.
  struct DueWork {
    std::vector<Source> pushOnly;
    std::vector<SourceSyncWorkItem> full;
    bool empty() const { return pushOnly.empty() && full.empty(); }
  };
  struct PendingFirstImport {
    std::string profileId;
    bool resume = false;
    std::optional<std::string> sourceId;
  };

  const BootSyncEnvironment& env() const { return session_->env(); }
  void print(const std::string& line) const { session_->print(line); }

  // The decisions.
  QCoro::Task<void> decideAtStartup();
  QCoro::Task<void> decideAgain(DateTime now);
  QCoro::Task<std::optional<Subject>> readSubject(bool reevaluating);
  QCoro::Task<void> hydrateSortMetadata(Subject subject);
  QCoro::Task<SyncPicture> readSyncPicture(std::string profileId, bool reevaluating);
  static SyncPicture pictureOfRows(const std::map<std::string, LocalSourceSyncState>& rows);
  static std::vector<SourceSyncWorkItem> dueWork(
      const std::vector<Source>& sources, const SyncPicture& picture, bool includeStartupRefresh,
      DateTime now, std::map<std::string, CatalogueContentTypeSet> requested);
  static DueWork split(const std::vector<SourceSyncWorkItem>& work);
  void logStartupDecisions(const std::vector<Source>& sources,
                           const std::vector<SourceSyncWorkItem>& work, const SyncPicture& picture,
                           DateTime now) const;
  QCoro::Task<void> startDecidedWork(std::string profileId, DueWork due, SyncPicture picture,
                                     uint64_t epoch);
  QCoro::Task<void> startReevaluatedWork(std::string profileId, DueWork due, SyncPicture picture,
                                         uint64_t epoch, DateTime now);
  void interruptWhenProfileMoved();

  // The roads.
  QCoro::Task<void> runPushOnly(std::string profileId, std::vector<Source> sources);
  QCoro::Task<void> runAutomaticWork(std::string profileId, std::vector<SourceSyncWorkItem> items,
                                     bool enforceCaps, std::set<std::string> locallySynced,
                                     uint64_t epoch);
  QCoro::Task<bool> canRunAllInBackground(std::string profileId,
                                          std::vector<SourceSyncWorkItem> items,
                                          std::optional<std::set<std::string>> locallySynced);
  QCoro::Task<void> runGate(std::string profileId, std::vector<SourceSyncWorkItem> items,
                            bool enforceCaps, bool background);
  QCoro::Task<void> runHeldBackGate(std::string profileId, std::vector<SourceSyncWorkItem> items);

  // The queue.
  QCoro::Task<void> runFirstImport(PendingFirstImport request);
  void drainReevaluation();
  void onScheduleSnapshot(const std::vector<Source>& sources);

  std::shared_ptr<BootSyncSession> session_;
  std::shared_ptr<BootSyncPublication> publication_;
  std::shared_ptr<BootSyncGate> gate_;
  std::shared_ptr<BootSyncFirstImport> firstImport_;
  std::unique_ptr<QObject> context_;  // the queued drains' receiver

  // A start-up run, a first import, a retry or a held-back gate is running.
  bool running_ = false;
  bool reevaluating_ = false;
  bool firstImportActive_ = false;
  bool reevaluatePending_ = false;
  bool rerunPending_ = false;
  std::optional<PendingFirstImport> pendingFirstImport_;
  // The background work held back while a recap is shown, and its profile.
  std::vector<SourceSyncWorkItem> deferredBackgroundWork_;
  std::optional<std::string> deferredBackgroundProfileId_;
  std::optional<std::string> scheduleSignature_;
  std::shared_ptr<void> sourcesSubscription_;
  bool stopped_ = false;
};

// The schedule signature of a source list: every source's id, activity,
// type, version and schedule fields, sorted, so that order does not count.
std::string bootSyncScheduleSignature(const std::vector<Source>& sources);

}  // namespace ombrix
