#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"
#include "runtime/state/provider_id.h"

namespace ombrix::state {

class ProviderContainer;
class Ref;

// How one cell watches another (a cell may watch another in several ways).
struct WatchEdge {
  bool whole = false;   // any change of the value
  bool future = false;  // only a new build/state, not the completion of the current build
  // Each answers whether its selected part changed (and remembers it).
  std::vector<std::function<bool()>> selectors;
};

namespace detail {

template <typename V>
bool sameValue(const V& a, const V& b) {
  if constexpr (requires {
                  { a == b } -> std::convertible_to<bool>;
                }) {
    return a == b;
  } else {
    return false;
  }
}

struct ListenerEntry {
  std::function<void()> onChange;
  std::function<void()> onGone;  // the cell was disposed while listened
  uint64_t seenVersion = 0;
  bool active = true;
};

}  // namespace detail

// One live cell in a container: its value, the cells it watches, the cells
// and listeners that depend on it, and its disposal.
//
// The update algorithm is push-pull: a change marks direct watchers dirty and
// their watchers "check"; nothing recomputes until somebody reads. After each
// outermost operation the container pulls every marked cell that has
// listeners, in order of depth, and calls listeners whose cell changed. So a
// cell recomputes at most once per change (also through diamonds), a cell
// whose inputs recompute to equal values does not recompute, and cells nobody
// listens to stay lazy.
//
// Thread affinity: the container's thread only.
class ElementBase {
 public:
  enum class Mark { clean, check, dirty };

  ElementBase(ProviderContainer& container, ProviderId id, ProviderOptions options);
  virtual ~ElementBase();
  ElementBase(const ElementBase&) = delete;
  ElementBase& operator=(const ElementBase&) = delete;

  const ProviderId& id() const { return id_; }
  const ProviderOptions& options() const { return options_; }
  ProviderContainer& container() const { return container_; }
  bool disposed() const { return disposed_; }
  uint64_t version() const { return version_; }
  int depth() const { return depth_; }
  std::exception_ptr buildError() const { return buildError_; }
  bool isBuilding() const { return building_; }

  // Brings the value up to date (builds, or rebuilds when marked).
  void ensureFresh();

  // Graph maintenance (used by Ref and the container).
  void addWatcher(ElementBase* watcher, const std::function<void(WatchEdge&)>& configure);
  std::shared_ptr<detail::ListenerEntry> addListener(std::function<void()> onChange);
  void removeListener(const std::shared_ptr<detail::ListenerEntry>& entry);
  bool hasListeners() const { return !listeners_.empty(); }
  bool isUnused() const { return listeners_.empty() && watchers_.empty(); }
  int keepAliveLinks() const { return keepAliveLinks_; }

  // Marks the cell for a rebuild on the next read and tells its dependents.
  void invalidate();
  // Like invalidate; the build it causes is a reload (`Ref::isReload`).
  void reload();
  // Calls listeners that have not seen the current version.
  void notifyListeners();
  // Ends the cell: disposers (reverse order), subscriptions, dependencies.
  void dispose();

  // Disposers registered through Ref.
  void addDisposer(std::function<void()> fn) { disposers_.push_back(std::move(fn)); }
  void addAsyncDisposer(std::function<QCoro::Task<void>()> fn) {
    asyncDisposers_.push_back(std::move(fn));
  }
  void addOwnedSubscription(std::shared_ptr<void> sub) { ownedSubs_.push_back(std::move(sub)); }
  void addResumer(std::function<void()> fn) { resumers_.push_back(std::move(fn)); }
  void retainKeepAlive() { ++keepAliveLinks_; }
  void releaseKeepAlive();

  std::unique_ptr<ClockTimer> disposeTimer;  // cacheFor countdown
  bool inPending = false;

 protected:
  // Computes the value (the first time and on each rebuild). Sync cells set
  // their value here; async cells start their work and set a loading state.
  virtual void performBuild(Ref& ref, bool isRebuild, bool causedByDependency) = 0;
  // Stops async work and subscriptions; called on dispose.
  virtual void performDispose() {}
  // Called after a dependency-free invalidation (refresh): async cells drop
  // in-flight results.
  virtual void onInvalidated() {}

  // To be called by subclasses when their value changed. `futureChanged`:
  // false only when an async build completes (watchers of the future keep
  // their build).
  void markChanged(bool futureChanged = true);
  Ref& currentRef() { return *ref_; }
  const std::shared_ptr<Ref>& currentRefPtr() const { return ref_; }
  // Expires when the cell is disposed (for async work that outlives a build).
  std::weak_ptr<int> lifeToken() const { return life_; }
  std::exception_ptr buildError_;

 private:
  void mark(Mark m);
  void rebuild();
  void runDisposers(bool containerDisposing);
  void detachDependencies(std::vector<ElementBase*>& previous);

  ProviderContainer& container_;
  ProviderId id_;
  ProviderOptions options_;
  Mark mark_ = Mark::dirty;
  bool built_ = false;
  bool building_ = false;
  bool disposed_ = false;
  bool invalidatedByHand_ = false;
  bool reloadRequested_ = false;
  uint64_t version_ = 1;
  int depth_ = 0;
  int keepAliveLinks_ = 0;

  std::vector<ElementBase*> dependencies_;                // cells this one watches
  std::unordered_map<ElementBase*, WatchEdge> watchers_;  // cells watching this one
  std::vector<std::shared_ptr<detail::ListenerEntry>> listeners_;
  std::vector<std::function<void()>> disposers_;
  std::vector<std::function<QCoro::Task<void>()>> asyncDisposers_;
  std::vector<std::shared_ptr<void>> ownedSubs_;  // Ref::listen subscriptions, keep-alive links
  std::vector<std::function<void()>> resumers_;   // Ref::onResume actions of the current build
  bool hadListener_ = false;
  std::shared_ptr<Ref> ref_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);

  friend class Ref;
  friend class ProviderContainer;
};

// A cell whose readable value has type V (what read/watch return).
template <typename V>
class ValueElement : public ElementBase {
 public:
  using ElementBase::ElementBase;

  // The current value; builds first when needed; rethrows a build error.
  const V& get() {
    ensureFresh();
    if (buildError_) std::rethrow_exception(buildError_);
    return *value_;
  }
  // The value without bringing it up to date (for listeners after a pull).
  const std::optional<V>& peek() const { return value_; }
  const std::optional<V>& previous() const { return previous_; }

 protected:
  // Stores a new value; notifies only when it differs (operator== when the
  // type has one; otherwise every set notifies).
  void setValue(V v, bool futureChanged = true) {
    if (value_ && detail::sameValue(*value_, v)) return;
    previous_ = std::move(value_);
    value_.emplace(std::move(v));
    markChanged(futureChanged);
  }

  std::optional<V> value_;
  std::optional<V> previous_;
};

}  // namespace ombrix::state
