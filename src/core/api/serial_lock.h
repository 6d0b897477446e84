#pragma once

#include <deque>
#include <functional>
#include <memory>

#include <QCoro/QCoroTask>
#include <QTimer>

#include "core/platform/async_gate.h"

namespace ombrix {

// A first-come-first-served lock for coroutines of one thread whose waits
// produce no value (nothing with a destructor crosses a co_await, which
// GCC 12 may destroy twice). Not re-entrant.
class SerialLock {
 public:
  // Runs `body` (a named callable returning QCoro::Task<void>) under the lock.
  // Takes the callable by reference (no temporary in the caller's co_await);
  // the caller awaits at once, so it outlives the run.
  template <typename F>
  QCoro::Task<void> run(F& body) {
    co_await lock();
    std::exception_ptr error;
    try {
      co_await body();
    } catch (...) {
      error = std::current_exception();
    }
    unlock();
    if (error) std::rethrow_exception(error);
  }

 private:
  QCoro::Task<void> lock() {
    if (!held_) {
      held_ = true;
      co_return;
    }
    auto gate = std::make_shared<AsyncGate>();
    waiters_.push_back(gate);
    co_await waitFor(gate);
  }
  void unlock() {
    if (waiters_.empty()) {
      held_ = false;
      return;
    }
    auto next = waiters_.front();
    waiters_.pop_front();
    QTimer::singleShot(0, [next] { next->open(); });  // stays held for `next`
  }

  bool held_ = false;
  std::deque<std::shared_ptr<AsyncGate>> waiters_;
};

}  // namespace ombrix
