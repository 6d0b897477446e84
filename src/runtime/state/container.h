#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"
#include "runtime/state/element.h"

namespace ombrix::state {

// Replaces one cell (or one family member) of a container: with a fixed
// value (`provider.overrideWithValue(v)`) or another builder
// (`provider.overrideWith(fn)`). Given at construction.
struct ProviderOverride {
  ProviderId id;
  std::function<std::unique_ptr<ElementBase>(ProviderContainer&)> create;
  // Set instead of `create` for a whole family (`family.overrideWith(other)`):
  // builds the member for the given id. `id.arg` is null then.
  std::function<std::unique_ptr<ElementBase>(ProviderContainer&, const ProviderId&)> createMember;
};

// A listener registration. Closing it (or destroying it) removes the
// listener; an autoDispose cell left without listeners is then disposed.
class ProviderSubscription {
 public:
  ProviderSubscription() = default;
  ProviderSubscription(ProviderContainer* container, ElementBase* element,
                       std::shared_ptr<detail::ListenerEntry> entry);
  ProviderSubscription(ProviderSubscription&& other) noexcept { *this = std::move(other); }
  ProviderSubscription& operator=(ProviderSubscription&& other) noexcept;
  ~ProviderSubscription() { close(); }

  void close();
  bool isActive() const;

 private:
  ProviderContainer* container_ = nullptr;
  std::weak_ptr<bool> alive_;
  ElementBase* element_ = nullptr;
  std::shared_ptr<detail::ListenerEntry> entry_;
};

// Keeps an autoDispose cell alive while open (from `Ref::keepAlive`).
class KeepAliveLink {
 public:
  KeepAliveLink() = default;
  KeepAliveLink(ProviderContainer* container, ElementBase* element);
  KeepAliveLink(KeepAliveLink&& other) noexcept { *this = std::move(other); }
  KeepAliveLink& operator=(KeepAliveLink&& other) noexcept;
  ~KeepAliveLink() { close(); }
  void close();

 private:
  ProviderContainer* container_ = nullptr;
  std::weak_ptr<bool> alive_;
  ElementBase* element_ = nullptr;
};

// Holds the live cells of one scope: the application's root container, a
// background task's own container, or a test's.
//
// Thread affinity: created, used and destroyed on one thread (the UI thread
// for the root container); asserted in debug builds. Listeners run
// synchronously on that thread, right after the operation that changed a cell
// (a notifier's setState, an async result, invalidate), in order of depth.
//
// Lifetime: destroying the container disposes every cell (async disposers are
// started but not awaited; call `dispose()` and await it to wait for them).
class ProviderContainer {
 public:
  explicit ProviderContainer(std::vector<ProviderOverride> overrides = {},
                             Clock& clock = Clock::system());
  ~ProviderContainer();
  ProviderContainer(const ProviderContainer&) = delete;
  ProviderContainer& operator=(const ProviderContainer&) = delete;

  // The current value of a cell, a selection of it (`p.select(fn)`), its
  // notifier (`p.notifier()`) or its next result (`p.future()`: a task).
  template <typename L>
  decltype(auto) read(const L& listenable) {
    Batch batch(*this);
    decltype(auto) result = listenable.readIn(*this);
    scheduleUnusedCheck(listenable.id());
    return result;
  }

  // Calls `callback(next)` or `callback(previousOrNull, next)` after every
  // change of the cell (or of the selected part), and once at once when
  // `fireImmediately` (then previous is null).
  template <typename L, typename F>
  [[nodiscard]] ProviderSubscription listen(const L& listenable, F callback,
                                            bool fireImmediately = false) {
    Batch batch(*this);
    return listenable.listenIn(*this, std::move(callback), fireImmediately);
  }

  // Marks the cell for a rebuild (lazily, on the next read or at once when it
  // has listeners). Async cells drop results still in flight.
  template <typename L>
  void invalidate(const L& listenable) {
    Batch batch(*this);
    if (auto* e = find(listenable.id())) e->invalidate();
  }

  // Marks every live cell of `group` for a rebuild, as `invalidate` does for
  // one cell. Cells of the group that are not alive are built fresh when
  // first read anyway.
  void invalidateGroup(const RefreshGroup& group);

  // Invalidates, then reads the fresh value.
  template <typename L>
  decltype(auto) refresh(const L& listenable) {
    invalidate(listenable);
    return read(listenable);
  }

  // Whether the cell currently lives in this container (for tests/diagnostics).
  template <typename L>
  bool exists(const L& listenable) const {
    return cells_.count(listenable.id()) != 0;
  }

  // Disposes every cell (dependents first) and completes when every async
  // disposer finished. Later reads throw StateError.
  QCoro::Task<void> dispose();
  bool isDisposed() const { return disposed_; }

  Clock& clock() const { return clock_; }

  // The builds (first builds and rebuilds) its cells have run so far, by
  // cell name (unnamed cells under ""): a diagnostic's count of the work the
  // cells do, at rest or on a change.
  const std::unordered_map<std::string, uint64_t>& buildCounts() const { return buildCounts_; }

  // --- used by providers, Ref and the subscription handles ---
  template <typename V, typename L>
  ValueElement<V>& elementFor(const L& provider) {
    return static_cast<ValueElement<V>&>(
        obtain(provider.id(), [&](ProviderContainer& c) { return provider.createElement(c); }));
  }
  ElementBase* find(const ProviderId& id) const;
  void addPending(ElementBase* element);
  void maybeDispose(ElementBase* element);
  void assertThread() const;
  std::weak_ptr<bool> aliveToken() const { return alive_; }
  // Runs `fn` later on this container's thread (after the current event).
  void post(std::function<void()> fn);

  class Batch {
   public:
    explicit Batch(ProviderContainer& c) : c_(c) { c_.beginBatch(); }
    ~Batch() { c_.endBatch(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    ProviderContainer& c_;
  };

 private:
  ElementBase& obtain(const ProviderId& id,
                      const std::function<std::unique_ptr<ElementBase>(ProviderContainer&)>& make);
  // A cell read without any listener is checked for disposal after the
  // current event (so `read` of an autoDispose cell does not leak it).
  void scheduleUnusedCheck(const ProviderId& id);
  void beginBatch();
  void endBatch();
  void flush();
  void disposeElement(ElementBase* element);
  void dropPending(ElementBase* element);

  Clock& clock_;
  std::unordered_map<ProviderId, ProviderOverride, ProviderIdHash> overrides_;
  std::unordered_map<ProviderId, std::unique_ptr<ElementBase>, ProviderIdHash> cells_;
  std::vector<ElementBase*> pending_;
  std::vector<std::unique_ptr<ElementBase>> graveyard_;
  std::vector<QCoro::Task<void>> asyncDisposals_;
  std::vector<QCoro::Task<void>> takeAllForDisposal();
  std::unordered_map<std::string, uint64_t> buildCounts_;
  int batchDepth_ = 0;
  bool flushing_ = false;
  bool disposed_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::unique_ptr<QObject> context_;
  const void* thread_;

  friend class ElementBase;
};

}  // namespace ombrix::state
