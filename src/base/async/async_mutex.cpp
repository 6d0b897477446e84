#include "base/async/async_mutex.h"

#include <deque>

#include <QTimer>

namespace ombrix {

struct AsyncMutex::State {
  bool locked = false;
  // Coroutines waiting for the lock, in order of their acquire calls.
  std::deque<std::coroutine_handle<>> waiters;
};

// Holds a plain pointer (the caller's frame keeps the state alive): an awaiter
// with a non-trivial destructor is destroyed twice by GCC 12 when it is a
// temporary of a co_await expression, which dropped the state's last reference.
struct AsyncMutex::Awaiter {
  State* state;
  bool await_ready() const noexcept {
    if (state->locked) return false;
    state->locked = true;
    return true;
  }
  void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
  void await_resume() const noexcept {}
};

AsyncMutex::AsyncMutex() : state_(std::make_shared<State>()) {}

bool AsyncMutex::isLocked() const { return state_->locked; }

QCoro::Task<AsyncMutex::Release> AsyncMutex::acquire() {
  auto state = state_;
  co_await Awaiter{state.get()};
  co_return Release(std::move(state));
}

void AsyncMutex::Release::operator()() {
  if (!state_) return;
  auto state = std::move(state_);
  state_.reset();
  if (state->waiters.empty()) {
    state->locked = false;
    return;
  }
  // Hand the lock straight to the next waiter (it stays locked) and resume it
  // from its thread's event loop.
  auto next = state->waiters.front();
  state->waiters.pop_front();
  QTimer::singleShot(0, [h = next] { h.resume(); });
}

}  // namespace ombrix
