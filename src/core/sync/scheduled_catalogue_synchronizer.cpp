/*
 * Runs catalogue syncs so that callers asking for the same source share one job, and limits how
 * many jobs execute at once. `refresh` joins the job registered for the source or registers a new
 * one, and hands back a lease on it. On a later event loop turn `executeCatalogueRun` takes a
 * permit from the gate, calls the runner, ends the job's leases with the result or the error, and
 * gives the permit back. The job map and the gate sit in the shared `State` without locks, so all
 * of this has to stay on one thread.
 */
#include "core/sync/scheduled_catalogue_synchronizer.h"

#include <algorithm>

#include <QTimer>

#include "base/async/async.h"

namespace ombrix {

// The signal counts as fired before a listener runs, and the list is moved out first, so a
// listener that calls `onCancel` runs its addition at once and cannot change the vector being
// walked.
void CatalogueSyncCancellation::cancel() {
  if (fired_->isDone()) return;
  fired_->complete();
  auto listeners = std::move(listeners_);
  listeners_.clear();
  for (auto& listener : listeners) listener();
}

void CatalogueSyncCancellation::onCancel(std::function<void()> listener) {
  if (fired_->isDone()) {
    listener();
    return;
  }
  listeners_.push_back(std::move(listener));
}

CatalogueSyncCancelled::CatalogueSyncCancelled(std::string sourceId)
    : std::runtime_error("Catalogue sync cancelled: " + sourceId), sourceId_(std::move(sourceId)) {}

namespace {

// Completes on a later turn of the event loop.
QCoro::Task<void> nextTurn() {
  auto turn = std::make_shared<SharedCompletion>();
  QTimer::singleShot(0, [turn] { turn->complete(); });
  co_await turn->wait();
}

}  // namespace

// ---- jobs and leases

class CatalogueSyncLease;

// Job and leases hold each other by shared pointer until a lease ends and resets its pointer,
// which breaks the cycle. A caller that merely drops its handle still counts in `leases`; only
// `cancel` takes it out early.
struct ScheduledCatalogueSynchronizer::Job : std::enable_shared_from_this<Job> {
  std::string sourceId;
  std::shared_ptr<CatalogueSyncCancellation> cancellation =
      std::make_shared<CatalogueSyncCancellation>();
  std::function<void(CatalogueSyncCancellation&)> cancelAction;
  state::StreamController<CatalogueSyncProgress> progress;
  bool progressClosed = false;
  std::vector<std::shared_ptr<CatalogueSyncLease>> leases;  // attach order
  CatalogueSyncPriority priority = CatalogueSyncPriority::background;
  bool finished = false;

