#pragma once

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

#include "runtime/state/async_element.h"
#include "runtime/state/family.h"
#include "runtime/state/listenable.h"

namespace ombrix::state {

namespace detail {
struct Origin {
  char byte = 0;
};
// A new identity: the address of an object that every copy of the provider
// (and every cell built from it) keeps alive.
inline ProviderId freshId() {
  auto origin = std::make_shared<const Origin>();
  return ProviderId{origin.get(), nullptr, origin};
}

// What every cell made from a builder function shares: the builder (one copy
// for the cell, its copies and its elements), families that bind their key
// into it, and overrides with another builder. `Result` is what the builder
// gives; `CellElement` runs it, constructed from the container, the identity,
// the options and the builder.
template <typename Derived, typename V, typename Result, typename CellElement>
class BuiltProvider : public ProviderListenable<Derived, V> {
 public:
  using BuildFn = std::function<Result(Ref&)>;

  explicit BuiltProvider(BuildFn build, ProviderOptions options = {})
      : BuiltProvider(freshId(), std::move(options), std::move(build)) {}
  BuiltProvider(ProviderId id, ProviderOptions options, BuildFn build)
      : ProviderListenable<Derived, V>(std::move(id), std::move(options)),
        build_(std::make_shared<const BuildFn>(std::move(build))) {}

  template <typename K>
  static Family<Derived, K> family(std::function<Result(Ref&, K)> build,
                                   ProviderOptions options = {}) {
    return Family<Derived, K>([build, options](ProviderId id, const K& key) {
      return Derived(std::move(id), options, [build, key](Ref& ref) { return build(ref, key); });
    });
  }

  // Replaces the builder in one container.
  ProviderOverride overrideWith(BuildFn build) const {
    return {this->id_,
            [id = this->id_, options = this->options_,
             b = std::make_shared<const BuildFn>(std::move(build))](ProviderContainer& c) {
              return std::make_unique<CellElement>(c, id, options, b);
            }};
  }

  std::unique_ptr<ElementBase> createElement(ProviderContainer& c) const {
    return std::make_unique<CellElement>(c, this->id_, this->options_, build_);
  }

 private:
  std::shared_ptr<const BuildFn> build_;
};

// The element of a plain cell: the builder's value.
template <typename T>
class PlainElement final : public ValueElement<T> {
 public:
  using BuildFn = std::function<T(Ref&)>;
  PlainElement(ProviderContainer& c, ProviderId id, ProviderOptions options,
               std::shared_ptr<const BuildFn> build)
      : ValueElement<T>(c, std::move(id), std::move(options)), build_(std::move(build)) {}

 protected:
  void performBuild(Ref& ref, bool, bool) override { this->setValue((*build_)(ref)); }

 private:
  std::shared_ptr<const BuildFn> build_;
};

// The element of an asynchronous cell: loading, then the task's result.
template <typename T>
class FutureElement final : public AsyncElement<T> {
 public:
  using BuildFn = std::function<QCoro::Task<T>(Ref&)>;
  FutureElement(ProviderContainer& c, ProviderId id, ProviderOptions options,
                std::shared_ptr<const BuildFn> build)
      : AsyncElement<T>(c, std::move(id), std::move(options)), build_(std::move(build)) {}

 protected:
  void performBuild(Ref& ref, bool isRebuild, bool byDependency) override {
    const uint64_t generation = this->beginLoading(isRebuild, byDependency);
    this->drive(this->guarded([&] { return (*build_)(ref); }), generation, this->currentRefPtr());
  }

 private:
  std::shared_ptr<const BuildFn> build_;
};

}  // namespace detail

// A plain cell: `T build(Ref&)`.
//
//   inline const auto greetingProvider = Provider<std::string>(
//       [](Ref& ref) { return "Hello " + ref.watch(userNameProvider); });
template <typename T>
class Provider : public detail::BuiltProvider<Provider<T>, T, T, detail::PlainElement<T>> {
 public:
  using detail::BuiltProvider<Provider<T>, T, T, detail::PlainElement<T>>::BuiltProvider;
};

// An asynchronous cell: `QCoro::Task<T> build(Ref&)`, read as AsyncValue<T>.
// Builders that are coroutines must take keys by value (a reference parameter
// may dangle after the first suspension); the Ref stays valid (or throws
// once stale) for the whole build.
template <typename T>
class FutureProvider : public detail::BuiltProvider<FutureProvider<T>, AsyncValue<T>,
                                                    QCoro::Task<T>, detail::FutureElement<T>> {
 public:
  using DataType = T;
  using detail::BuiltProvider<FutureProvider<T>, AsyncValue<T>, QCoro::Task<T>,
                              detail::FutureElement<T>>::BuiltProvider;

  // The next settled result as a task (see FutureOf).
  FutureOf<FutureProvider> future() const { return FutureOf<FutureProvider>(*this); }

  // Overrides with settled data.
  ProviderOverride overrideWithData(T value) const {
    return this->overrideWithValue(AsyncValue<T>::data(std::move(value)));
  }
};

}  // namespace ombrix::state
