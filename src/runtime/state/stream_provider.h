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

namespace detail {

// The element of a stream cell: the latest value (or error) of its
// subscription.
template <typename T>
class StreamElement final : public AsyncElement<T> {
 public:
  using BuildFn = std::function<ValueStream<T>(Ref&)>;
  StreamElement(ProviderContainer& c, ProviderId id, ProviderOptions options,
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

}  // namespace detail

// A cell fed by a ValueStream: loading until the first value, then the
// latest value (or the latest error, keeping the last value). A rebuild
// cancels the old subscription and subscribes to the new stream; disposal
// cancels it.
template <typename T>
class StreamProvider : public detail::BuiltProvider<StreamProvider<T>, AsyncValue<T>,
                                                    ValueStream<T>, detail::StreamElement<T>> {
 public:
  using DataType = T;
  using detail::BuiltProvider<StreamProvider<T>, AsyncValue<T>, ValueStream<T>,
                              detail::StreamElement<T>>::BuiltProvider;

  // The first value (or error) of the current subscription.
  FutureOf<StreamProvider> future() const { return FutureOf<StreamProvider>(*this); }
};

}  // namespace ombrix::state
