#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <QCoro/QCoroTask>

#include "base/errors/errors.h"
#include "runtime/state/async_value.h"
#include "runtime/state/container.h"
#include "runtime/state/element.h"
#include "runtime/state/ref.h"

namespace ombrix::state {

namespace detail {

// Adapts `cb(next)` and `cb(previousOrNull, next)` callbacks.
template <typename V, typename F>
void invokeListener(F& cb, const V* previous, const V& next) {
  if constexpr (std::is_invocable_v<F&, const V*, const V&>) {
    cb(previous, next);
  } else {
    cb(next);
  }
}

template <typename V, typename F>
ProviderSubscription listenElement(ProviderContainer& c, ValueElement<V>& e, F callback,
                                   // Moved below: clang-tidy misses a move inside a template.
                                   // NOLINTNEXTLINE(performance-unnecessary-value-param)
                                   bool fireImmediately, std::function<void()> onGone = {}) {
  try {
    e.ensureFresh();
  } catch (...) {
    // A failing cell still gets its listener; readers see the failure.
  }
  auto cb = std::make_shared<F>(std::move(callback));
  auto entry = e.addListener([&e, cb] {
    if (e.buildError() || !e.peek()) return;
    const V* previous = e.previous() ? &*e.previous() : nullptr;
    invokeListener<V>(*cb, previous, *e.peek());
  });
  entry->onGone = std::move(onGone);
  ProviderSubscription sub(&c, &e, entry);
  if (fireImmediately && !e.buildError() && e.peek()) invokeListener<V>(*cb, nullptr, *e.peek());
  return sub;
}

template <typename T>
struct ResultWaiter {
  std::optional<AsyncValue<T>> result;
  bool gone = false;
  std::coroutine_handle<> waiter;
  ProviderSubscription sub;

  void finish() {
    if (auto h = std::exchange(waiter, nullptr)) h.resume();
  }
  bool ready() const { return result.has_value() || gone; }
};

template <typename T>
QCoro::Task<T> awaitResult(std::shared_ptr<ResultWaiter<T>> state) {
  struct Awaiter {
    ResultWaiter<T>* s;
    bool await_ready() const { return s->ready(); }
    void await_suspend(std::coroutine_handle<> h) { s->waiter = h; }
    void await_resume() {}
  };
  co_await Awaiter{state.get()};
  state->sub.close();
  if (!state->result) throw StateError("State cell disposed before its result was ready");
  co_return state->result->requireValue();
}

}  // namespace detail

template <typename P, typename R>
class Selected;
template <typename P>
class FutureOf;

// Common part of every provider kind: identity, options, read/watch/listen,
// `select`, overrides. `V` is what read/watch give (T for plain and notifier
// cells, AsyncValue<T> for asynchronous ones).
template <typename Derived, typename V>
class ProviderListenable {
 public:
  using Value = V;

  const ProviderId& id() const { return id_; }
  const ProviderOptions& options() const { return options_; }

  V readIn(ProviderContainer& c) const { return c.elementFor<V>(self()).get(); }
  V watchIn(Ref& ref) const {
    return ref.template dependOn<V>(self(), [](WatchEdge& e) { e.whole = true; }).get();
  }
  template <typename F>
  ProviderSubscription listenIn(ProviderContainer& c, F callback, bool fireImmediately) const {
    return detail::listenElement<V>(c, c.elementFor<V>(self()), std::move(callback),
                                    fireImmediately);
  }

  // A part of the value: watchers and listeners react only when it changes.
  template <typename F, typename R = std::decay_t<std::invoke_result_t<F, const V&>>>
  Selected<Derived, R> select(F fn) const {
    return Selected<Derived, R>(self(), std::function<R(const V&)>(std::move(fn)));
  }

  // Replaces this cell with a fixed value in one container.
  ProviderOverride overrideWithValue(V value) const;

 protected:
  ProviderListenable(ProviderId id, ProviderOptions options)
      : id_(std::move(id)), options_(std::move(options)) {}
  const Derived& self() const { return static_cast<const Derived&>(*this); }

  ProviderId id_;
  ProviderOptions options_;
};

// A cell whose value never changes (value overrides).
template <typename V>
class ConstantElement final : public ValueElement<V> {
 public:
  ConstantElement(ProviderContainer& c, ProviderId id, ProviderOptions options, V value)
      : ValueElement<V>(c, std::move(id), std::move(options)), constant_(std::move(value)) {}

