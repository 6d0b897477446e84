#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <vector>

#include <QCoro/QCoroTask>
#include <QTimer>

namespace ombrix {

// The end of one piece of work that any number of coroutines may await, each
// resumed from the event loop of its own thread, after `complete`/`fail`.
// Keep it in a shared_ptr; awaiters hold it while they wait.
//
// Thread affinity: complete, fail and wait on one thread with a Qt event loop.
class SharedCompletion : public std::enable_shared_from_this<SharedCompletion> {
 public:
  void complete() { finish(nullptr); }
  void fail(std::exception_ptr error) { finish(std::move(error)); }
  bool isDone() const { return done_; }

  // Completes when the work has ended; rethrows its failure.
  QCoro::Task<void> wait() {
    auto self = shared_from_this();
    Awaiter awaiter{self.get()};  // named: GCC 12 and temporaries in co_await
    co_await awaiter;
    if (self->error_) std::rethrow_exception(self->error_);
  }

 private:
  struct Awaiter {
    SharedCompletion* owner;
    bool await_ready() const noexcept { return owner->done_; }
    void await_suspend(std::coroutine_handle<> h) { owner->waiters_.push_back(h); }
    void await_resume() const noexcept {}
  };

  void finish(std::exception_ptr error) {
    if (done_) return;
    done_ = true;
    error_ = std::move(error);
    auto waiters = std::move(waiters_);
    auto keep = shared_from_this();
    for (auto h : waiters) QTimer::singleShot(0, [h, keep] { h.resume(); });
  }

  bool done_ = false;
  std::exception_ptr error_;
  std::vector<std::coroutine_handle<>> waiters_;
};

}  // namespace ombrix
