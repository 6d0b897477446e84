#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QCoro/QCoroTask>

#include "base/async/cancel_token.h"
#include "base/async/clock.h"
#include "base/async/shared_completion.h"
#include "core/sync/sync_records.h"
#include "runtime/state/value_stream.h"

namespace ombrix {

class LocalCatalogueSyncRuntimeRepository;
struct SyncRuntimeLease;
struct SyncRuntimeSnapshot;
class SyncOrchestrator;

struct SyncOneOptions {
  // The caller's own token: cancelling it ends this caller's wait at once;
  // the shared run stops only when its last caller has left.
  std::optional<CancelToken> cancelToken;
  std::optional<int64_t> connectionVersion;
  std::optional<int64_t> definitionVersion;
  // None: live, movie and series.
  std::optional<CatalogueContentTypeSet> contentTypes;
  std::optional<SyncExecutionContext> execution;
};

struct SyncCoordinatorOptions {
  int permits = 3;
  // None: no lease is taken and no ownership is checked.
  LocalCatalogueSyncRuntimeRepository* runtime = nullptr;
  // The signed-in account id, or none.
  std::function<QCoro::Task<std::optional<std::string>>()> ownerIdResolver;
  // After every successful run; failures are ignored.
  std::function<QCoro::Task<void>()> postSyncMaintenance;
  // Completes when the source may be synced; throws otherwise.
  std::function<QCoro::Task<void>(std::string sourceId)> accessCheck;
  Clock* clock = nullptr;  // default: the system clock
};

// The one entry of every catalogue sync of a source: shares concurrent runs
// of one profile and source, admits three runs at once, holds the cross-
// process run lease (mirroring another holder's run of the same source),
// skips what was published since the caller's `notBefore`, checks that the
// source may be used and runs database maintenance after a success.
//
// Thread affinity: the UI thread. The orchestrator and the runtime
// repository must outlive the coordinator.
class SyncCoordinator {
 public:
  SyncCoordinator(SyncOrchestrator& orchestrator, SyncCoordinatorOptions options);
  ~SyncCoordinator();

  // The run's result, or the very error the run threw.
  QCoro::Task<SyncResult> syncOne(std::string sourceId, std::string profileId,
                                  SyncOneOptions options = {});
  // Re-syncs some categories (no sharing, no maintenance); an empty set runs a full sync.
  QCoro::Task<SyncResult> syncCategories(std::string sourceId, std::set<std::string> categoryIds,
                                         std::string profileId);
  // The orchestrator's events of this source and profile.
  state::ValueStream<SyncProgressEvent> progressStreamForRuntime(const std::string& sourceId,
                                                                 const std::string& profileId);

  const std::string& instanceId() const { return instanceId_; }
  int permitsInUse() const { return permitsInUse_; }

 private:
  struct SharedOutcome;
  struct RunRequest {
    std::string sourceId;
    std::string profileId;
    std::optional<int64_t> connectionVersion;
    std::optional<int64_t> definitionVersion;
    std::optional<CatalogueContentTypeSet> contentTypes;
    std::optional<SyncExecutionContext> execution;
    std::set<std::string> categoryIds;
  };

  QCoro::Task<SyncOutcome> _runOne(RunRequest request, std::optional<CancelToken> callerToken);
  std::shared_ptr<SharedOutcome> _runOneShared(RunRequest request, const CancelToken& token);
  QCoro::Task<SyncOutcome> _runOneInner(RunRequest request, CancelToken token);
  // The steps of one run.
  struct LeaseUpdates;
  struct LeaseWait;
  QCoro::Task<LeaseWait> acquireLease(const RunRequest& request, CancelToken token,
                                      std::optional<std::string> generation,
                                      std::unique_ptr<ClockTimer>& waiting);
  bool mirrorProgress(const SyncRuntimeSnapshot& held, const std::string& sourceId,
                      const std::string& profileId);
  void keepLeaseUpdated(const SyncRuntimeLease& lease, const CancelToken& token,
                        const std::shared_ptr<LeaseUpdates>& updates,
                        std::unique_ptr<ClockTimer>& leaseHeartbeat,
                        std::optional<state::StreamSubscription>& progressSubscription,
                        const std::string& sourceId, const std::string& profileId);
  QCoro::Task<CatalogueContentTypeSet> unpublishedTypes(const RunRequest& request,
                                                        CatalogueContentTypeSet asked);
  QCoro::Task<SyncResult> runOrchestrator(const RunRequest& request, CancelToken token,
                                          std::optional<SyncRuntimeLease> lease,
                                          std::optional<CatalogueContentTypeSet> runTypes);
  QCoro::Task<void> fill(std::shared_ptr<SharedOutcome> target, QCoro::Task<SyncOutcome> run);
  QCoro::Task<void> chainAfterPartial(std::shared_ptr<SharedOutcome> target,
                                      std::shared_ptr<SharedOutcome> partial,
                                      CatalogueContentTypeSet partialTypes, RunRequest request,
                                      CancelToken token);
  QCoro::Task<void> _runPostSyncMaintenance();

  QCoro::Task<void> acquirePermit();
  void releasePermit();

  SyncOrchestrator& orchestrator_;
  SyncCoordinatorOptions options_;
  Clock& clock_;
  std::string instanceId_;

  int permitsInUse_ = 0;
  std::deque<std::shared_ptr<SharedCompletion>> permitWaiters_;

  std::map<std::string, std::shared_ptr<SharedOutcome>> fullRuns_;
  struct PartialRun {
    std::shared_ptr<SharedOutcome> outcome;
    CatalogueContentTypeSet types;
  };
  std::map<std::string, PartialRun> partialRuns_;
  struct Observers {
    int callers = 0;
    CancelToken token;
  };
  std::map<std::string, Observers> observers_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
