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
}  // namespace detail

// A plain cell: `T build(Ref&)`.
//
//   inline const auto greetingProvider = Provider<std::string>(
//       [](Ref& ref) { return "Hello " + ref.watch(userNameProvider); });
template <typename T>
class Provider : public ProviderListenable<Provider<T>, T> {
 public:
  using BuildFn = std::function<T(Ref&)>;

  explicit Provider(BuildFn build, ProviderOptions options = {})
      : Provider(detail::freshId(), std::move(options), std::move(build)) {}
  Provider(ProviderId id, ProviderOptions options, BuildFn build)
      : ProviderListenable<Provider<T>, T>(std::move(id), std::move(options)),
        build_(std::make_shared<const BuildFn>(std::move(build))) {}

  template <typename K>
  static Family<Provider, K> family(std::function<T(Ref&, K)> build, ProviderOptions options = {}) {
    return Family<Provider, K>([build, options](ProviderId id, const K& key) {
      return Provider(std::move(id), options, [build, key](Ref& ref) { return build(ref, key); });
    });
  }

  // Replaces the builder in one container.
  ProviderOverride overrideWith(BuildFn build) const {
    return {this->id_,
            [id = this->id_, options = this->options_,
             b = std::make_shared<const BuildFn>(std::move(build))](ProviderContainer& c) {
              return std::make_unique<Element>(c, id, options, b);
            }};
  }

  std::unique_ptr<ElementBase> createElement(ProviderContainer& c) const {
    return std::make_unique<Element>(c, this->id_, this->options_, build_);
  }

 private:
  class Element final : public ValueElement<T> {
   public:
    Element(ProviderContainer& c, ProviderId id, ProviderOptions options,
            std::shared_ptr<const BuildFn> build)
        : ValueElement<T>(c, std::move(id), std::move(options)), build_(std::move(build)) {}

   protected:
    void performBuild(Ref& ref, bool, bool) override { this->setValue((*build_)(ref)); }

   private:
    std::shared_ptr<const BuildFn> build_;
  };

  std::shared_ptr<const BuildFn> build_;
};

// An asynchronous cell: `QCoro::Task<T> build(Ref&)`, read as AsyncValue<T>.
// Builders that are coroutines must take keys by value (a reference parameter
// may dangle after the first suspension); the Ref stays valid (or throws
// once stale) for the whole build.
template <typename T>
class FutureProvider : public ProviderListenable<FutureProvider<T>, AsyncValue<T>> {
 public:
  using DataType = T;
  using BuildFn = std::function<QCoro::Task<T>(Ref&)>;

  explicit FutureProvider(BuildFn build, ProviderOptions options = {})
      : FutureProvider(detail::freshId(), std::move(options), std::move(build)) {}
  FutureProvider(ProviderId id, ProviderOptions options, BuildFn build)
      : ProviderListenable<FutureProvider<T>, AsyncValue<T>>(std::move(id), std::move(options)),
        build_(std::make_shared<const BuildFn>(std::move(build))) {}

  template <typename K>
  static Family<FutureProvider, K> family(std::function<QCoro::Task<T>(Ref&, K)> build,
                                          ProviderOptions options = {}) {
    return Family<FutureProvider, K>([build, options](ProviderId id, const K& key) {
      return FutureProvider(std::move(id), options,
                            [build, key](Ref& ref) { return build(ref, key); });
    });
  }

  // The next settled result as a task (see FutureOf).
  FutureOf<FutureProvider> future() const { return FutureOf<FutureProvider>(*this); }

  ProviderOverride overrideWith(BuildFn build) const {
    return {this->id_,
            [id = this->id_, options = this->options_,
             b = std::make_shared<const BuildFn>(std::move(build))](ProviderContainer& c) {
              return std::make_unique<Element>(c, id, options, b);
            }};
  }
  // Overrides with settled data.
  ProviderOverride overrideWithData(T value) const {
    return this->overrideWithValue(AsyncValue<T>::data(std::move(value)));
  }

  std::unique_ptr<ElementBase> createElement(ProviderContainer& c) const {
    return std::make_unique<Element>(c, this->id_, this->options_, build_);
  }

 private:
  class Element final : public AsyncElement<T> {
   public:
    Element(ProviderContainer& c, ProviderId id, ProviderOptions options,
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

  std::shared_ptr<const BuildFn> build_;
};

}  // namespace ombrix::state
