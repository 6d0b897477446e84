#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "runtime/state/async_value.h"
#include "runtime/state/container.h"
#include "runtime/state/element.h"
#include "runtime/state/ref.h"

namespace ombrix::state {

// Base of the asynchronous cells (future, async notifier, stream): holds an
// AsyncValue<T>, keeps the previous data/error visible while a new build
// runs, and drops every result that belongs to an older build (generation
// counter). A failure of the build becomes an AsyncValue error; nothing is
// thrown across the asynchronous boundary.
template <typename T>
class AsyncElement : public ValueElement<AsyncValue<T>> {
 public:
  using ValueElement<AsyncValue<T>>::ValueElement;

  // Sets the state by hand (async notifiers); results in flight are dropped.
  void setManually(AsyncValue<T> value) {
    ++generation_;
    ProviderContainer::Batch batch(this->container());
    this->setValue(std::move(value), true);
  }

 protected:
  // Starts a build: loading (keeping the previous data/error when rebuilding).
  uint64_t beginLoading(bool isRebuild, bool byDependency) {
    ++generation_;
    if (isRebuild && this->value_) {
      this->setValue(this->value_->asLoading(byDependency), true);
    } else {
      this->setValue(AsyncValue<T>::loading(), true);
    }
    return generation_;
  }

  // Publishes a result of build `generation` unless a newer build started or
  // the cell is gone.
  void settle(uint64_t generation, AsyncValue<T> result) {
    if (this->disposed() || generation != generation_) return;
    ProviderContainer::Batch batch(this->container());
    if (this->value_) result = result.withPreviousValue(*this->value_);
    this->setValue(std::move(result), false);
  }

  // Runs `task` (the build's own coroutine) to completion and settles it.
  void drive(QCoro::Task<T> task, uint64_t generation, std::shared_ptr<void> keepAlive = {}) {
    run(std::move(task), this->lifeToken(), this, generation, std::move(keepAlive));
  }

  // Calls a builder; a builder that throws before its first suspension gives
  // a failed task instead of an exception.
  template <typename F>
  static QCoro::Task<T> guarded(F&& start) {
    try {
      return start();
    } catch (...) {
      return failedTask(std::current_exception());
    }
  }

  void onInvalidated() override { ++generation_; }
  void performDispose() override { ++generation_; }

  uint64_t generation_ = 0;

 private:
  static QCoro::Task<T> failedTask(std::exception_ptr e) {
    co_await std::suspend_never{};
    std::rethrow_exception(e);
  }

  static QCoro::Task<void> run(QCoro::Task<T> task, std::weak_ptr<int> life, AsyncElement* self,
                               uint64_t generation, std::shared_ptr<void> keepAlive) {
    std::optional<T> data;
    std::exception_ptr error;
    try {
      data.emplace(co_await std::move(task));
    } catch (...) {
      error = std::current_exception();
    }
    keepAlive.reset();
    if (life.expired()) co_return;  // the cell is gone: the result is dropped
    if (error) {
      self->settle(generation, AsyncValue<T>::error(error));
    } else {
      self->settle(generation, AsyncValue<T>::data(std::move(*data)));
    }
  }
};

}  // namespace ombrix::state
