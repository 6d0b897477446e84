/*
 * Marks spread outward through `watchers_` without computing anything, and `ensureFresh` later
 * pulls values inward through `dependencies_`. A rebuild drops the old edges and runs the old
 * disposers, then `performBuild` records new edges by way of `addWatcher`. A changed value enters
 * through `markChanged`, which raises `version_`, marks affected watchers and queues a listened
 * cell with the container; `notifyListeners` then compares versions to decide whom to call.
 */
#include "runtime/state/element.h"

#include <QLoggingCategory>
#include <algorithm>

#include "base/errors/describe_exception.h"
#include "base/errors/errors.h"
#include "runtime/state/container.h"
#include "runtime/state/ref.h"

namespace ombrix::state {

Q_LOGGING_CATEGORY(lcState, "ombrix.state")

namespace {

// Both parameters are taken by value so that they live in the coroutine frame while the disposer
// is suspended.
QCoro::Task<void> guardedDisposal(std::function<QCoro::Task<void>()> fn, std::string name) {
  try {
    co_await fn();
  } catch (...) {
    qCWarning(lcState).noquote() << QString::fromStdString(
        "[state] dispose of " + name + " failed: " + describeException(std::current_exception()));
  }
}

}  // namespace

ElementBase::ElementBase(ProviderContainer& container, ProviderId id, ProviderOptions options)
    : container_(container), id_(std::move(id)), options_(std::move(options)) {}

ElementBase::~ElementBase() {
  if (ref_) ref_->element_ = nullptr;
}

void ElementBase::ensureFresh() {
  if (disposed_) throw StateError("State cell used after it was disposed: " + options_.name);
  if (building_) throw StateError("State cells depend on each other in a cycle: " + options_.name);
  if (mark_ == Mark::check) {
    auto deps = dependencies_;
    // A dependency that really changes marks this cell dirty through `markChanged`. The loop stops
    // there, because the coming rebuild may no longer watch the rest.
    for (ElementBase* dep : deps) {
      dep->ensureFresh();
      if (mark_ == Mark::dirty) break;
    }
    // No dependency changed, so the old value stands without a build.
    if (mark_ == Mark::check) mark_ = Mark::clean;
  }
  if (mark_ == Mark::dirty || !built_) rebuild();
}

void ElementBase::rebuild() {
  const bool isRebuild = built_;
  const bool byDependency = isRebuild && !invalidatedByHand_;
  const bool reload = isRebuild && reloadRequested_;
  invalidatedByHand_ = false;
  reloadRequested_ = false;

  std::vector<ElementBase*> previous;
  // Old edges go before the build so that only what it watches remains; `previous` is kept to find
  // the dropped ones afterwards.
  detachDependencies(previous);
  runDisposers(false);
  if (ref_) ref_->element_ = nullptr;
  ref_ = std::make_shared<Ref>(this);
  ref_->firstBuild_ = !isRebuild;
  ref_->reload_ = reload;

  building_ = true;
  buildError_ = nullptr;
  depth_ = 0;
  ++container_.buildCounts_[options_.name];
  try {
    performBuild(*ref_, isRebuild, byDependency);
  } catch (...) {
    // Stored before `markChanged`, since selectors test `buildError` and count a failed cell as
    // changed.
    buildError_ = std::current_exception();
    building_ = false;
    markChanged();
  }
  building_ = false;
  // A failed build counts as built too: later reads rethrow the stored error until the cell is
  // marked again.
  built_ = true;
  mark_ = Mark::clean;

  for (ElementBase* dep : previous) {
    if (std::find(dependencies_.begin(), dependencies_.end(), dep) == dependencies_.end()) {
      container_.maybeDispose(dep);
    }
  }
}

void ElementBase::detachDependencies(std::vector<ElementBase*>& previous) {
  previous = std::move(dependencies_);
  dependencies_.clear();
  for (ElementBase* dep : previous) dep->watchers_.erase(this);
}

void ElementBase::runDisposers(bool containerDisposing) {
  // Subscriptions made through Ref::listen and keep-alive links end first.
  auto subs = std::move(ownedSubs_);
  ownedSubs_.clear();
  subs.clear();

  resumers_.clear();
  auto disposers = std::move(disposers_);
  disposers_.clear();
  for (auto it = disposers.rbegin(); it != disposers.rend(); ++it) {
    try {
      (*it)();
    } catch (...) {
      qCWarning(lcState).noquote()
          << QString::fromStdString("[state] dispose of " + options_.name +
                                    " failed: " + describeException(std::current_exception()));
    }
  }
  auto asyncDisposers = std::move(asyncDisposers_);
  asyncDisposers_.clear();
  for (auto it = asyncDisposers.rbegin(); it != asyncDisposers.rend(); ++it) {
    container_.asyncDisposals_.push_back(guardedDisposal(std::move(*it), options_.name));
  }
  (void)containerDisposing;
}

void ElementBase::addWatcher(ElementBase* watcher,
                             const std::function<void(WatchEdge&)>& configure) {
  // Repeated watches by the same cell share one edge, so `configure` adds to what is already
  // there.
  configure(watchers_[watcher]);
  if (std::find(watcher->dependencies_.begin(), watcher->dependencies_.end(), this) ==
      watcher->dependencies_.end()) {
    watcher->dependencies_.push_back(this);
  }
  // Watching cells of depth 0 and 2 gives max(1, 3) = 3, which puts the watcher above both.
  watcher->depth_ = std::max(watcher->depth_, depth_ + 1);
  disposeTimer.reset();
}

std::shared_ptr<detail::ListenerEntry> ElementBase::addListener(std::function<void()> onChange) {
  auto entry = std::make_shared<detail::ListenerEntry>();
  entry->onChange = std::move(onChange);
  entry->seenVersion = version_;
  // A listener coming back to a cell that had lost all of its own (kept
  // alive meanwhile by its cache time or by watching cells) resumes it.
  const bool resumed = hadListener_ && listeners_.empty();
  hadListener_ = true;
  listeners_.push_back(entry);
  disposeTimer.reset();
  if (resumed) {
    for (const auto& action : resumers_) container_.post(action);
  }
  return entry;
}

void ElementBase::removeListener(const std::shared_ptr<detail::ListenerEntry>& entry) {
  // `notifyListeners` walks a copy of the list, so this flag is what silences an entry removed
  // during the walk.
  entry->active = false;
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), entry), listeners_.end());
}

