#pragma once

// What the device can use of the profile's catalogue configuration (the
// collections whose add-ons the profile really has), and the TMDB ids of one
// page of a collection catalogue, fetched from its add-on and kept in the
// add-on catalogue cache for 24 hours. Every request made for collections
// (add-on catalogue pages and IMDb look-ups) passes through one queue per
// state container that runs at most 4 at once, first come first served.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/async/shared_completion.h"
#include "core/catalogue/catalogue_configuration.h"
#include "models/iptv_collection.h"
#include "runtime/state/state.h"

namespace ombrix {

// One page of one collection catalogue, read from the add-on at
// `transportUrl` whose installed manifest version is `version` ("" when it
// has none). Requests are equal when their catalogues' keys are.
struct CollectionCatalogRequest {
  std::string transportUrl;
  CollectionCatalog catalog;
  std::string version;
  int64_t skip = 0;

  friend bool operator==(const CollectionCatalogRequest& a, const CollectionCatalogRequest& b) {
    return a.transportUrl == b.transportUrl && a.version == b.version && a.skip == b.skip &&
           a.catalog.key() == b.catalog.key();
  }
};

}  // namespace ombrix

template <>
struct std::hash<ombrix::CollectionCatalogRequest> {
  size_t operator()(const ombrix::CollectionCatalogRequest& r) const {
    size_t h = std::hash<std::string>()(r.transportUrl);
    h = h * 31 + std::hash<std::string>()(r.catalog.key());
    h = h * 31 + std::hash<std::string>()(r.version);
    return h * 31 + std::hash<int64_t>()(r.skip);
  }
};

namespace ombrix {

// At most 4 tasks at once; the others wait in arrival order, and an ending
// task hands its slot straight to the first waiter. A failing task passes
// its slot on (or frees it) before its error is rethrown.
//
// Thread affinity: the UI thread.
class CatalogueQueue {
 public:
  static constexpr int kRunningLimit = 4;

  // Runs `task` (a callable returning QCoro::Task<T>) once a slot is free.
  template <typename F>
  std::invoke_result_t<F&> run(F task) {
    using Task = std::invoke_result_t<F&>;
    // Converted here, outside any coroutine: GCC 12 mis-copies closures
    // passed by value as coroutine parameters.
    std::function<Task()> fn = std::move(task);
    return runImpl(std::move(fn));
  }

  int running() const { return running_; }
  size_t waiting() const { return waiting_.size(); }

 private:
  QCoro::Task<void> enter();
  void leave();

  template <typename T>
  QCoro::Task<T> runImpl(std::function<QCoro::Task<T>()> task) {
    auto entering = enter();
    co_await std::move(entering);
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
      try {
        auto running = task();
        co_await std::move(running);
      } catch (...) {
        error = std::current_exception();
      }
      leave();
      if (error) std::rethrow_exception(error);
    } else {
      std::optional<T> result;
      try {
        auto running = task();
        result.emplace(co_await std::move(running));
      } catch (...) {
        error = std::current_exception();
      }
      leave();
      if (error) std::rethrow_exception(error);
      co_return std::move(*result);
    }
  }

  int running_ = 0;
  std::deque<std::shared_ptr<SharedCompletion>> waiting_;
};

// The queue of the state container: lives as long as it, never reset.
extern const state::Provider<std::shared_ptr<CatalogueQueue>> catalogueQueueProvider;

// The configuration limited to what the current profile has installed:
// an extension counts only through the first of the profile's add-ons that
// is enabled, has exactly the configured transport URL and the expected
// manifest id, and is catalogue-only; a collection keeps the catalogues
// whose installed manifest declares that catalogue id and type, and goes
// when none is left. Versions and manifest ids are the installed ones. A
// configuration without collections comes back as it is; while the add-on
// sync holds another profile's add-ons, the configuration is empty.
extern const state::FutureProvider<CatalogueConfiguration> activeCatalogueConfigurationProvider;

// The cache coordinates' catalogue id of a request: the catalogue's key
// when the version is empty and skip 0, else the JSON array [key, version]
// with skip appended when it is not 0.
std::string collectionCatalogCacheId(const CollectionCatalogRequest& request);

// The TMDB ids of one page: a fresh cached list when there is one, else the
// first 500 items of the add-on's answer of the catalogue's type, each by
// its TMDB id or through its IMDb id, a repeated id at its first place
// only; the list is then cached. A time-out of the add-on is tried once
// more; any other failure fails the entry (nothing is cached, and the
// container never retries it by itself). Disposed with its last listener.
extern const state::Family<state::FutureProvider<std::vector<int64_t>>, CollectionCatalogRequest>
    collectionCatalogIdsProvider;

}  // namespace ombrix
