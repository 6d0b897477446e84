/*
 * Lets a test finish or fail a QCoro task by hand: wait suspends on a shared state, and complete
 * or fail stores the outcome there and resumes the waiters before returning. A wait begun later
 * finds the outcome and does not suspend.
 */
#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QCoro/QCoroTask>

namespace ombrix::test {

// A result completed by hand; any number of coroutines may await it.
template <typename T>
class Completer {
 public:
  QCoro::Task<T> wait() { return waitOn(state_); }
  void complete(T value) {
    state_->value = std::move(value);
    resumeAll();
  }
  void fail(const std::string& message) {
    state_->error = std::make_exception_ptr(std::runtime_error(message));
    resumeAll();
  }

 private:
  struct State {
    std::optional<T> value;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;
  };
  // Takes the pointer by value, so the coroutine frame keeps the state alive even when the
  // Completer is gone.
  static QCoro::Task<T> waitOn(std::shared_ptr<State> s) {
    struct Awaiter {
      State* s;
      bool await_ready() const { return s->value || s->error; }
      void await_suspend(std::coroutine_handle<> h) { s->waiters.push_back(h); }
      void await_resume() {}
    };
    co_await Awaiter{s.get()};
    if (s->error) std::rethrow_exception(s->error);
    co_return T(*s->value);  // a copy: every waiter reads the one value
  }
  void resumeAll() {
    // Moved out so that a second complete or fail does not resume the same handles again.
    auto waiters = std::move(state_->waiters);
    for (auto h : waiters) h.resume();
  }
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace ombrix::test