  std::shared_ptr<CatalogueSyncRun> attach();
  void detach(const std::shared_ptr<CatalogueSyncLease>& lease);
  void promote(CatalogueSyncPriority asked) {
    if (asked == CatalogueSyncPriority::userInitiated) priority = asked;
  }
  void addProgress(CatalogueSyncProgress tick) {
    if (!progressClosed) progress.add(std::move(tick));
  }
  void complete(const CatalogueSourceResult& result);
  void completeError(const std::exception_ptr& error);
  void closeProgress() {
    if (progressClosed) return;
    progressClosed = true;
    progress.close();
  }
};

class CatalogueSyncLease final : public CatalogueSyncRun,
                                 public std::enable_shared_from_this<CatalogueSyncLease> {
 public:
  explicit CatalogueSyncLease(std::shared_ptr<ScheduledCatalogueSynchronizer::Job> job)
      : job_(std::move(job)) {}

  QCoro::Task<CatalogueSourceResult> completed() override {
    auto done = done_;
    auto self = shared_from_this();
    co_await done->wait();
    co_return CatalogueSourceResult(*self->result_);
  }
  void cancel() override {
    // The local copy keeps the job alive through `detach`, which ends this lease and so resets
    // `job_`.
    if (auto job = job_) job->detach(shared_from_this());
  }

  bool isCompleted() const { return done_->isDone(); }
  void succeed(const CatalogueSourceResult& result) {
    if (done_->isDone()) return;
    // Stored before `done_` completes, since `completed` dereferences it once the wait ends.
    result_ = result;
    done_->complete();
    job_.reset();
  }
  void fail(std::exception_ptr error) {
    if (done_->isDone()) return;
    done_->fail(std::move(error));
    job_.reset();
  }

 private:
  std::shared_ptr<ScheduledCatalogueSynchronizer::Job> job_;
  std::shared_ptr<SharedCompletion> done_ = std::make_shared<SharedCompletion>();
  std::optional<CatalogueSourceResult> result_;
};

std::shared_ptr<CatalogueSyncRun> ScheduledCatalogueSynchronizer::Job::attach() {
  auto lease = std::make_shared<CatalogueSyncLease>(shared_from_this());
  leases.push_back(lease);
  return lease;
}

// The lease leaves the list before it fails, so a second `cancel` finds nothing to remove. With
// two leases, cancelling the first fails just that one; cancelling the second empties the list and
// fires the job's cancellation, unless the job has finished.
void ScheduledCatalogueSynchronizer::Job::detach(const std::shared_ptr<CatalogueSyncLease>& lease) {
  auto it = std::find(leases.begin(), leases.end(), lease);
  if (it == leases.end()) return;
  leases.erase(it);
  lease->fail(std::make_exception_ptr(CatalogueSyncCancelled(sourceId)));
  if (!finished && leases.empty() && cancelAction) cancelAction(*cancellation);
}

void ScheduledCatalogueSynchronizer::Job::complete(const CatalogueSourceResult& result) {
  if (finished) return;
  // Set before the leases end: code resumed by one may cancel another, and must then find a
  // finished job and an empty list instead of firing the cancellation.
  finished = true;
  auto snapshot = std::move(leases);
  leases.clear();
  for (auto& lease : snapshot)
    if (!lease->isCompleted()) lease->succeed(result);
  closeProgress();
}

void ScheduledCatalogueSynchronizer::Job::completeError(const std::exception_ptr& error) {
  if (finished) return;
  finished = true;
  auto snapshot = std::move(leases);
  leases.clear();
  for (auto& lease : snapshot)
    if (!lease->isCompleted()) lease->fail(error);
  closeProgress();
}

// ---- the permit gate

namespace {

using SyncJob = ScheduledCatalogueSynchronizer::Job;

struct SemaphoreWaiter {
  std::shared_ptr<SyncJob> job;
  std::shared_ptr<SharedCompletion> handOver = std::make_shared<SharedCompletion>();
};

// Permits handed to user-initiated waiters before background ones, each
// queue first in, first out.
class SyncPermitGate {
 public:
  explicit SyncPermitGate(int maxPermits) : max_(maxPermits) {}

  // A waiter returns without touching `inUse_`, because `release` passes on a permit that is still
  // counted. The priority is read here, so a promotion made before the job asks already picks the
  // user queue.
  QCoro::Task<void> acquire(std::shared_ptr<SyncJob> job) {
    if (inUse_ >= max_) {
      SemaphoreWaiter waiter{job};
      auto handOver = waiter.handOver;
      if (job->priority == CatalogueSyncPriority::userInitiated) {
        userQueue_.push_back(std::move(waiter));
      } else {
        backgroundQueue_.push_back(std::move(waiter));
      }
      co_await handOver->wait();
      co_return;
    }
    // Counted before the suspension, so that another job asking in the meantime sees the permit as
    // taken.
    ++inUse_;
    co_await nextTurn();
  }

  // With 32 permits in use and one job waiting, the count stays 32 and the waiter takes the permit
  // over; with nobody waiting it falls to 31.
  void release() {
    std::deque<SemaphoreWaiter>* queue =
        !userQueue_.empty() ? &userQueue_
                            : (!backgroundQueue_.empty() ? &backgroundQueue_ : nullptr);
    if (!queue) {
      --inUse_;
      return;
    }
    SemaphoreWaiter next = std::move(queue->front());
    queue->pop_front();
    next.handOver->complete();
  }

  // Moves a waiting background job to the end of the user queue, behind the user jobs already
  // there. A job that is running, or has not asked for a permit yet, is left alone.
  void promote(const std::shared_ptr<SyncJob>& job) {
    auto it = std::find_if(backgroundQueue_.begin(), backgroundQueue_.end(),
                           [&](const SemaphoreWaiter& w) { return w.job == job; });
    if (it == backgroundQueue_.end()) return;
    SemaphoreWaiter moved = std::move(*it);
    backgroundQueue_.erase(it);
    userQueue_.push_back(std::move(moved));
  }

  int inUse() const { return inUse_; }
  int waiting() const { return static_cast<int>(userQueue_.size() + backgroundQueue_.size()); }