 protected:
  void performBuild(Ref&, bool, bool) override { this->setValue(constant_); }

 private:
  V constant_;
};

template <typename Derived, typename V>
ProviderOverride ProviderListenable<Derived, V>::overrideWithValue(V value) const {
  return ProviderOverride{
      id_, [id = id_, options = options_, value = std::move(value)](ProviderContainer& c) {
        return std::make_unique<ConstantElement<V>>(c, id, options, value);
      }};
}

// `p.select(fn)`: the part of a cell's value that a watcher/listener cares about.
template <typename P, typename R>
class Selected {
 public:
  using V = typename P::Value;
  using Value = R;
  Selected(P provider, std::function<R(const V&)> fn)
      : provider_(std::move(provider)), fn_(std::move(fn)) {}

  const ProviderId& id() const { return provider_.id(); }
  const ProviderOptions& options() const { return provider_.options(); }

  R readIn(ProviderContainer& c) const { return fn_(provider_.readIn(c)); }

  R watchIn(Ref& ref) const {
    auto fn = fn_;
    auto last = std::make_shared<std::optional<R>>();
    auto depHolder = std::make_shared<ValueElement<V>*>(nullptr);
    auto& dep = ref.template dependOn<V>(provider_, [&](WatchEdge& e) {
      e.selectors.push_back([depHolder, fn, last]() {
        ValueElement<V>* d = *depHolder;
        if (!d || d->buildError() || !d->peek()) return true;
        R next = fn(*d->peek());
        bool changed = !*last || !detail::sameValue(**last, next);
        *last = std::move(next);
        return changed;
      });
    });
    *depHolder = &dep;
    R current = fn(dep.get());
    *last = current;
    return current;
  }

  template <typename F>
  ProviderSubscription listenIn(ProviderContainer& c, F callback, bool fireImmediately) const {
    auto& e = c.elementFor<V>(provider_);
    auto fn = fn_;
    std::optional<R> last;
    try {
      last = fn(e.get());
    } catch (...) {
    }
    auto cb = std::make_shared<F>(std::move(callback));
    if (fireImmediately && last) detail::invokeListener<R>(*cb, nullptr, *last);
    return detail::listenElement<V>(
        c, e,
        [fn, cb, last](const V& value) mutable {
          R next = fn(value);
          if (last && detail::sameValue(*last, next)) return;
          std::optional<R> previous = std::move(last);
          last = next;
          detail::invokeListener<R>(*cb, previous ? &*previous : nullptr, next);
        },
        false);
  }

 private:
  P provider_;
  std::function<R(const V&)> fn_;
};

// `p.future()` of an asynchronous cell: a task giving its next settled result
// (data, or the error thrown). Watching it rebuilds the watcher only when the
// cell starts a new build, not when the current build completes.
template <typename P>
class FutureOf {
 public:
  using T = typename P::DataType;
  using V = AsyncValue<T>;
  explicit FutureOf(P provider) : provider_(std::move(provider)) {}

  const ProviderId& id() const { return provider_.id(); }
  const ProviderOptions& options() const { return provider_.options(); }

  QCoro::Task<T> readIn(ProviderContainer& c) const {
    return waitOn(c, c.elementFor<V>(provider_));
  }
  QCoro::Task<T> watchIn(Ref& ref) const {
    // The cell's first build starts before the edge exists: a watcher that
    // reaches it after a suspension follows its later builds, not that one.
    ref.container().template elementFor<V>(provider_).get();
    auto& dep = ref.template dependOn<V>(provider_, [](WatchEdge& e) { e.future = true; });
    return waitOn(ref.container(), dep);
  }

 private:
  static QCoro::Task<T> waitOn(ProviderContainer& c, ValueElement<V>& e) {
    auto state = std::make_shared<detail::ResultWaiter<T>>();
    const V& current = e.get();
    if (!current.isLoading()) {
      state->result = current;
    } else {
      std::weak_ptr<detail::ResultWaiter<T>> weak = state;
      state->sub = detail::listenElement<V>(
          c, e,
          [weak, &c](const V& value) {
            auto s = weak.lock();
            if (!s || value.isLoading() || s->result) return;
            s->result = value;
            c.post([weak] {
              if (auto s2 = weak.lock()) s2->finish();
            });
          },
          false,
          [weak] {
            if (auto s = weak.lock()) {
              s->gone = true;
              s->finish();
            }
          });
    }
    return detail::awaitResult<T>(std::move(state));
  }

  P provider_;
};

}  // namespace ombrix::state
