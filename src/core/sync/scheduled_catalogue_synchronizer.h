#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"
#include "base/async/shared_completion.h"
#include "runtime/state/value_stream.h"

namespace ombrix {

enum class CatalogueSyncPriority { userInitiated, background };

// What one full sync yields to every caller that shares it.
struct CatalogueSourceResult {
  std::string sourceId;
  int64_t items = 0;
  Duration elapsed{0};
  int64_t inserted = 0;
  int64_t updated = 0;
  friend bool operator==(const CatalogueSourceResult&, const CatalogueSourceResult&) = default;
};

// One progress tick of a shared run.
struct CatalogueSyncProgress {
  std::string sourceId;
};

// A one-shot signal: the first `cancel` fires it, later calls do nothing.
//
// Thread affinity: the thread of the synchronizer.
class CatalogueSyncCancellation {
 public:
  void cancel();
  bool isCancelled() const { return fired_->isDone(); }
  // Completes when the signal fires.
  QCoro::Task<void> whenCancelled() const { return fired_->wait(); }
  // Called once when the signal fires (at once when it has fired already).
  void onCancel(std::function<void()> listener);

 private:
  std::shared_ptr<SharedCompletion> fired_ = std::make_shared<SharedCompletion>();
  std::vector<std::function<void()>> listeners_;
};

// How a lease or a job ends when it is cancelled.
class CatalogueSyncCancelled : public std::runtime_error {
 public:
  explicit CatalogueSyncCancelled(std::string sourceId);
  const std::string& sourceId() const { return sourceId_; }

 private:
  std::string sourceId_;
};

// What the runner receives for one execution of a shared job.
struct CatalogueSyncRequest {
  std::string profileId;
  std::string sourceId;
  std::optional<int64_t> definitionVersion;
  std::optional<int64_t> connectionVersion;
  std::shared_ptr<CatalogueSyncCancellation> cancellation;
  std::function<void(CatalogueSyncProgress)> onProgress;
};

// A caller's handle on a catalogue sync.
class CatalogueSyncRun {
 public:
  virtual ~CatalogueSyncRun() = default;
  // The result, or the run's failure (CatalogueSyncCancelled after `cancel`).
  virtual QCoro::Task<CatalogueSourceResult> completed() = 0;
  virtual void cancel() = 0;
};

// Runs the full catalogue syncs of one profile: one shared job per source
// that every caller joins while it exists, at most 32 jobs executing at once,
// and jobs a user asked for admitted before jobs the system started. A
// caller holds a lease; the job is cancelled only when its last lease is.
//
// Thread affinity: the UI thread (no locks). Jobs keep their own state
// alive, so the synchronizer may go while they run.
class ScheduledCatalogueSynchronizer {
 public:
  using Runner = std::function<QCoro::Task<CatalogueSourceResult>(CatalogueSyncRequest)>;
  static constexpr int kMaxConcurrentRuns = 32;

  ScheduledCatalogueSynchronizer(Runner runner, std::string profileId);

  // A lease on the source's job, created when none exists. Returns at once;
  // nothing waits or runs before the current event ends.
  std::shared_ptr<CatalogueSyncRun> refresh(const std::string& sourceId,
                                            std::optional<int64_t> connectionVersion,
                                            std::optional<int64_t> definitionVersion,
                                            CatalogueSyncPriority priority);

  const std::string& profileId() const;
  int permitsInUse() const;
  // Jobs waiting for a permit.
  int waitingRuns() const;
  // Whether a job for the source is registered.
  bool hasRun(const std::string& sourceId) const;

  struct Job;
  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace ombrix
