#pragma once

#include <deque>
#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

#include "base/async/shared_completion.h"

namespace ombrix {

// Runs the slow work after syncs at most `maxConcurrent` jobs at a time, in
// the order they were scheduled. Nothing is cancelled or dropped.
//
// Thread affinity: the UI thread. The queue must outlive its jobs.
class SyncEnrichmentQueue {
 public:
  using Job = std::function<QCoro::Task<void>()>;

  explicit SyncEnrichmentQueue(int maxConcurrent) : max_(maxConcurrent) {}

  // Completes with the job's end (rethrowing its failure). The job starts
  // from the event loop, never inside this call.
  QCoro::Task<void> schedule(Job job);

  int running() const { return running_; }
  size_t waiting() const { return queue_.size(); }
  int maxConcurrent() const { return max_; }

 private:
  struct Entry {
    Job job;
    std::shared_ptr<SharedCompletion> completion;
  };
  void drain();
  QCoro::Task<void> runEntry(Entry entry);

  int max_;
  int running_ = 0;
  std::deque<Entry> queue_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
