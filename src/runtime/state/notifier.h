/*
 * Lets a class own the state of a cell. The provider's element holds the notifier object, attaches
 * itself to the notifier's link before running `build`, and stores what `build` returns. Later a
 * method's `setState` travels back over that link to the element, which writes the value.
 * `notifier()` takes the other way in: it finds the element through the container, makes it fresh
 * and hands out the object. The asynchronous variant follows the same path, but drives a task and
 * ties its result to a generation number.
 */
#pragma once

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

#include "base/errors/errors.h"
#include "runtime/state/async_element.h"
#include "runtime/state/family.h"
#include "runtime/state/listenable.h"
#include "runtime/state/provider.h"

namespace ombrix::state {

namespace detail {
// The element as a notifier sees it. It depends on the state type alone, so Notifier<T> can call
// back without knowing its provider or element class.
template <typename S>
class NotifierHost {
 public:
  virtual ~NotifierHost() = default;
  virtual const S& hostState() = 0;
  virtual void hostSetState(S value) = 0;
  virtual Ref& hostRef() = 0;
};

// The link of a notifier to its cell; methods that outlive the cell (an
// awaited request finishing late) see `mounted() == false`.
template <typename S>
class NotifierLink {
 public:
  // `host_` is a raw pointer that is not reset when the cell goes away, so the expired token is
  // what tells that it must not be followed.
  bool mounted() const { return host_ != nullptr && !life_.expired(); }
  // The reference points into the element's stored value. Copy it before a `setState` or a
  // `co_await` if the old value is still needed afterwards.
  const S& state() const {
    require();
    return host_->hostState();
  }
  // Dropped silently once the cell is gone (the result is stale).
  void setState(S value) const {
    // A call made before the first attach, for instance from the notifier's constructor, is
    // dropped as well, because `host_` is still null.
    if (mounted()) host_->hostSetState(std::move(value));
  }
  Ref& ref() const {
    require();
    return host_->hostRef();
  }
  // Runs at the start of every build, before the notifier's own `build`, so that `build` can
  // already use `ref()`.
  void attach(NotifierHost<S>* host, std::weak_ptr<int> life) {
    host_ = host;
    life_ = std::move(life);
  }

 private:
  void require() const {
    if (!mounted()) throw StateError("Notifier used after its state cell was disposed");
  }
  NotifierHost<S>* host_ = nullptr;
  std::weak_ptr<int> life_;
};
}  // namespace detail

// A cell whose state a class changes: derive from Notifier<T>, implement
// `T build(Ref&)` (re-run when a watched cell changes), and change the state
// with `setState` from methods. One notifier object lives as long as its cell.
//
//   class CounterNotifier : public Notifier<int> {
//    public:
//     int build(Ref&) override { return 0; }
//     void increment() { setState(state() + 1); }
//   };
//   inline const auto counterProvider = NotifierProvider<CounterNotifier>();
//   container.read(counterProvider.notifier()).increment();
template <typename T>
class Notifier {
 public:
  using StateType = T;
  virtual ~Notifier() = default;
  // The returned value is set after any `setState` made inside `build`: calling `setState(5)` and
  // then returning 0 ends with 0 being set.
  virtual T build(Ref& ref) = 0;

  bool mounted() const { return link_.mounted(); }

 protected:
  // Throws StateError before the first build and after disposal.
  const T& state() const { return link_.state(); }
  // Notifies listeners when the value differs; ignored once disposed.
  void setState(T value) { link_.setState(std::move(value)); }
  // Fetch it anew in each method instead of storing it: a Ref belongs to one build and throws once
  // the cell has rebuilt.
  Ref& ref() const { return link_.ref(); }

 private:
  // Private, so derived notifiers cannot re-attach it; the friend declaration lets the provider's
  // nested Element do so.
  detail::NotifierLink<T> link_;
  template <typename N>
  friend class NotifierProvider;
};

// Like Notifier, with an asynchronous build; the state is an AsyncValue<T>.
// `setState` drops the result of a build still running (newest wins).
template <typename T>
class AsyncNotifier {
 public:
  using DataType = T;
  using StateType = AsyncValue<T>;
  virtual ~AsyncNotifier() = default;
  virtual QCoro::Task<T> build(Ref& ref) = 0;

  bool mounted() const { return link_.mounted(); }

