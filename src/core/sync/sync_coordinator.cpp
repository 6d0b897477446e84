/*
 * Runs catalogue syncs so that callers who ask for the same profile and source share one run.
 * syncOne goes through _runOne, which counts the callers, and _runOneShared, which joins a run
 * under way, chains after a partial one or starts a new one. _runOneInner does the work: it waits
 * for a permit, claims the lease when there is a runtime repository, calls the orchestrator and
 * hands lease and permit back. Outcomes, errors included, travel back to the callers through
 * SharedOutcome. syncCategories goes straight to _runOneInner and is not shared.
 */
#include "core/sync/sync_coordinator.h"

#include <QTimer>

#include <chrono>

#include "base/async/async.h"
#include "base/errors/describe_exception.h"
#include "base/errors/errors.h"
#include "core/sync/sync_cancellation.h"
#include "core/sync/sync_orchestrator.h"
#include "data/local/repositories/local_catalogue_sync_runtime_repository.h"
#include "models/json_fields.h"

namespace ombrix {

// The outcome of one run, awaited by every caller that shares it.
struct SyncCoordinator::SharedOutcome {
  std::shared_ptr<SharedCompletion> done = std::make_shared<SharedCompletion>();
  std::optional<SyncOutcome> outcome;

  void set(SyncOutcome value) {
    // The first value wins: in _runOne the run's end and the caller's cancellation may both try to
    // set it.
    if (outcome) return;
    outcome = std::move(value);
    done->complete();
  }
  QCoro::Task<SyncOutcome> wait() {
    auto completion = done;
    co_await completion->wait();
    // Copied, since several waiters may read the same outcome; the caller must hold the
    // SharedOutcome until wait returns.
    SyncOutcome value = *outcome;
    co_return value;
  }
};

namespace {

std::string runKey(const std::string& profileId, const std::string& sourceId) {
  return profileId + ":" + sourceId;
}

// The progress stored with the lease. mirrorProgress reads the same keys back for a waiting run,
// so both sides must agree; an unset field is written as null.
nlohmann::ordered_json progressMap(const SyncProgressEvent& e) {
  nlohmann::ordered_json map = nlohmann::ordered_json::object();
  map["phase"] = toString(e.phase);
  map["processed"] = e.processed ? nlohmann::ordered_json(*e.processed) : nullptr;
  map["total"] = e.total ? nlohmann::ordered_json(*e.total) : nullptr;
  map["message"] = e.message ? nlohmann::ordered_json(*e.message) : nullptr;
  map["subLabel"] = e.subLabel ? nlohmann::ordered_json(*e.subLabel) : nullptr;
  map["downloadFraction"] =
      e.downloadFraction ? nlohmann::ordered_json(*e.downloadFraction) : nullptr;
  map["elapsedMs"] = std::chrono::duration_cast<std::chrono::milliseconds>(e.elapsed).count();
  return map;
}

std::optional<int64_t> intOf(const nlohmann::ordered_json& map, const char* key) {
  auto it = map.find(key);
  // The null that progressMap writes for an unset value ends here too.
  if (it == map.end() || !it->is_number()) return std::nullopt;
  return it->get<int64_t>();
}

std::set<std::string> typeNames(const std::optional<CatalogueContentTypeSet>& types) {
  std::set<std::string> names;
  for (CatalogueContentType t : types ? *types : allCatalogueContentTypes()) {
    names.insert(std::string(toName(t)));
  }
  return names;
}

}  // namespace

SyncCoordinator::SyncCoordinator(SyncOrchestrator& orchestrator, SyncCoordinatorOptions options)
    : orchestrator_(orchestrator),
      options_(std::move(options)),
      clock_(options_.clock ? *options_.clock : Clock::system()) {
  instanceId_ = std::to_string(clock_.now().microsecondsSinceEpoch());
}

SyncCoordinator::~SyncCoordinator() {
  *alive_ = false;
  // Runs still going lose their coordinator: they stop at their next step.
  for (auto& [key, entry] : observers_) entry.token.cancel("catalogue sync coordinator closed");
}

state::ValueStream<SyncProgressEvent> SyncCoordinator::progressStreamForRuntime(
    const std::string& sourceId, const std::string& profileId) {
  auto source = orchestrator_.progress();
  return state::ValueStream<SyncProgressEvent>(
      [source, sourceId, profileId](const state::StreamObserver<SyncProgressEvent>& observer) {
        state::StreamObserver<SyncProgressEvent> filtered = observer;
        filtered.onValue = [observer, sourceId, profileId](const SyncProgressEvent& e) {
          if (e.sourceId == sourceId && e.profileId == profileId && observer.onValue) {
            observer.onValue(e);
          }
        };
        return source.listen(std::move(filtered));
      });
}

// ---- permits ----

QCoro::Task<void> SyncCoordinator::acquirePermit() {
  if (permitsInUse_ < options_.permits) {
    ++permitsInUse_;
    co_return;
  }
  // With 2 permits, a third run queues here; waiters are served in order of arrival.
  auto waiter = std::make_shared<SharedCompletion>();
  permitWaiters_.push_back(waiter);
  co_await waiter->wait();
}

// Lowering the count before waking a waiter would let a newcomer take the permit first, and both
// would then run.
void SyncCoordinator::releasePermit() {
  if (!permitWaiters_.empty()) {
    auto next = permitWaiters_.front();
    permitWaiters_.pop_front();
    next->complete();  // the permit passes on; the count stays
    return;
  }
  --permitsInUse_;
}

// ---- entry points ----

QCoro::Task<SyncResult> SyncCoordinator::syncOne(std::string sourceId, std::string profileId,
                                                 SyncOneOptions options) {
  RunRequest request{sourceId,
                     profileId,
                     options.connectionVersion,
                     options.definitionVersion,
                     options.contentTypes,
                     options.execution,
                     {}};
  // Held weakly: once the coordinator is destroyed the lock fails, and its members must not be
  // touched after the wait.
  const std::weak_ptr<bool> alive = alive_;
  auto run = _runOne(std::move(request), options.cancelToken);
  SyncOutcome outcome = co_await std::move(run);
  // A failed run throws here, so maintenance follows only a run that succeeded or was skipped.
  if (outcome.error()) std::rethrow_exception(outcome.error());
  // No maintenance once the coordinator has closed.
  if (alive.lock()) co_await _runPostSyncMaintenance();
  SyncResult result = *outcome.result();
  co_return result;
}

QCoro::Task<SyncResult> SyncCoordinator::syncCategories(std::string sourceId,
                                                        std::set<std::string> categoryIds,
                                                        std::string profileId) {
  // An empty set names no particular category and becomes an ordinary full sync, shared and
  // followed by maintenance.
  if (categoryIds.empty()) {
    SyncOneOptions none;
    co_return co_await syncOne(sourceId, profileId, none);
  }
  RunRequest request{sourceId, profileId, {}, {}, {}, {}, std::move(categoryIds)};
  // This token belongs to the run alone: no caller can cancel it, but a lost lease can.
  CancelToken token;
  auto run = _runOneInner(std::move(request), token);
  SyncOutcome outcome = co_await std::move(run);
  if (outcome.error()) std::rethrow_exception(outcome.error());
  SyncResult result = *outcome.result();
  co_return result;
}

QCoro::Task<void> SyncCoordinator::_runPostSyncMaintenance() {
  // Failing maintenance must not turn a finished sync into an error.
  try {
    if (options_.postSyncMaintenance) co_await options_.postSyncMaintenance();
  } catch (...) {
  }
}

// ---- sharing ----

QCoro::Task<SyncOutcome> SyncCoordinator::_runOne(RunRequest request,
                                                  std::optional<CancelToken> callerToken) {
  const std::string key = runKey(request.profileId, request.sourceId);
  Observers& entry = observers_[key];
  const CancelToken shared = entry.token;  // a fresh token when the entry is new
  // The caller is counted before the run is looked up and taken off again after its wait, so the
  // count covers the whole time it depends on the run.
  entry.callers += 1;

  std::shared_ptr<SharedOutcome> run = _runOneShared(std::move(request), shared);
  const std::weak_ptr<bool> alive = alive_;
  SyncOutcome outcome = SyncOutcome::fail(nullptr);
  if (!callerToken) {
    outcome = co_await run->wait();
  } else {
    // Whichever ends first: the run, or this caller's cancellation.
    auto first = std::make_shared<SharedOutcome>();
    std::weak_ptr<SharedOutcome> weakFirst = first;
    auto forward = [](std::shared_ptr<SharedOutcome> from,
                      std::weak_ptr<SharedOutcome> to) -> QCoro::Task<void> {
      // The forwarder may outlive the caller's wait: after an early cancellation the target is
      // gone and the run's value is dropped.
      SyncOutcome value = co_await from->wait();
      if (auto target = to.lock()) target->set(std::move(value));
    };
    detach(forward(run, weakFirst), "sync_coordinator");
    auto subscription = callerToken->onCancel([weakFirst](const std::string& reason) {
      // Deferred to the event loop, so the waiting coroutine is not resumed from inside the
      // caller's cancel call.
      QTimer::singleShot(0, [weakFirst, reason] {
        if (auto target = weakFirst.lock()) {
          target->set(SyncOutcome::fail(std::make_exception_ptr(syncCancelled(reason))));
        }
      });
    });
    outcome = co_await first->wait();
  }
  // The coordinator went while the run ended (the application closing).
  if (!alive.lock()) co_return outcome;

  auto it = observers_.find(key);
  // The entry may have been removed and made anew during the wait; the token tells whether it is
  // still the one this caller was counted in.
  if (it != observers_.end() && it->second.token == shared) {
    // With two callers, the first to leave lowers the count to 1 and the run goes on; the second
    // erases the entry and cancels. After a finished run the cancel has nothing left to stop.
    if (it->second.callers <= 1) {
      observers_.erase(it);
      shared.cancel("no catalogue sync observers");
    } else {
      it->second.callers -= 1;
    }
  }
  co_return outcome;
}

QCoro::Task<void> SyncCoordinator::fill(std::shared_ptr<SharedOutcome> target,
                                        QCoro::Task<SyncOutcome> run) {
  SyncOutcome value = SyncOutcome::fail(nullptr);
  // Turns a throw, such as a failed lease finish in _runOneInner, into an outcome; without it the
  // waiters would never wake.
  try {
    value = co_await std::move(run);
  } catch (...) {
    value = SyncOutcome::fail(std::current_exception());
  }
  target->set(std::move(value));
}

std::shared_ptr<SyncCoordinator::SharedOutcome> SyncCoordinator::_runOneShared(
    RunRequest request, const CancelToken& token) {
  const std::string key = runKey(request.profileId, request.sourceId);
  // A full run covers whatever types are asked, so the request joins it and its own versions and
  // execution context go unused.
  if (auto full = fullRuns_.find(key); full != fullRuns_.end()) return full->second;

  auto partial = partialRuns_.find(key);
  if (partial == partialRuns_.end()) {
    auto outcome = std::make_shared<SharedOutcome>();
    // Only a request without a type set is full; one that names every type is kept as a partial
    // run.
    const bool isFull = !request.contentTypes;
    if (isFull) {
      fullRuns_[key] = outcome;
    } else {
      partialRuns_[key] = PartialRun{outcome, *request.contentTypes};
    }
    // Forgets the record once the run ends (parameters, not captures: the
    // lambda object is gone by then).
    auto cleanup = [](SyncCoordinator* self, std::weak_ptr<bool> alive, std::string key,
                      std::shared_ptr<SharedOutcome> mine, bool full) -> QCoro::Task<void> {
      co_await mine->wait();
      if (!alive.lock()) co_return;
      if (full) {
        auto it = self->fullRuns_.find(key);
        // Erases the record only while it is still this run's, since a later run may have taken
        // the key.
        if (it != self->fullRuns_.end() && it->second == mine) self->fullRuns_.erase(it);
      } else {
        auto it = self->partialRuns_.find(key);
        if (it != self->partialRuns_.end() && it->second.outcome == mine)
          self->partialRuns_.erase(it);
      }
    };
    detach(cleanup(this, alive_, key, outcome, isFull), "sync_coordinator");
    // The record is already in its map: QCoro tasks start at once, and a call made during the
    // run's first steps must find it.
    detach(fill(outcome, _runOneInner(std::move(request), token)), "sync_coordinator");
    return outcome;
  }

  const CatalogueContentTypeSet asked =
      request.contentTypes ? *request.contentTypes : allCatalogueContentTypes();
  // A run of live and movie covers a request for movie, which shares it; a request for movie and
  // series is chained after it.
  bool covered = true;
  for (CatalogueContentType t : asked) {
    if (!partial->second.types.count(t)) covered = false;
  }
  if (covered) return partial->second.outcome;
  auto chained = std::make_shared<SharedOutcome>();
  detach(chainAfterPartial(chained, partial->second.outcome, partial->second.types,
                           std::move(request), token),
         "sync_coordinator");
  return chained;
}

// Waits for the partial run, then runs what it left. If live succeeded and live, movie and series
// were asked, movie and series remain; if it failed, nothing is struck off and the whole request
// runs.
QCoro::Task<void> SyncCoordinator::chainAfterPartial(std::shared_ptr<SharedOutcome> target,
                                                     std::shared_ptr<SharedOutcome> partial,
                                                     CatalogueContentTypeSet partialTypes,
                                                     RunRequest request, CancelToken token) {
  SyncOutcome first = co_await partial->wait();
  CatalogueContentTypeSet remainder =
      request.contentTypes ? *request.contentTypes : allCatalogueContentTypes();
  if (first.result()) {
    for (CatalogueContentType t : partialTypes) remainder.erase(t);
  }
  if (remainder.empty()) {
    target->set(std::move(first));
    co_return;
  }
  // From here the request names its types, so even a remainder of all types counts as partial.
  request.contentTypes = remainder;
  std::optional<CancelToken> caller = token;
  // Going back through _runOne lets the remainder join a run started meanwhile, and passing the
  // token as the caller's ends this wait when the shared run is cancelled.
  SyncOutcome rest = co_await _runOne(std::move(request), caller);
  target->set(std::move(rest));
}

// ---- one run ----

// The lease update under way (one at a time) and the progress it writes.
struct SyncCoordinator::LeaseUpdates {
  // Replaced by each progress event, so a renewal skipped for coming too soon loses nothing: the
  // next one writes the newest state.
  nlohmann::ordered_json progress = nlohmann::ordered_json::object();
  std::chrono::steady_clock::time_point last{};
  std::shared_ptr<SharedCompletion> inFlight;
};

// The run lease, or that another holder's run of the same source published
// what this run asks for while it waited.
struct SyncCoordinator::LeaseWait {
  std::optional<SyncRuntimeLease> lease;
  bool skipped = false;
};

QCoro::Task<SyncOutcome> SyncCoordinator::_runOneInner(RunRequest request, CancelToken token) {
  LocalCatalogueSyncRuntimeRepository* runtime = options_.runtime;
  std::optional<std::string> generation;
  // Read before the waits for permit and lease, so the claim carries the generation the run began
  // under.
  if (runtime) generation = co_await runtime->sessionGeneration();
  const auto started = clock_.monotonic();
  auto elapsed = [this, started] {
    return std::chrono::duration_cast<Duration>(clock_.monotonic() - started);
  };
  const std::string sourceId = request.sourceId;
  const std::string profileId = request.profileId;

  // Until the run has progress of its own or another holder's to show, observers get a credentials
  // event every 10 s with the time waited.
  std::unique_ptr<ClockTimer> waiting = clock_.schedule(
      std::chrono::seconds(10),
      [this, token, sourceId, profileId, elapsed] {
        if (token.isCancelled()) return;
        SyncProgressEvent e;
        e.sourceId = sourceId;
        e.profileId = profileId;
        e.phase = SyncPhase::credentials;
        e.elapsed = elapsed();
        orchestrator_.emitObservedProgress(e);
      },
      true);

  // The elapsed time already counts this wait. From here on, failures must reach releasePermit
  // below, or a permit would be lost for good.
  co_await acquirePermit();

  std::optional<SyncRuntimeLease> lease;
  std::unique_ptr<ClockTimer> leaseHeartbeat;
  std::optional<state::StreamSubscription> progressSubscription;
  auto updates = std::make_shared<LeaseUpdates>();
  bool skipped = false;
  SyncOutcome outcome = SyncOutcome::fail(nullptr);

  try {
    if (runtime) {
      LeaseWait wait = co_await acquireLease(request, token, generation, waiting);
      lease = wait.lease;
      skipped = wait.skipped;
    }

    if (!skipped && lease) {
      keepLeaseUpdated(*lease, token, updates, leaseHeartbeat, progressSubscription, sourceId,
                       profileId);
    }

    // Only the types not yet published since `notBefore` are synced.
    std::optional<CatalogueContentTypeSet> runTypes = request.contentTypes;
    if (!skipped) {
      CatalogueContentTypeSet asked =
          request.contentTypes ? *request.contentTypes : allCatalogueContentTypes();
      // Checked after the lease wait, because another run may have published in the meantime. If
      // live and movie are asked and live is already published, only movie runs; category requests
      // are not narrowed.
      if (request.execution && request.execution->notBefore && request.categoryIds.empty()) {
        CatalogueContentTypeSet remaining = co_await unpublishedTypes(request, asked);
        if (remaining.empty()) {
          skipped = true;
        } else if (remaining != asked) {
          // Left alone when nothing was struck off, so a full request still passes on no type set.
          runTypes = remaining;
        }
      }
    }

    if (skipped) {
      outcome = SyncOutcome::ok(SyncResult::empty());
    } else {
      waiting.reset();
      if (options_.accessCheck) co_await options_.accessCheck(sourceId);
      SyncResult result = co_await runOrchestrator(request, token, lease, runTypes);
      outcome = SyncOutcome::ok(result);
    }
  } catch (...) {
    // Only stored here, since C++ allows no co_await in a catch handler and the clean-up below
    // must await.
    outcome = SyncOutcome::fail(std::current_exception());
  }

  // Timer and subscription stop first so that no new renewal starts, then the running one is
  // awaited; finish comes last, or a renewal could follow on a finished lease.
  waiting.reset();
  leaseHeartbeat.reset();
  if (progressSubscription) progressSubscription->cancel();
  if (auto inFlight = updates->inFlight) co_await inFlight->wait();
  std::exception_ptr finishFailure;
  if (runtime && lease) {
    try {
      std::optional<std::string> error;
      if (outcome.error()) error = describeException(outcome.error());
      const bool published = !outcome.error();
      co_await runtime->finish(*lease, error, published);
    } catch (...) {
      // Kept back until the permit is released, then thrown: a run whose lease could not be
      // finished fails even when its sync succeeded.
      finishFailure = std::current_exception();
    }
  }
  releasePermit();
  if (finishFailure) std::rethrow_exception(finishFailure);
  co_return outcome;
}

// Claims the run lease until it is had. While another holder's run of the
// same source covers the asked types, its progress is mirrored; once that run
// published, a full run is skipped.
QCoro::Task<SyncCoordinator::LeaseWait> SyncCoordinator::acquireLease(
    const RunRequest& request, CancelToken token, std::optional<std::string> generation,
    std::unique_ptr<ClockTimer>& waiting) {
  LocalCatalogueSyncRuntimeRepository* runtime = options_.runtime;
  const std::string& sourceId = request.sourceId;
  const std::string& profileId = request.profileId;
  LeaseWait out;
  std::optional<std::string> owner;
  if (options_.ownerIdResolver) owner = co_await options_.ownerIdResolver();
  if (!owner) throw StateError("No local account for catalogue sync");
  std::optional<std::string> mirrored;
  while (!out.lease) {
    // Looked at once per pass, so a cancellation during the delay below shows only after it.
    if (token.isCancelled()) throw syncCancelled(token.reason());
    SyncRuntimeClaim claim;
    claim.accountId = *owner;
    claim.contentTypes = typeNames(request.contentTypes);
    claim.mode = request.execution ? request.execution->mode : SyncExecutionMode::blocking;
    claim.ownerId = instanceId_;
    claim.profileId = profileId;
    claim.expectedGeneration = generation;
    claim.sourceId = sourceId;
    if (request.execution) claim.sourceName = request.execution->sourceName;
    out.lease = co_await runtime->acquire(claim);
    if (out.lease) break;

    std::optional<SyncRuntimeSnapshot> held = co_await runtime->observe();
    if (held && held->accountId == *owner && held->profileId == profileId &&
        held->sourceId == sourceId) {
      bool covers = true;
      for (const auto& t : claim.contentTypes) {
        // One asked type missing from the holder's run is enough: its publication would not
        // satisfy this request, so it is neither mirrored nor remembered for a skip.
        if (!held->contentTypes.count(t)) covers = false;
      }
      if (covers) {
        mirrored = held->token;
        if (mirrorProgress(*held, sourceId, profileId)) waiting.reset();
      }
    }
    co_await clock_.delay(std::chrono::seconds(1));
    // Only the very run mirrored before counts, recognised by its token, and only if it ended
    // published and without error; otherwise the loop claims again. A category request does not
    // skip.
    if (request.categoryIds.empty() && mirrored) {
      std::optional<SyncRuntimeSnapshot> after = co_await runtime->observe();
      if (after && after->token == *mirrored && after->finished && after->published &&
          !after->error) {
        out.skipped = true;
        break;
      }
    }
  }
  co_return out;
}

// Re-emits the progress another holder's run wrote with its lease; false
// when it names no known phase.
bool SyncCoordinator::mirrorProgress(const SyncRuntimeSnapshot& held, const std::string& sourceId,
                                     const std::string& profileId) {
  auto phaseName = textMemberIfAny(held.progress, "phase");
  // Returning false leaves the caller's placeholder timer running.
  if (!phaseName) return false;
  auto phase = syncPhaseFromName(*phaseName);
  if (!phase) return false;
  SyncProgressEvent e;
  e.sourceId = sourceId;
  e.profileId = profileId;
  e.phase = *phase;
  e.elapsed = std::chrono::milliseconds(intOf(held.progress, "elapsedMs").value_or(0));
  e.processed = intOf(held.progress, "processed");
  e.total = intOf(held.progress, "total");
  e.message = textMemberIfAny(held.progress, "message");
  e.subLabel = textMemberIfAny(held.progress, "subLabel");
  auto fraction = held.progress.find("downloadFraction");
  if (fraction != held.progress.end() && fraction->is_number()) {
    e.downloadFraction = fraction->get<double>();
  }
  orchestrator_.emitObservedProgress(e);
  return true;
}

// Renews the lease every 10 s, and at most once a second with the run's
// latest progress; a lost or failed renewal cancels the run.
void SyncCoordinator::keepLeaseUpdated(
    const SyncRuntimeLease& lease, const CancelToken& token,
    const std::shared_ptr<LeaseUpdates>& updates, std::unique_ptr<ClockTimer>& leaseHeartbeat,
    std::optional<state::StreamSubscription>& progressSubscription, const std::string& sourceId,
    const std::string& profileId) {
  LocalCatalogueSyncRuntimeRepository* runtime = options_.runtime;
  std::weak_ptr<bool> alive = alive_;
  // The timer's callback outlives the caller's lease: it keeps a copy.
  const SyncRuntimeLease held = lease;  // NOLINT(performance-unnecessary-copy-initialization)
  auto update = [this, alive, runtime, held, updates, token]() {
    // A call during a running renewal is dropped; the newest progress stays in updates and goes
    // out with the next one.
    if (!alive.lock() || updates->inFlight) return;
    updates->last = clock_.monotonic();
    auto done = std::make_shared<SharedCompletion>();
    updates->inFlight = done;
    auto renew = [](LocalCatalogueSyncRuntimeRepository* repository, SyncRuntimeLease lease,
                    std::shared_ptr<LeaseUpdates> state, CancelToken runToken,
                    std::shared_ptr<SharedCompletion> finished) -> QCoro::Task<void> {
      nlohmann::ordered_json progress = state->progress;
      try {
        const bool kept = co_await repository->renew(lease, progress);
        if (!kept) runToken.cancel("sync ownership revoked");
      } catch (...) {
        runToken.cancel("sync ownership renewal failed");
      }
      // Cleared before the completion, so a waiter that resumes at once finds no renewal under
      // way.
      state->inFlight.reset();
      finished->complete();
    };
    detach(renew(runtime, held, updates, token, done), "sync_lease");
  };
  // Keeps the lease renewed through stretches in which the run reports nothing.
  leaseHeartbeat = clock_.schedule(std::chrono::seconds(10), update, true);
  progressSubscription =
      progressStreamForRuntime(sourceId, profileId)
          .listen(state::StreamObserver<SyncProgressEvent>{
              [this, updates, update](const SyncProgressEvent& e) {
                updates->progress = progressMap(e);
                // Counted from the last renewal's start: events 0.4 s and 0.9 s after it only
                // replace the stored progress, while one at 1.2 s renews with its own.
                if (clock_.monotonic() - updates->last >= std::chrono::seconds(1)) {
                  update();
                }
              },
              {},
              {}});
}

// The asked types not published since the request's `notBefore`.
QCoro::Task<CatalogueContentTypeSet> SyncCoordinator::unpublishedTypes(
    const RunRequest& request, CatalogueContentTypeSet asked) {
  CatalogueContentTypeSet remaining;
  for (CatalogueContentType t : asked) {
    // Asked one type at a time, since a single answer for the whole set could not tell which types
    // are still due.
    CatalogueContentTypeSet one{t};
    // Read unchecked: the caller must have made sure that execution and notBefore are set.
    const DateTime notBefore = *request.execution->notBefore;
    const bool done = co_await orchestrator_.hasPublishedSince(
        request.connectionVersion, one, request.definitionVersion, notBefore, request.sourceId);
    if (!done) remaining.insert(t);
  }
  co_return remaining;
}

// The orchestrator's run; a leased run checks before it publishes that it
// still holds the lease.
QCoro::Task<SyncResult> SyncCoordinator::runOrchestrator(
    const RunRequest& request, CancelToken token, std::optional<SyncRuntimeLease> lease,
    std::optional<CatalogueContentTypeSet> runTypes) {
  LocalCatalogueSyncRuntimeRepository* runtime = options_.runtime;
  const std::string& sourceId = request.sourceId;
  const std::string& profileId = request.profileId;
  std::optional<SyncExecutionContext> context = request.execution;
  if (runtime && lease) {
    // A leased run gets its own context so that the ownership check can be put before the caller's
    // hook; without a lease the caller's context goes through as it is.
    SyncExecutionContext own;
    if (request.execution) {
      own.mode = request.execution->mode;
      own.sourceName = request.execution->sourceName;
      own.notBefore = request.execution->notBefore;
    }
    auto callerHook = request.execution ? request.execution->beforePublish : nullptr;
    const SyncRuntimeLease held = *lease;
    own.beforePublish = [runtime, held, token, callerHook]() -> QCoro::Task<void> {
      // Cancellation first, then ownership, then the caller's hook, which runs only if neither
      // check throws.
      if (token.isCancelled()) throw syncCancelled(token.reason());
      co_await runtime->assertPublicationOwner(held);
      if (callerHook) co_await callerHook();
    };
    context = own;
  }
  SyncResult result;
  if (!request.categoryIds.empty()) {
    auto run =
        orchestrator_.syncCategories(token, request.categoryIds, context, profileId, sourceId);
    result = co_await std::move(run);
  } else {
    SyncRunOptions runOptions;
    runOptions.connectionVersion = request.connectionVersion;
    runOptions.definitionVersion = request.definitionVersion;
    runOptions.execution = context;
    // The narrowed set from _runOneInner, not request.contentTypes, so types already published are
    // not synced again.
    runOptions.contentTypes = runTypes;
    auto run = orchestrator_.syncSourceTypes(sourceId, token, profileId, runOptions);
    result = co_await std::move(run);
  }
  co_return result;
}

}  // namespace ombrix
