/*
 * Runs queued jobs in order, each started by drain() and followed to its end by runEntry(), which
 * frees the slot and drains again. Callers wait on a completion shared with their entry.
 */
#include "core/sync/sync_enrichment_queue.h"

#include <QTimer>

#include "base/async/async.h"

namespace ombrix {

QCoro::Task<void> SyncEnrichmentQueue::schedule(Job job) {
  auto completion = std::make_shared<SharedCompletion>();
  queue_.push_back(Entry{std::move(job), completion});
  // Destroying the queue expires this weak pointer, so the later callback touches no dead queue.
  std::weak_ptr<bool> alive = alive_;
  QTimer::singleShot(0, [this, alive] {
    if (alive.lock()) drain();
  });
  co_await completion->wait();
}

void SyncEnrichmentQueue::drain() {
  while (running_ < max_ && !queue_.empty()) {
    Entry entry = std::move(queue_.front());
    queue_.pop_front();
    ++running_;
    detach(runEntry(std::move(entry)), "sync-enrichment");
  }
}

QCoro::Task<void> SyncEnrichmentQueue::runEntry(Entry entry) {
  std::weak_ptr<bool> alive = alive_;
  std::exception_ptr error;
  try {
    auto task = entry.job();
    co_await std::move(task);
  } catch (...) {
    error = std::current_exception();
  }
  if (error)
    entry.completion->fail(error);
  else
    entry.completion->complete();
  // The queue may have gone while the job ran; the completion is settled first because it belongs
  // to the entry.
  if (!alive.lock()) co_return;
  --running_;
  drain();
}

}  // namespace ombrix
