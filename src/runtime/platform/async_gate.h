#pragma once

#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

namespace ombrix {

// A one-shot completion that any number of coroutines can await: the shared
// "future" of a run that several callers wait for. Opening it resumes every
// waiter in the order it started waiting.
//
// Thread affinity: one thread (the event loop that owns the work).
class AsyncGate {
 public:
  bool isOpen() const { return open_; }

  void open() {
    if (open_) return;
    open_ = true;
    auto waiters = std::exchange(waiters_, {});
    for (auto h : waiters) h.resume();
  }

  struct Awaiter {
    std::shared_ptr<AsyncGate> gate;
    bool await_ready() const noexcept { return gate->open_; }
    void await_suspend(std::coroutine_handle<> h) { gate->waiters_.push_back(h); }
    void await_resume() const noexcept {}
  };

 private:
  bool open_ = false;
  std::vector<std::coroutine_handle<>> waiters_;
};

// `co_await waitFor(gate)` keeps the gate alive until the waiter resumes.
inline AsyncGate::Awaiter waitFor(std::shared_ptr<AsyncGate> gate) { return {std::move(gate)}; }

}  // namespace ombrix