 private:
  int max_;
  int inUse_ = 0;
  std::deque<SemaphoreWaiter> userQueue_;
  std::deque<SemaphoreWaiter> backgroundQueue_;
};

}  // namespace

struct ScheduledCatalogueSynchronizer::State {
  std::string profileId;
  Runner runner;
  std::unique_ptr<SyncPermitGate> gate;
  std::map<std::string, std::shared_ptr<Job>> fullRuns;

  SyncPermitGate& permitGate() {
    if (!gate) gate = std::make_unique<SyncPermitGate>(kMaxConcurrentRuns);
    return *gate;
  }
  void removeFullRun(const std::string& sourceId, const std::shared_ptr<Job>& job) {
    auto it = fullRuns.find(sourceId);
    if (it != fullRuns.end() && it->second == job) fullRuns.erase(it);
  }
};

namespace {

// The shared pointers are taken by value, so the coroutine's frame keeps the state, its runner and
// the job alive across each suspension.
QCoro::Task<void> executeCatalogueRun(std::shared_ptr<ScheduledCatalogueSynchronizer::State> state,
                                      std::shared_ptr<SyncJob> job,
                                      std::optional<int64_t> connectionVersion,
                                      std::optional<int64_t> definitionVersion) {
  const std::string sourceId = job->sourceId;
  co_await state->permitGate().acquire(job);
  try {
    // Cancelling does not take a job out of the gate's queue: one cancelled while waiting still
    // gets its permit, ends here without calling the runner, and releases it below.
    if (job->cancellation->isCancelled()) throw CatalogueSyncCancelled(sourceId);
    CatalogueSyncRequest request;
    request.profileId = state->profileId;
    request.sourceId = sourceId;
    request.definitionVersion = definitionVersion;
    request.connectionVersion = connectionVersion;
    request.cancellation = job->cancellation;
    // Held weakly, so a runner that keeps the callback does not keep the job alive; ticks that
    // come after the job is gone are dropped.
    std::weak_ptr<SyncJob> weakJob = job;
    request.onProgress = [weakJob](CatalogueSyncProgress tick) {
      if (auto j = weakJob.lock()) j->addProgress(std::move(tick));
    };
    auto run = state->runner(std::move(request));
    CatalogueSourceResult result = co_await std::move(run);
    job->addProgress(CatalogueSyncProgress{sourceId});
    // Unregistered before the leases end, so a caller that refreshes again on its result starts a
    // new job instead of joining the finished one.
    state->removeFullRun(sourceId, job);
    job->complete(result);
  } catch (...) {
    state->removeFullRun(sourceId, job);
    job->completeError(std::current_exception());
  }
  state->permitGate().release();
}

}  // namespace

ScheduledCatalogueSynchronizer::ScheduledCatalogueSynchronizer(Runner runner, std::string profileId)
    : state_(std::make_shared<State>()) {
  state_->profileId = std::move(profileId);
  state_->runner = std::move(runner);
}

std::shared_ptr<CatalogueSyncRun> ScheduledCatalogueSynchronizer::refresh(
    const std::string& sourceId, std::optional<int64_t> connectionVersion,
    std::optional<int64_t> definitionVersion, CatalogueSyncPriority priority) {
  auto it = state_->fullRuns.find(sourceId);
  if (it != state_->fullRuns.end()) {
    // Raised in the job and in the gate, as the job may not be queued yet. The versions passed by
    // a joining call are not used; the run keeps those of the call that created the job.
    it->second->promote(priority);
    state_->permitGate().promote(it->second);
    return it->second->attach();
  }
  auto job = std::make_shared<Job>();
  job->sourceId = sourceId;
  job->priority = priority;
  job->cancelAction = [](CatalogueSyncCancellation& cancellation) { cancellation.cancel(); };
  job->addProgress(CatalogueSyncProgress{sourceId});
  state_->fullRuns[sourceId] = job;
  std::shared_ptr<State> state = state_;
  QTimer::singleShot(0, [state, job, connectionVersion, definitionVersion] {
    detach(executeCatalogueRun(state, job, connectionVersion, definitionVersion), "catalogue_sync");
  });
  return job->attach();
}

const std::string& ScheduledCatalogueSynchronizer::profileId() const { return state_->profileId; }

int ScheduledCatalogueSynchronizer::permitsInUse() const {
  return state_->gate ? state_->gate->inUse() : 0;
}

int ScheduledCatalogueSynchronizer::waitingRuns() const {
  return state_->gate ? state_->gate->waiting() : 0;
}

bool ScheduledCatalogueSynchronizer::hasRun(const std::string& sourceId) const {
  return state_->fullRuns.count(sourceId) > 0;
}

}  // namespace ombrix