 protected:
  const AsyncValue<T>& state() const { return link_.state(); }
  void setState(AsyncValue<T> value) { link_.setState(std::move(value)); }
  void setData(T value) { setState(AsyncValue<T>::data(std::move(value))); }
  Ref& ref() const { return link_.ref(); }

 private:
  detail::NotifierLink<AsyncValue<T>> link_;
  template <typename N>
  friend class AsyncNotifierProvider;
};

// `p.notifier()`: reading it gives the notifier object (building the cell first).
template <typename P>
class NotifierOf {
 public:
  explicit NotifierOf(P provider) : provider_(std::move(provider)) {}
  const ProviderId& id() const { return provider_.id(); }
  const ProviderOptions& options() const { return provider_.options(); }
  // Works for a cell replaced through `overrideWith`, which still creates a `P::Element`; an
  // element of another class makes the cast give null. The element owns the notifier, so the
  // returned reference must not be kept beyond the cell.
  typename P::NotifierType& readIn(ProviderContainer& c) const {
    auto& e = c.elementFor<typename P::Value>(provider_);
    auto* typed = dynamic_cast<typename P::Element*>(&e);
    if (!typed) throw StateError("State cell overridden with a value has no notifier");
    return typed->notifierObject();
  }

 private:
  // A copy, whose id keeps the origin alive even when `notifier()` was called on a temporary
  // provider.
  P provider_;
};

template <typename N>
class NotifierProvider : public ProviderListenable<NotifierProvider<N>, typename N::StateType> {
 public:
  using NotifierType = N;
  using T = typename N::StateType;
  using Factory = std::function<std::shared_ptr<N>()>;

  explicit NotifierProvider(ProviderOptions options = {})
      : NotifierProvider([] { return std::make_shared<N>(); }, std::move(options)) {}
  // A fresh id per call means two providers made from the same factory are two cells, while copies
  // of one provider share a cell.
  explicit NotifierProvider(Factory factory, ProviderOptions options = {})
      : NotifierProvider(detail::freshId(), std::move(options), std::move(factory)) {}
  NotifierProvider(ProviderId id, ProviderOptions options, Factory factory)
      : ProviderListenable<NotifierProvider<N>, T>(std::move(id), std::move(options)),
        factory_(std::move(factory)) {}

  // Members are built as `N(key)`.
  template <typename K>
  static Family<NotifierProvider, K> family(ProviderOptions options = {}) {
    // The key is copied into the factory because that runs later, when an element is created, and
    // the reference may be gone by then. For key 7 it makes `N(7)`.
    return Family<NotifierProvider, K>([options](ProviderId id, const K& key) {
      return NotifierProvider(std::move(id), options, [key] { return std::make_shared<N>(key); });
    });
  }

  NotifierOf<NotifierProvider> notifier() const { return NotifierOf<NotifierProvider>(*this); }

  // Replaces the notifier (e.g. with a test double deriving from N).
  ProviderOverride overrideWith(Factory factory) const {
    // Copies are captured instead of `this`, so the override does not depend on the provider
    // object's lifetime. The same id makes it stand for this cell.
    return {this->id_, [id = this->id_, options = this->options_, factory](ProviderContainer& c) {
              return std::make_unique<Element>(c, id, options, factory());
            }};
  }

  // The factory runs once per element, so with the default factory two containers get separate
  // notifiers.
  std::unique_ptr<ElementBase> createElement(ProviderContainer& c) const {
    return std::make_unique<Element>(c, this->id_, this->options_, factory_());
  }

  // The notifier is reused across rebuilds, so its own fields keep their values; `build` has to
  // reset whatever should start over.
  class Element final : public ValueElement<T>, detail::NotifierHost<T> {
   public:
    Element(ProviderContainer& c, ProviderId id, ProviderOptions options, std::shared_ptr<N> n)
        : ValueElement<T>(c, std::move(id), std::move(options)), notifier_(std::move(n)) {}
    // Freshening comes first because the link is attached during a build; without one, `state()`
    // and `ref()` would throw.
    N& notifierObject() {
      this->ensureFresh();
      return *notifier_;
    }

   protected:
    void performBuild(Ref& ref, bool, bool) override {
      notifier_->link_.attach(this, this->lifeToken());
      this->setValue(notifier_->build(ref));
    }

