#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <QCoro/QCoroTask>

namespace ombrix {

namespace detail {
template <typename T>
struct TaskResult;
template <typename T>
struct TaskResult<QCoro::Task<T>> {
  using type = T;
};
}  // namespace detail

// A first-come-first-served asynchronous lock with no owner identity.
//
// Orders coroutines of one thread (the thread that uses it), not threads.
// Not re-entrant: a holder that asks again waits for itself forever.
// A waiter is resumed from the event loop of its thread, never from inside the
// releaser's call, so releasing is safe anywhere (destructors, catch blocks).
class AsyncMutex {
  struct State;

 public:
  // Releases the lock the first time it is called; later calls do nothing.
  class Release {
   public:
    Release() = default;
    void operator()();
    bool released() const { return !state_; }

   private:
    friend class AsyncMutex;
    explicit Release(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };

  AsyncMutex();
  AsyncMutex(const AsyncMutex&) = delete;
  AsyncMutex& operator=(const AsyncMutex&) = delete;

  // Completes, once every earlier taker has released, with the release operation.
  QCoro::Task<Release> acquire();

  // Runs `action` (a callable returning QCoro::Task<T>) while holding the lock;
  // releases it also when the action throws; returns the result or rethrows.
  template <typename F>
  std::invoke_result_t<F&> protect(F action) {
    using T = typename detail::TaskResult<std::invoke_result_t<F&>>::type;
    // Converted here, outside any coroutine: GCC 12 mis-copies closures passed
    // by value as coroutine parameters.
    std::function<QCoro::Task<T>()> fn = std::move(action);
    return protectImpl<T>(std::move(fn));
  }

  bool isLocked() const;

 private:
  template <typename T>
  QCoro::Task<T> protectImpl(std::function<QCoro::Task<T>()> action) {
    Release release = co_await acquire();
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
      try {
        co_await action();
      } catch (...) {
        error = std::current_exception();
      }
      release();
      if (error) std::rethrow_exception(error);
    } else {
      std::optional<T> result;
      try {
        result.emplace(co_await action());
      } catch (...) {
        error = std::current_exception();
      }
      release();
      if (error) std::rethrow_exception(error);
      co_return std::move(*result);
    }
  }

  struct Awaiter;
  std::shared_ptr<State> state_;
};

}  // namespace ombrix
