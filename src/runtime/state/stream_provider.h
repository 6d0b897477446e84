#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "runtime/state/async_element.h"
#include "runtime/state/family.h"
#include "runtime/state/listenable.h"
#include "runtime/state/provider.h"
#include "runtime/state/value_stream.h"

namespace ombrix::state {

// A cell fed by a ValueStream: loading until the first value, then the
// latest value (or the latest error, keeping the last value). A rebuild
// cancels the old subscription and subscribes to the new stream; disposal
// cancels it.
template <typename T>
class StreamProvider : public ProviderListenable<StreamProvider<T>, AsyncValue<T>> {
 public:
  using DataType = T;
  using BuildFn = std::function<ValueStream<T>(Ref&)>;

  explicit StreamProvider(BuildFn build, ProviderOptions options = {})
      : StreamProvider(detail::freshId(), std::move(options), std::move(build)) {}
  StreamProvider(ProviderId id, ProviderOptions options, BuildFn build)
      : ProviderListenable<StreamProvider<T>, AsyncValue<T>>(std::move(id), std::move(options)),
        build_(std::make_shared<const BuildFn>(std::move(build))) {}

  template <typename K>
  static Family<StreamProvider, K> family(std::function<ValueStream<T>(Ref&, K)> build,
                                          ProviderOptions options = {}) {
    return Family<StreamProvider, K>([build, options](ProviderId id, const K& key) {
      return StreamProvider(std::move(id), options,
                            [build, key](Ref& ref) { return build(ref, key); });
    });
  }

  // The first value (or error) of the current subscription.
  FutureOf<StreamProvider> future() const { return FutureOf<StreamProvider>(*this); }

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
  class Element final : public AsyncElement<T> {
   public:
    Element(ProviderContainer& c, ProviderId id, ProviderOptions options,
            std::shared_ptr<const BuildFn> build)
        : AsyncElement<T>(c, std::move(id), std::move(options)), build_(std::move(build)) {}

   protected:
    void performBuild(Ref& ref, bool isRebuild, bool byDependency) override {
      subscription_.cancel();
      const uint64_t generation = this->beginLoading(isRebuild, byDependency);
      std::optional<ValueStream<T>> stream;
      try {
        stream.emplace((*build_)(ref));
      } catch (...) {
        this->settle(generation, AsyncValue<T>::error(std::current_exception()));
        return;
      }
      subscription_ = stream->listen(StreamObserver<T>{
          [this, generation](const T& v) { this->settle(generation, AsyncValue<T>::data(v)); },
          [this, generation](std::exception_ptr e) {
            this->settle(generation, AsyncValue<T>::error(e));
          },
          {}});
    }
    void performDispose() override {
      subscription_.cancel();
      AsyncElement<T>::performDispose();
    }

   private:
    std::shared_ptr<const BuildFn> build_;
    StreamSubscription subscription_;
  };

  std::shared_ptr<const BuildFn> build_;
};

}  // namespace ombrix::state
