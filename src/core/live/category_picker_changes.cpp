/*
 * Runs asynchronous writes under keys and refuses those that would overlap. Each running write is
 * an entry of pending_ with a completion, which `settled` waits on.
 */
#include "core/live/category_picker_changes.h"

#include <exception>
#include <utility>
#include <vector>

namespace ombrix {

std::shared_ptr<CategoryPickerChanges> CategoryPickerChanges::create() {
  return std::shared_ptr<CategoryPickerChanges>(new CategoryPickerChanges());
}

bool CategoryPickerChanges::admits(const Key& key) const {
  if (pending_.contains(std::nullopt)) return false;
  if (!key) return pending_.empty();
  return !pending_.contains(key);
}

QCoro::Task<bool> CategoryPickerChanges::run(Key key, Change change) {
  if (!admits(key)) co_return false;
  // Held by the coroutine itself, so the registry outlives the awaited change.
  const std::shared_ptr<CategoryPickerChanges> self = shared_from_this();
  auto done = std::make_shared<SharedCompletion>();
  self->pending_.emplace(key, done);
  std::exception_ptr failure;
  try {
    auto changing = change();
    co_await std::move(changing);
  } catch (...) {
    // Stored rather than rethrown here, so that the key is released and waiters are woken after a
    // failure too.
    failure = std::current_exception();
  }
  self->pending_.erase(key);
  done->complete();
  if (failure) std::rethrow_exception(failure);
  co_return true;
}

QCoro::Task<void> CategoryPickerChanges::settled() {
  // Copied first because pending_ can change while this coroutine is suspended.
  std::vector<std::shared_ptr<SharedCompletion>> running;
  running.reserve(pending_.size());
  for (const auto& [key, done] : pending_) running.push_back(done);
  for (const auto& done : running) {
    auto waiting = done->wait();
    co_await std::move(waiting);
  }
}

}  // namespace ombrix