void ElementBase::releaseKeepAlive() {
  if (--keepAliveLinks_ == 0) container_.maybeDispose(this);
}

void ElementBase::mark(Mark m) {
  if (building_ || disposed_ || m <= mark_) return;
  const Mark old = mark_;
  mark_ = m;
  if (!listeners_.empty()) container_.addPending(this);
  // A cell already marked has told its watchers. If B and C watch A, and D watches both, a change
  // of A marks B dirty and D check; C then finds D at check and goes no further.
  if (old == Mark::clean) {
    for (auto& [watcher, edge] : watchers_) watcher->mark(Mark::check);
  }
}

void ElementBase::markChanged(bool futureChanged) {
  ++version_;
  for (auto& [watcher, edge] : watchers_) {
    bool hit = edge.whole || (edge.future && futureChanged);
    // Each selector also remembers the part it saw, so all of them run even after a hit.
    for (auto& selectorChanged : edge.selectors) {
      if (selectorChanged()) hit = true;
    }
    if (hit) watcher->mark(Mark::dirty);
  }
  if (!listeners_.empty()) container_.addPending(this);
}

void ElementBase::reload() {
  if (disposed_) return;
  if (built_) reloadRequested_ = true;
  invalidate();
}

void ElementBase::invalidate() {
  if (disposed_) return;
  onInvalidated();
  // An unbuilt cell needs no mark, as its first read builds it anyway.
  if (!built_) return;
  invalidatedByHand_ = true;
  mark(Mark::dirty);
}

void ElementBase::notifyListeners() {
  if (disposed_ || building_) return;
  auto snapshot = listeners_;
  for (auto& entry : snapshot) {
    if (!entry->active || entry->seenVersion == version_) continue;
    // Recorded before the call: if the callback moves the cell from version 4 to 5, the entry
    // still shows 4 and stays due for another call.
    entry->seenVersion = version_;
    try {
      entry->onChange();
    } catch (...) {
      qCWarning(lcState).noquote()
          << QString::fromStdString("[state] listener of " + options_.name +
                                    " failed: " + describeException(std::current_exception()));
    }
  }
}

void ElementBase::dispose() {
  if (disposed_) return;
  // Set first so that a nested `dispose` returns at once and marks are ignored during teardown.
  disposed_ = true;
  life_.reset();
  disposeTimer.reset();
  std::vector<ElementBase*> previous;
  detachDependencies(previous);
  runDisposers(container_.isDisposed());
  try {
    performDispose();
  } catch (...) {
    qCWarning(lcState).noquote() << QString::fromStdString(
        "[state] dispose of " + options_.name +
        " failed: " + describeException(std::current_exception()));
  }
  if (ref_) ref_->element_ = nullptr;
  auto listeners = std::move(listeners_);
  listeners_.clear();
  // `onGone` wakes tasks still waiting for this cell's result, which would otherwise stay
  // suspended.
  for (auto& entry : listeners) {
    entry->active = false;
    if (entry->onGone) entry->onGone();
  }
  for (ElementBase* dep : previous) container_.maybeDispose(dep);
}

}  // namespace ombrix::state
