#pragma once

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

#include "base/errors/errors.h"
#include "runtime/state/container.h"
#include "runtime/state/element.h"

namespace ombrix::state {

// What a cell's builder (and a notifier) uses to reach other cells.
//
// A Ref belongs to one build of one cell. Once the cell rebuilds or is
// disposed the Ref is stale: `mounted()` turns false and every other call
// throws StateError (so an async build that resumes too late fails inside
// its own, already dropped, result instead of touching a newer build).
// Work that outlives the build (a background refresh) keeps a
// `weak_from_this()` and tests `mounted()` after locking it.
class Ref : public std::enable_shared_from_this<Ref> {
 public:
  explicit Ref(ElementBase* element) : element_(element) {}
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;

  // Reads `listenable` and rebuilds this cell when it changes (or, for
  // `p.select(fn)`, when the selected part changes; for `p.future()`, when
  // the cell starts a new build).
  template <typename L>
  decltype(auto) watch(const L& listenable) {
    requireMounted();
    return listenable.watchIn(*this);
  }

  // Reads without a dependency.
  template <typename L>
  decltype(auto) read(const L& listenable) {
    requireMounted();
    return container().read(listenable);
  }

  // Listens to another cell while this build lives (closed on rebuild/dispose).
  template <typename L, typename F>
  void listen(const L& listenable, F callback, bool fireImmediately = false) {
    requireMounted();
    auto sub = std::make_shared<ProviderSubscription>(
        container().listen(listenable, std::move(callback), fireImmediately));
    element_->addOwnedSubscription(std::move(sub));
  }

  // Runs when this build ends (rebuild or disposal); callbacks run in reverse
  // order of registration.
  void onDispose(std::function<void()> fn) {
    requireMounted();
    element_->addDisposer(std::move(fn));
  }
  // Like onDispose, for asynchronous clean-up (`close()` of a database);
  // `ProviderContainer::dispose()` awaits these; failures are logged.
  void onDisposeAsync(std::function<QCoro::Task<void>()> fn) {
    requireMounted();
    element_->addAsyncDisposer(std::move(fn));
  }

  // Runs `fn` after the current event each time a listener comes back to
  // this cell after it had none (a view shown again while the cell was kept);
  // for this build only. `fn` runs late: it checks `mounted()` and
  // `hasListeners()` itself.
  void onResume(std::function<void()> fn) {
    requireMounted();
    element_->addResumer(std::move(fn));
  }
  // Whether anything listens to this cell now (false while it is kept only by
  // its cache time: paused).
  bool hasListeners() const { return mounted() && element_->hasListeners(); }

  // Marks this cell for a rebuild.
  void invalidateSelf() {
    requireMounted();
    ProviderContainer::Batch batch(element_->container());
    element_->invalidate();
  }

  // Marks this cell for a rebuild that is a reload: the build may answer
  // from what an earlier build stored instead of going to its source again.
  void reloadSelf() {
    requireMounted();
    ProviderContainer::Batch batch(element_->container());
    element_->reload();
  }
  // Whether this build is the cell's first one, and whether it was asked
  // for as a reload (`reloadSelf`).
  bool isFirstBuild() const { return firstBuild_; }
  bool isReload() const { return reload_; }

  // Keeps this autoDispose cell alive while the link is open (also across
  // losing every listener).
  [[nodiscard]] KeepAliveLink keepAlive() {
    requireMounted();
    return KeepAliveLink(&element_->container(), element_);
  }

  ProviderContainer& container() const {
    requireMounted();
    return element_->container();
  }
  Clock& clock() const { return container().clock(); }
  bool mounted() const { return element_ != nullptr && !element_->disposed(); }

  // --- used by listenables ---
  // Registers this cell as a watcher of `provider`'s cell and returns it.
  template <typename V, typename L>
  ValueElement<V>& dependOn(const L& provider, const std::function<void(WatchEdge&)>& configure) {
    auto& dep = container().template elementFor<V>(provider);
    dep.addWatcher(element_, configure);
    return dep;
  }

 private:
  void requireMounted() const {
    if (!mounted()) throw StateError("State cell reference used after its build ended");
  }

  ElementBase* element_;
  bool firstBuild_ = true;
  bool reload_ = false;
  friend class ElementBase;
};

}  // namespace ombrix::state
