#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include "base/async/clock.h"

namespace ombrix {

// The pool for blocking work (parsing, hashing, big file I/O). Kept apart from
// Qt's global pool so that long jobs never starve Qt's own users.
QThreadPool& backgroundPool();

namespace detail {
template <typename T>
struct BackgroundResult {
  std::variant<std::monostate, T, std::exception_ptr> value;
};
template <>
struct BackgroundResult<void> {
  std::exception_ptr error;
};

// The worker's result travels behind a shared pointer: awaiting a future
// hands out a copy of its value, which must cost nothing for a large result,
// so that the value itself is moved once, to the caller.
template <typename R>
QCoro::Task<R> awaitBackground(QFuture<std::shared_ptr<BackgroundResult<R>>> future) {
  const std::shared_ptr<BackgroundResult<R>> result = co_await future;
  if constexpr (std::is_void_v<R>) {
    if (result->error) std::rethrow_exception(result->error);
  } else {
    if (result->value.index() == 2) std::rethrow_exception(std::get<2>(result->value));
    co_return std::move(std::get<1>(result->value));
  }
}
}  // namespace detail

// Runs `fn` on the background pool and resumes the caller on its own thread
// with the result; an exception thrown by `fn` is rethrown to the caller.
//
// GCC 12 destroys temporaries with non-trivial destructors that stand inside
// a co_await expression twice. Never write a capturing lambda inline in
// `co_await runInBackground([..]{..})`: name it first, then `co_await
// runInBackground(std::move(job))`. The same holds for any temporary
// argument (strings, maps, vectors) of any awaited call.
template <typename F, typename R = std::invoke_result_t<std::decay_t<F>>>
QCoro::Task<R> runInBackground(F fn) {
  auto future = QtConcurrent::run(&backgroundPool(), [f = std::move(fn)]() mutable {
    auto r = std::make_shared<detail::BackgroundResult<R>>();
    try {
      if constexpr (std::is_void_v<R>) {
        f();
      } else {
        r->value.template emplace<1>(f());
      }
    } catch (...) {
      if constexpr (std::is_void_v<R>) {
        r->error = std::current_exception();
      } else {
        r->value.template emplace<2>(std::current_exception());
      }
    }
    return r;
  });
  return detail::awaitBackground<R>(std::move(future));
}

// Starts `task` without awaiting it. A failure is logged once with `tag`
// ("[tag] failed: …"); nothing is rethrown. Use this, never a bare dropped task.
void detach(QCoro::Task<void> task, std::string tag);

template <typename T>
void detach(QCoro::Task<T> task, std::string tag) {
  detach([](QCoro::Task<T> t) -> QCoro::Task<void> { co_await std::move(t); }(std::move(task)),
         std::move(tag));
}

// Awaits the task `work()` makes, then the task `cleanUp()` makes however the
// work ended, and returns what the work returned. The work's failure is
// rethrown after the clean-up; a failing clean-up throws its own failure
// instead. Build both functions as named values before the call (see
// runInBackground).
template <typename T>
QCoro::Task<T> awaitThenCleanUp(std::function<QCoro::Task<T>()> work,
                                std::function<QCoro::Task<void>()> cleanUp) {
  std::exception_ptr failure;
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
  try {
    auto task = work();
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      result.emplace(true);
    } else {
      result.emplace(co_await std::move(task));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  auto cleaning = cleanUp();
  co_await std::move(cleaning);
  if (failure) std::rethrow_exception(failure);
  if constexpr (!std::is_void_v<T>) co_return std::move(*result);
}

// Thrown by `withTimeout` when the limit passes first.
class TimeoutException : public std::runtime_error {
 public:
  explicit TimeoutException(const std::string& what) : std::runtime_error(what) {}
};

namespace detail {
template <typename T>
struct RaceState {
  std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
  std::exception_ptr error;
  bool done = false;
  std::coroutine_handle<> waiter;
  std::unique_ptr<ClockTimer> timer;

  void finish() {
    if (done) return;
    done = true;
    timer.reset();
    if (auto w = std::exchange(waiter, nullptr)) w.resume();
  }
};

template <typename T>
QCoro::Task<void> feedRace(QCoro::Task<T> task, std::shared_ptr<RaceState<T>> state) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      if (!state->done) state->value.emplace();
    } else {
      auto v = co_await std::move(task);
      if (!state->done) state->value.emplace(std::move(v));
    }
  } catch (...) {
    if (!state->done) state->error = std::current_exception();
  }
  state->finish();
}
}  // namespace detail

// Awaits `task` for at most `limit`; past it, throws TimeoutException(`what`).
// The task itself keeps running (tasks cannot be stopped from outside): give
// it a CancelToken when its work must end too. Its late result is dropped.
template <typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, Millis limit, std::string what,
                           Clock& clock = Clock::system()) {
  auto state = std::make_shared<detail::RaceState<T>>();
  state->timer = clock.schedule(limit, [weak = std::weak_ptr(state)] {
    if (auto s = weak.lock()) s->finish();
  });
  detach(detail::feedRace<T>(std::move(task), state), "withTimeout");
  struct Awaiter {
    std::shared_ptr<detail::RaceState<T>> s;
    bool await_ready() const { return s->done; }
    void await_suspend(std::coroutine_handle<> h) { s->waiter = h; }
    void await_resume() {}
  };
  Awaiter awaiter{state};  // named: see the GCC 12 note on runInBackground
  co_await awaiter;
  if (state->error) std::rethrow_exception(state->error);
  if (!state->value) throw TimeoutException(what);
  if constexpr (!std::is_void_v<T>) co_return std::move(*state->value);
}

}  // namespace ombrix
