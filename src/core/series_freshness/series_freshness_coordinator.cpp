/*
 * Runs one availability pass at a time: it works out which followed series or stored retries are
 * due, turns their origins into jobs and checks those under a global and a per-server limit. The
 * state of a pass lives in a shared Pass object, which the checks, batches and retry writes keep
 * alive while they are suspended. A check's episode keys go into a buffer, flush() hands the
 * buffer to reconcileBatch(), and only a successful reply removes the matching retries. Retries
 * are armed and written before the first check starts, so work that fails or is cut short comes
 * back in a later pass.
 */
#include "core/series_freshness/series_freshness_coordinator.h"

#include <deque>
#include <list>
#include <unordered_map>

#include <QTimer>

#include "base/async/async_mutex.h"
#include "base/errors/errors.h"
#include "core/series_freshness/series_check_request_queue.h"
#include "core/series_freshness/series_freshness_repository.h"
#include "core/sync/boot_sync_environment.h"
#include "runtime/logging/app_logger.h"

namespace ombrix {

namespace {

constexpr const char* kCoordinatorTag = "series-freshness";

// A counting semaphore whose waiters are served first come, first served;
// a released permit goes straight to the oldest waiter.
class PermitPool {
 public:
  explicit PermitPool(size_t maximum) : maximum_(maximum) {}

  QCoro::Task<void> acquire() { co_await Awaiter{this}; }

  // With a waiter present, held_ stays as it is, because the permit changes hands without becoming
  // free. With a maximum of 2 and both held, a release leaves held_ at 2, so a newcomer still
  // queues behind the chosen waiter. The waiter resumes from the event loop and not inside
  // release(), so the releasing coroutine finishes its own step first.
  void release() {
    if (waiters_.empty()) {
      --held_;
      return;
    }
    const std::coroutine_handle<> next = waiters_.front();
    waiters_.pop_front();
    QTimer::singleShot(0, [next] { next.resume(); });
  }

 private:
  // A plain pointer: see the GCC 12 note of AsyncMutex.
  struct Awaiter {
    PermitPool* pool;
    // Takes a free permit at once, without suspending. A coroutine resumed after a wait does not
    // pass through here again; its permit was already counted for the previous holder, which is
    // why await_resume() leaves held_ alone.
    bool await_ready() const noexcept {
      if (pool->held_ >= pool->maximum_) return false;
      ++pool->held_;
      return true;
    }
    void await_suspend(std::coroutine_handle<> h) const { pool->waiters_.push_back(h); }
    void await_resume() const noexcept {}
  };

  size_t maximum_;
  size_t held_ = 0;
  std::deque<std::coroutine_handle<>> waiters_;
};

// Job key → pending retry, in insertion order (a replaced value keeps its
// place; a removed key that comes back goes last).
class RetryMap {
 public:
  void set(const std::string& key, SeriesFreshnessPendingRetry retry) {
    if (const auto it = index_.find(key); it != index_.end()) {
      it->second->second = std::move(retry);
      return;
    }
    entries_.emplace_back(key, std::move(retry));
    index_.emplace(key, std::prev(entries_.end()));
  }
  // The pointer refers to the stored entry: it dies with remove() of that key, and a later set()
  // changes what it shows. Copy the value before suspending, as check() does for its progress.
  const SeriesFreshnessPendingRetry* find(const std::string& key) const {
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : &it->second->second;
  }
  void remove(const std::string& key) {
    const auto it = index_.find(key);
    if (it == index_.end()) return;
    entries_.erase(it->second);
    index_.erase(it);
  }
  std::vector<SeriesFreshnessPendingRetry> values() const {
    std::vector<SeriesFreshnessPendingRetry> out;
    out.reserve(entries_.size());
    for (const auto& entry : entries_) out.push_back(entry.second);
    return out;
  }
  // Scans all entries, as the list is ordered by insertion and not by time; empty when no retry is
  // pending.
  std::optional<DateTime> earliest() const {
    std::optional<DateTime> out;
    for (const auto& entry : entries_)
      if (!out || entry.second.retryAt < *out) out = entry.second.retryAt;
    return out;
  }
  size_t size() const { return entries_.size(); }