   private:
    const T& hostState() override {
      // Reached when the first `build` itself calls `state()`: the link is attached by then, but
      // no value is stored.
      if (!this->value_) throw StateError("Notifier state read before its first build");
      return *this->value_;
    }
    void hostSetState(T value) override {
      // A named object, so the batch stays open across `setValue`; an unnamed temporary would end
      // before it.
      ProviderContainer::Batch batch(this->container());
      this->setValue(std::move(value));
    }
    Ref& hostRef() override { return this->currentRef(); }

    std::shared_ptr<N> notifier_;
  };

 private:
  Factory factory_;
};

template <typename N>
class AsyncNotifierProvider
    : public ProviderListenable<AsyncNotifierProvider<N>, AsyncValue<typename N::DataType>> {
 public:
  using NotifierType = N;
  using DataType = typename N::DataType;
  using V = AsyncValue<DataType>;
  using Factory = std::function<std::shared_ptr<N>()>;

  explicit AsyncNotifierProvider(ProviderOptions options = {})
      : AsyncNotifierProvider([] { return std::make_shared<N>(); }, std::move(options)) {}
  explicit AsyncNotifierProvider(Factory factory, ProviderOptions options = {})
      : AsyncNotifierProvider(detail::freshId(), std::move(options), std::move(factory)) {}
  AsyncNotifierProvider(ProviderId id, ProviderOptions options, Factory factory)
      : ProviderListenable<AsyncNotifierProvider<N>, V>(std::move(id), std::move(options)),
        factory_(std::move(factory)) {}

  template <typename K>
  static Family<AsyncNotifierProvider, K> family(ProviderOptions options = {}) {
    return Family<AsyncNotifierProvider, K>([options](ProviderId id, const K& key) {
      return AsyncNotifierProvider(std::move(id), options,
                                   [key] { return std::make_shared<N>(key); });
    });
  }

  NotifierOf<AsyncNotifierProvider> notifier() const {
    return NotifierOf<AsyncNotifierProvider>(*this);
  }
  FutureOf<AsyncNotifierProvider> future() const { return FutureOf<AsyncNotifierProvider>(*this); }

  ProviderOverride overrideWith(Factory factory) const {
    return {this->id_, [id = this->id_, options = this->options_, factory](ProviderContainer& c) {
              return std::make_unique<Element>(c, id, options, factory());
            }};
  }

  std::unique_ptr<ElementBase> createElement(ProviderContainer& c) const {
    return std::make_unique<Element>(c, this->id_, this->options_, factory_());
  }

  class Element final : public AsyncElement<DataType>, detail::NotifierHost<V> {
   public:
    Element(ProviderContainer& c, ProviderId id, ProviderOptions options, std::shared_ptr<N> n)
        : AsyncElement<DataType>(c, std::move(id), std::move(options)), notifier_(std::move(n)) {}
    N& notifierObject() {
      this->ensureFresh();
      return *notifier_;
    }

   protected:
    void performBuild(Ref& ref, bool isRebuild, bool byDependency) override {
      notifier_->link_.attach(this, this->lifeToken());
      // Taken before the task is created and passed on with it, so a late result can be matched to
      // the build that began it.
      const uint64_t generation = this->beginLoading(isRebuild, byDependency);
      // The notifier and the Ref stay alive until the build's coroutine ends.
      auto keep = std::make_shared<std::pair<std::shared_ptr<Ref>, std::shared_ptr<N>>>(
          this->currentRefPtr(), notifier_);
      // A suspended coroutine holds `this` and `ref` without owning them. `keep` therefore travels
      // with the task, in case the element drops its own references first.
      this->drive(this->guarded([&] { return notifier_->build(ref); }), generation,
                  std::move(keep));
    }

   private:
    const V& hostState() override {
      if (!this->value_) throw StateError("Notifier state read before its first build");
      return *this->value_;
    }
    // Not a plain `setValue`, since a build may still be running and its later result must not
    // replace this value.
    void hostSetState(V value) override { this->setManually(std::move(value)); }
    Ref& hostRef() override { return this->currentRef(); }

    // Shared, because a running build is a second owner and may outlast the element.
    std::shared_ptr<N> notifier_;
  };

 private:
  Factory factory_;
};

}  // namespace ombrix::state
