/*
 * Implements a one-time cancellation signal whose mutex guards the flag, the reason and the weak
 * listener list, while callbacks run outside the lock.
 */
#include "base/async/cancel_token.h"

namespace ombrix {

void CancelToken::cancel(std::string reason) const {
  std::vector<std::shared_ptr<Listener>> toCall;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->cancelled) return;
    state_->cancelled = true;
    state_->reason = std::move(reason);
    // Strong references keep the listeners alive until they are called after unlocking, so a
    // callback may use this token without deadlock.
    for (auto& weak : state_->listeners) {
      if (auto l = weak.lock()) toCall.push_back(std::move(l));
    }
    state_->listeners.clear();
  }
  const std::string r = this->reason();
  for (auto& l : toCall) l->fn(r);
}

bool CancelToken::isCancelled() const {
  std::lock_guard lock(state_->mutex);
  return state_->cancelled;
}

std::string CancelToken::reason() const {
  std::lock_guard lock(state_->mutex);
  return state_->reason;
}

void CancelToken::throwIfCancelled() const {
  std::lock_guard lock(state_->mutex);
  if (state_->cancelled) throw CancelledException(state_->reason);
}

CancelToken::Subscription CancelToken::onCancel(
    std::function<void(const std::string&)> callback) const {
  auto listener = std::make_shared<Listener>(Listener{std::move(callback)});
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->cancelled) {
      // Registering also sweeps out dropped subscriptions, so the list does not grow with dead
      // entries.
      std::erase_if(state_->listeners, [](const auto& w) { return w.expired(); });
      state_->listeners.push_back(listener);
      return listener;
    }
  }
  // Already cancelled: the callback runs before this call returns.
  listener->fn(reason());
  return listener;
}

}  // namespace ombrix