 private:
  using Entries = std::list<std::pair<std::string, SeriesFreshnessPendingRetry>>;
  Entries entries_;
  // Holds iterators into entries_, which std::list keeps valid while other entries come and go.
  // Both containers must change together, and a copied map would still point into the source's
  // list.
  std::unordered_map<std::string, Entries::iterator> index_;
};

// One origin of one followed series. The key names the check and its retry; serverKey groups jobs
// that share a connection limit and a playlist refresh.
struct Job {
  size_t series;  // index into the pass's followed list
  SeriesOrigin origin;
  std::string key;
  std::string serverKey;
};

// The state of one pass; shared by its checks, batches and persists.
struct Pass : std::enable_shared_from_this<Pass> {
  Pass(const SeriesFreshnessCoordinatorOptions& o, std::string profile, DateTime at)
      : options(o), profileId(std::move(profile)), now(at), global(o.maxConcurrentChecks) {}

  // Refers to the coordinator's own options, so the coordinator must outlive the pass.
  const SeriesFreshnessCoordinatorOptions& options;
  std::string profileId;
  // Fixed for the whole pass: retry times count from here, not from the end of a check. In a pass
  // begun at 12:00, a check that saves progress at 12:05 is still retried at 12:30.
  DateTime now;
  std::vector<SeriesFreshness> followed;
  // Filled before the first check starts and left unchanged afterwards, since running checks keep
  // references and indexes into it.
  std::vector<Job> jobs;
  RetryMap retries;
  AsyncMutex persistLock;
  AsyncMutex reconcileLock;
  std::vector<SeriesFreshnessObservation> buffer;
  // Runs parallel to buffer: the job keys whose retries go once that batch is reconciled.
  std::vector<std::string> bufferKeys;
  std::vector<QCoro::Task<void>> batches;
  std::exception_ptr reconcileFailure;
  std::optional<std::vector<SeriesFreshness>> latestReply;
  size_t failedCount = 0;
  PermitPool global;
  std::map<std::string, std::unique_ptr<PermitPool>> servers;

  // Builds the retry without storing it. The episode keys are dropped from the origin; jobKey()
  // does not use them, so the stored retry still maps to the same job. With keepProgress, the
  // metadata and checked episodes of the current entry carry over, otherwise the retry starts
  // empty.
  SeriesFreshnessPendingRetry retryFor(const Job& job, DateTime at, bool keepProgress) const {
    SeriesFreshnessPendingRetry retry;
    retry.tmdbId = followed[job.series].tmdbId;
    retry.origin = job.origin;
    retry.origin.episodeKeys.clear();
    retry.retryAt = at;
    if (keepProgress) {
      if (const SeriesFreshnessPendingRetry* existing = retries.find(job.key)) {
        retry.metadata = existing->metadata;
        retry.checkedEpisodes = existing->checkedEpisodes;
      }
    }
    return retry;
  }

  // Writes the whole map as it is now, after every earlier persist.
  QCoro::Task<void> persist() {
    // The copy is taken at the call, not when the lock is granted, so changes made while waiting
    // belong to the persist() that follows them.
    std::vector<SeriesFreshnessPendingRetry> snapshot = retries.values();
    auto self = shared_from_this();
    auto writing = persistLock.protect([self, snapshot = std::move(snapshot)]() mutable {
      return self->options.writePendingRetries(self->profileId, std::move(snapshot));
    });
    co_await std::move(writing);
  }

