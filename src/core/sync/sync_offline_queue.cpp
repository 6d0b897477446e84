/*
 * Supplies a callable that wraps each request in a PendingMutation with a new id and the current
 * time, then waits for MutationQueue::enqueue.
 */
#include "core/sync/sync_offline_queue.h"

#include "base/crypto/digest.h"
#include "core/api/mutation_queue.h"

namespace ombrix {

std::function<QCoro::Task<void>(std::string, std::string, nlohmann::json, std::string)>
offlineMutationQueueSink() {
  // Captures nothing, and its by-value arguments live in the coroutine until it ends.
  return [](std::string method, std::string path, nlohmann::json body,
            std::string dedupeKey) -> QCoro::Task<void> {
    PendingMutation mutation;
    mutation.id = uuidV4();
    mutation.method = std::move(method);
    mutation.path = std::move(path);
    mutation.body = std::move(body);
    mutation.createdAt = DateTime::systemNow();
    mutation.dedupeKey = std::move(dedupeKey);
    co_await MutationQueue::enqueue(std::move(mutation));
  };
}

}  // namespace ombrix
