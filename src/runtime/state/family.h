#pragma once

#include <functional>
#include <memory>

#include "runtime/state/container.h"
#include "runtime/state/provider_id.h"

namespace ombrix::state {

// A family of cells keyed by value: `seriesProvider(id)` gives the member for
// `id`. Equal keys share one cell per container; different keys never do.
// Keys need == and std::hash.
template <typename P, FamilyKey K>
class Family {
 public:
  using Member = P;
  using MakeFn = std::function<P(ProviderId, const K&)>;

  explicit Family(MakeFn make) : make_(std::make_shared<const MakeFn>(std::move(make))) {}

  P operator()(K key) const {
    ProviderId id{make_.get(), std::make_shared<const FamilyArgOf<K>>(key), make_};
    return (*make_)(std::move(id), key);
  }

  // Builds every member of this family with `replacement`'s builder in one
  // container (a member overridden by itself wins).
  ProviderOverride overrideWith(const Family& replacement) const {
    auto make = replacement.make_;
    ProviderOverride o;
    o.id = ProviderId{make_.get(), nullptr, make_};
    o.createMember = [make](ProviderContainer& container, const ProviderId& id) {
      const auto& key = static_cast<const FamilyArgOf<K>&>(*id.arg).key;
      return (*make)(id, key).createElement(container);
    };
    return o;
  }

 private:
  std::shared_ptr<const MakeFn> make_;
};

}  // namespace ombrix::state