  QCoro::Task<void> saveProgress(const Job& job, std::optional<nlohmann::json> metadata,
                                 std::map<std::string, bool> checked) {
    SeriesFreshnessPendingRetry retry =
        retryFor(job, now.add(SeriesFreshnessCoordinator::kRetryDelay), false);
    retry.metadata = std::move(metadata);
    retry.checkedEpisodes = std::move(checked);
    retries.set(job.key, std::move(retry));
    auto persisting = persist();
    co_await std::move(persisting);
  }

  void flush() {
    if (buffer.empty()) return;
    // The buffer is emptied before the batch starts, so observations made while it waits for its
    // turn form a new batch. With the default batch size of 1, each observation is sent on its
    // own.
    std::vector<SeriesFreshnessObservation> batch = std::move(buffer);
    std::vector<std::string> keys = std::move(bufferKeys);
    buffer.clear();
    bufferKeys.clear();
    batches.push_back(reconcileBatch(std::move(batch), std::move(keys)));
  }

  // Batches reach the backend one at a time, in flush order; after a failed
  // one the later ones do nothing.
  QCoro::Task<void> reconcileBatch(std::vector<SeriesFreshnessObservation> batch,
                                   std::vector<std::string> keys) {
    auto self = shared_from_this();
    auto turn = reconcileLock.acquire();
    AsyncMutex::Release release = co_await std::move(turn);
    // Tested only once the lock is held, because an earlier batch may have failed during the wait.
    // A skipped batch keeps its retries, so its checks are repeated later.
    if (!reconcileFailure) {
      try {
        auto sending = options.reconcile(profileId, std::move(batch));
        std::vector<SeriesFreshness> reply = co_await std::move(sending);
        latestReply = std::move(reply);
        // The retries go only after the backend has accepted the batch. If reconcile throws, they
        // stay armed; if the write below throws, that too is kept as the failure of the pass.
        for (const std::string& key : keys) retries.remove(key);
        auto persisting = persist();
        co_await std::move(persisting);
      } catch (...) {
        if (!reconcileFailure) reconcileFailure = std::current_exception();
      }
    }
    release();
  }

  // Errors from observing are caught and counted here, so one bad origin does not end the pass.
  // The retry armed by runPass() stays in place unless the check moves it or its batch is
  // reconciled.
  QCoro::Task<void> check(size_t jobIndex) {
    auto self = shared_from_this();
    const Job& job = jobs[jobIndex];
    // The pool is made on first use and stays at its address until the pass ends, so its waiters
    // may hold plain pointers to it.
    std::unique_ptr<PermitPool>& slot = servers[job.serverKey];
    if (!slot) slot = std::make_unique<PermitPool>(options.maxChecksPerOrigin);
    PermitPool& server = *slot;
    // The global permit comes first, then the server's. With one order for all checks, a holder of
    // a server permit never waits for a global one, so the two limits cannot deadlock. A check
    // waiting for its server does occupy a global permit.
    auto takingGlobal = global.acquire();
    co_await std::move(takingGlobal);
    auto takingServer = server.acquire();
    co_await std::move(takingServer);

    std::exception_ptr failure;
    try {
      // Asked again for each check, since checking may be switched off during a pass. The check
      // then ends without an observation and without counting as failed, and its armed retry
      // remains.
      auto checking = options.isEnabled();
      if (co_await std::move(checking)) {
        std::optional<SeriesFreshnessPendingRetry> progress;
        if (const SeriesFreshnessPendingRetry* existing = retries.find(job.key))
          progress = *existing;
        // The callback holds the pass and an index, so it stays usable if the observer keeps it
        // beyond this call.
        SeriesFreshnessSaveProgress save = [self, jobIndex](std::optional<nlohmann::json> metadata,
                                                            std::map<std::string, bool> checked) {
          return self->saveProgress(self->jobs[jobIndex], std::move(metadata), std::move(checked));
        };
        auto observing =
            options.observeOrigin(followed[job.series], job.origin, std::move(progress), save);
        std::set<std::string> keys = co_await std::move(observing);
        // An empty answer counts as a failure and is not reported to the backend. The saved
        // progress is dropped first, so the next try asks the source afresh instead of continuing
        // from answers that led to nothing.
        if (keys.empty()) {
          retries.set(job.key,
                      retryFor(job, now.add(SeriesFreshnessCoordinator::kRetryDelay), false));
          auto persisting = persist();
          co_await std::move(persisting);
          throw FormatException("Source returned no series episodes");
        }
        buffer.push_back({followed[job.series].tmdbId, job.origin, std::move(keys)});
        bufferKeys.push_back(job.key);
        if (buffer.size() >= options.observationBatchSize) flush();
      }
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      ++failedCount;
      // The pause time is taken out of the exception here because C++ allows no co_await inside a
      // catch handler, and the retry must still be written below.
      std::optional<DateTime> pausedUntil;
      try {
        std::rethrow_exception(failure);
      } catch (const SeriesCheckDeferred& deferred) {
        pausedUntil = deferred.until();
      } catch (...) {
      }
      if (pausedUntil) {
        // A paused host moves the retry to the end of its pause and keeps the progress. If the
        // pass armed 12:30 and the host is paused until 18:00, the check comes back at 18:00.
        // Other failures keep the time already armed.
        retries.set(job.key, retryFor(job, *pausedUntil, true));
        std::exception_ptr persistFailure;
        try {
          auto persisting = persist();
          co_await std::move(persisting);
        } catch (...) {
          persistFailure = std::current_exception();
        }
        // A failed write replaces the pause as the logged error; it does not fail the pass.
        if (persistFailure) failure = persistFailure;
      }
      AppLogger::instance().warning(kCoordinatorTag, "source observation failed",
                                    nlohmann::ordered_json{
                                        {"tmdb_id", followed[job.series].tmdbId},
                                        {"origin_kind", job.origin.kind},
                                        {"error_type", bootSyncErrorTypeName(failure)},
                                    });
    }
    // Reached after success and failure alike, as errors were captured above; a permit left held
    // would block the checks queued behind it.
    server.release();
    global.release();
  }
};

DateTime earlier(const DateTime& a, const DateTime& b) { return b < a ? b : a; }

// When the next pass runs: at the earliest next check (sooner than the idle
// delay while series are due) or the earliest retry still to come.
DateTime plannedNextRun(const std::vector<SeriesFreshness>& followed,
                        const std::vector<SeriesFreshnessPendingRetry>& stored, bool anyDue,
                        DateTime now) {
  std::optional<DateTime> earliest;
  for (const SeriesFreshness& series : followed) {
    if (series.nextCheckAt && series.nextCheckAt->isAfter(now) &&
        (!earliest || *series.nextCheckAt < *earliest))
      earliest = *series.nextCheckAt;
  }
  // At 12:00 with the earliest next check at 20:00, the answer is 20:00 if no series is due, but
  // 18:00 if one is, because the six-hour idle delay then acts as a ceiling. A stored retry at
  // 12:30 brings either down to 12:30. Retries already due are left out, as this pass takes them
  // up.
  DateTime nextRunAt = now.add(SeriesFreshnessCoordinator::kIdleDelay);
  if (anyDue) {
    if (earliest) nextRunAt = earlier(nextRunAt, *earliest);
  } else if (earliest) {
    nextRunAt = *earliest;
  }
  for (const SeriesFreshnessPendingRetry& retry : stored)
    if (retry.retryAt.isAfter(now) && retry.retryAt < nextRunAt) nextRunAt = retry.retryAt;
  return nextRunAt;
}

// The jobs checked in this pass: those of due series, and those whose retry is due.
std::vector<size_t> dueChecks(const Pass& pass, const std::set<int64_t>& dueIds,
                              const std::set<int64_t>& retryDueIds, DateTime now) {
  // A due series has all its origins checked. A series that is only due for a retry has just the
  // origins whose own time has come, so pass.retries must be filled before this call.
  std::vector<size_t> checks;
  for (size_t i = 0; i < pass.jobs.size(); ++i) {
    const Job& job = pass.jobs[i];
    const int64_t tmdbId = pass.followed[job.series].tmdbId;
    if (dueIds.contains(tmdbId)) {
      checks.push_back(i);
    } else if (retryDueIds.contains(tmdbId)) {
      const SeriesFreshnessPendingRetry* retry = pass.retries.find(job.key);
      if (retry && !retry->retryAt.isAfter(now)) checks.push_back(i);
    }
  }
  return checks;
}

// One origin per server among the checks, in the order of first use; the
// last check's origin stands for its server.
std::vector<SeriesOrigin> originPerServer(const std::vector<Job>& jobs,
                                          const std::vector<size_t>& checks) {
  std::vector<std::string> serverOrder;
  std::map<std::string, SeriesOrigin> serverOrigins;
  for (const size_t i : checks) {
    const Job& job = jobs[i];
    if (!serverOrigins.contains(job.serverKey)) serverOrder.push_back(job.serverKey);
    // For checks on A1, B1, A2, where A1 and A2 share a server, the result is A2, B1: the place of
    // the first with the value of the last.
    serverOrigins[job.serverKey] = job.origin;
  }
  std::vector<SeriesOrigin> origins;
  origins.reserve(serverOrder.size());
  for (const std::string& key : serverOrder) origins.push_back(serverOrigins[key]);
  return origins;
}

}  // namespace

void SeriesFreshnessCoordinatorOptions::useRepository(
    const std::shared_ptr<SeriesFreshnessRepository>& repository) {
  fetch = [repository](std::string profileId) { return repository->fetch(std::move(profileId)); };
  reconcile = [repository](std::string profileId,
                           std::vector<SeriesFreshnessObservation> observations) {
    return repository->reconcile(std::move(profileId), std::move(observations));
  };
}

// clock_ is read from options_, so options_ must stay declared before it. A clock passed in is not
// owned and must outlive the coordinator.
SeriesFreshnessCoordinator::SeriesFreshnessCoordinator(SeriesFreshnessCoordinatorOptions options)
    : options_(std::move(options)), clock_(options_.clock ? *options_.clock : Clock::system()) {}

// JSON quoting keeps the parts apart even when a text contains commas or brackets. Stored retries
// are matched by computing this key again, so the fields and their order must give the same text
// for the same origin.
std::string SeriesFreshnessCoordinator::jobKey(int64_t tmdbId, const SeriesOrigin& origin) {
  return nlohmann::json::array({tmdbId, origin.kind, origin.id, origin.seriesRef}).dump();
}

QCoro::Task<std::vector<SeriesOrigin>> SeriesFreshnessCoordinator::resolveAllOrigins(
    SeriesFreshness series) {
  std::vector<SeriesOrigin> merged;
  std::unordered_map<std::string, size_t> positions;
  // With A, B from the backend and B, C from the device, the result is A, B, C, where B holds the
  // device's value.
  const auto add = [&merged, &positions](const SeriesOrigin& origin) {
    const std::string identity = origin.identity();
    if (const auto it = positions.find(identity); it != positions.end()) {
      merged[it->second] = origin;
      return;
    }
    positions.emplace(identity, merged.size());
    merged.push_back(origin);
  };
  for (const SeriesOrigin& origin : series.origins) add(origin);
  std::optional<std::vector<SeriesOrigin>> local;
  std::exception_ptr failure;
  try {
    auto resolving = options_.resolveOrigins(series);
    local = co_await std::move(resolving);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    AppLogger::instance().warning(
        kCoordinatorTag, "origin discovery failed",
        nlohmann::ordered_json{{"tmdb_id", series.tmdbId},
                               {"error_type", bootSyncErrorTypeName(failure)}});
  } else if (local) {
    for (const SeriesOrigin& origin : *local) add(origin);
  }
  co_return merged;
}

QCoro::Task<SeriesFreshnessRefreshResult> SeriesFreshnessCoordinator::refreshDue(
    std::string profileId) {
  const DateTime now = clock_.now();
  auto checking = options_.isEnabled();
  if (!co_await std::move(checking))
    co_return SeriesFreshnessRefreshResult{{}, now.add(kIdleDelay)};
  // There is no suspension between this test and setting the flag, so two calls on the UI thread
  // cannot both get through. The second caller gets no candidates and is told to come back in 30
  // minutes.
  if (running_) co_return SeriesFreshnessRefreshResult{{}, now.add(kRetryDelay)};
  running_ = true;
  std::exception_ptr failure;
  std::optional<SeriesFreshnessRefreshResult> result;
  try {
    auto passing = runPass(std::move(profileId));
    result = co_await std::move(passing);
  } catch (...) {
    failure = std::current_exception();
  }
  // Cleared before the failure is passed on; otherwise one failed pass would make later calls
  // report a running pass.
  running_ = false;
  if (failure) std::rethrow_exception(failure);
  co_return std::move(*result);
}

QCoro::Task<SeriesFreshnessRefreshResult> SeriesFreshnessCoordinator::runPass(
    std::string profileId) {
  const DateTime now = clock_.now();
  auto pass = std::make_shared<Pass>(options_, profileId, now);

  auto fetching = options_.fetch(profileId);
  pass->followed = co_await std::move(fetching);
  auto readingRetries = options_.readPendingRetries(profileId);
  const std::vector<SeriesFreshnessPendingRetry> stored = co_await std::move(readingRetries);

  std::set<int64_t> dueIds;
  for (const SeriesFreshness& series : pass->followed)
    if (series.isDue(now)) dueIds.insert(series.tmdbId);
  std::set<int64_t> retryDueIds;
  // Includes retries that are not due yet. Their series need jobs too, because a retry without a
  // matching job is lost when the list is rewritten below.
  std::set<int64_t> retryIds;
  for (const SeriesFreshnessPendingRetry& retry : stored) {
    retryIds.insert(retry.tmdbId);
    if (!retry.retryAt.isAfter(now)) retryDueIds.insert(retry.tmdbId);
  }
  const bool hasWork = !dueIds.empty() || !retryDueIds.empty();

  DateTime nextRunAt = plannedNextRun(pass->followed, stored, !dueIds.empty(), now);

  if (hasWork) {
    auto readingAttempt = options_.readLastAttempt(profileId);
    const std::optional<DateTime> lastAttempt = co_await std::move(readingAttempt);
    // Holds back a pass within 30 minutes of the last recorded attempt. After an attempt at 12:00,
    // a call at 12:10 checks nothing and answers 12:30, or the planned time if that is sooner. The
    // candidates then come from the list just fetched.
    if (lastAttempt && lastAttempt->add(kRetryDelay).isAfter(now)) {
      co_return SeriesFreshnessRefreshResult{notificationCandidates(pass->followed),
                                             earlier(lastAttempt->add(kRetryDelay), nextRunAt)};
    }
  }

  std::set<int64_t> seriesWithJobs;
  for (size_t i = 0; i < pass->followed.size(); ++i) {
    const SeriesFreshness& series = pass->followed[i];
    if (!dueIds.contains(series.tmdbId) && !retryIds.contains(series.tmdbId)) continue;
    auto resolving = resolveAllOrigins(series);
    const std::vector<SeriesOrigin> origins = co_await std::move(resolving);
    for (const SeriesOrigin& origin : origins) {
      pass->jobs.push_back({i, origin, jobKey(series.tmdbId, origin), origin.serverKey()});
      seriesWithJobs.insert(series.tmdbId);
    }
  }

  std::set<std::string> jobKeys;
  for (const Job& job : pass->jobs) jobKeys.insert(job.key);
  for (const SeriesFreshnessPendingRetry& retry : stored) {
    std::string key = jobKey(retry.tmdbId, retry.origin);
    // A retry whose series is no longer followed, or whose origin was not found this time, is left
    // out here and so vanishes from the store at the next persist().
    if (jobKeys.contains(key)) pass->retries.set(key, retry);
  }

  const std::vector<size_t> checks = dueChecks(*pass, dueIds, retryDueIds, now);
  size_t unresolved = 0;
  // Counts due series for which no origin was found; having no job, they have no retry to bring
  // them back, so the next run is pulled to within 30 minutes below.
  for (const int64_t id : dueIds) unresolved += seriesWithJobs.contains(id) ? 0 : 1;

  AppLogger::instance().info(kCoordinatorTag, "availability check started",
                             nlohmann::ordered_json{{"tracked_series", pass->followed.size()},
                                                    {"due_series", dueIds.size()},
                                                    {"origin_checks", checks.size()},
                                                    {"unresolved_series", unresolved}});
  if (!checks.empty()) {
    // Recorded before the checks run, so a pass that fails midway still holds back the next one. A
    // pass with nothing to check leaves the last attempt as it was.
    auto recording = options_.recordAttempt(profileId, now);
    co_await std::move(recording);
  }
  if (unresolved > 0) nextRunAt = earlier(nextRunAt, now.add(kRetryDelay));

  // Every check is armed as if it had already failed, keeping earlier progress. This must be
  // written before the first request, so that a process ending mid-pass finds the work again.
  for (const size_t i : checks)
    pass->retries.set(pass->jobs[i].key, pass->retryFor(pass->jobs[i], now.add(kRetryDelay), true));
  auto arming = pass->persist();
  co_await std::move(arming);

  auto refreshing = options_.refreshM3uOrigins(profileId, originPerServer(pass->jobs, checks));
  const std::set<std::string> failedServers =
      (co_await std::move(refreshing)).value_or(std::set<std::string>{});
  // Jobs on a server whose playlist refresh failed are counted as failed and not observed; the
  // retries armed above bring them back.
  for (const size_t i : checks)
    if (failedServers.contains(pass->jobs[i].serverKey)) ++pass->failedCount;

  std::vector<QCoro::Task<void>> running;
  running.reserve(checks.size());
  // A QCoro task starts when it is called, so all checks are under way before the first is
  // awaited. The permit pools set how many proceed together, and awaiting in order does not
  // serialise them.
  for (const size_t i : checks)
    if (!failedServers.contains(pass->jobs[i].serverKey)) running.push_back(pass->check(i));
  for (QCoro::Task<void>& task : running) co_await std::move(task);

  // Sends what is left below the batch size. All checks have ended by now, so no new batch can be
  // added while the loop below walks the list.
  pass->flush();
  for (QCoro::Task<void>& batch : pass->batches) co_await std::move(batch);
  // Thrown only after every batch has finished, so none is still running when the caller sees the
  // failure.
  if (pass->reconcileFailure) std::rethrow_exception(pass->reconcileFailure);

  AppLogger::instance().info(kCoordinatorTag, "availability check finished",
                             nlohmann::ordered_json{{"origin_checks", checks.size()},
                                                    {"failed_origins", pass->failedCount},
                                                    {"pending_retries", pass->retries.size()}});
  // What remains are checks that failed, were skipped or are not due yet; the earliest of them may
  // bring the next run forward but never delays it.
  if (const std::optional<DateTime> retryAt = pass->retries.earliest())
    nextRunAt = earlier(nextRunAt, *retryAt);
  // Prefers the reply of the last successful reconcile, which reflects this pass's observations,
  // and falls back to the fetched list when nothing was reconciled.
  const std::vector<SeriesFreshness>& source =
      pass->latestReply ? *pass->latestReply : pass->followed;
  co_return SeriesFreshnessRefreshResult{notificationCandidates(source), nextRunAt};
}

}  // namespace ombrix
