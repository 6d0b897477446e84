#include "runtime/state/container.h"

#include <QThread>
#include <algorithm>

#include "base/errors/errors.h"

namespace ombrix::state {

ProviderSubscription::ProviderSubscription(ProviderContainer* container, ElementBase* element,
                                           std::shared_ptr<detail::ListenerEntry> entry)
    : container_(container),
      alive_(container->aliveToken()),
      element_(element),
      entry_(std::move(entry)) {}

ProviderSubscription& ProviderSubscription::operator=(ProviderSubscription&& other) noexcept {
  if (this != &other) {
    close();
    container_ = std::exchange(other.container_, nullptr);
    alive_ = std::move(other.alive_);
    element_ = std::exchange(other.element_, nullptr);
    entry_ = std::move(other.entry_);
  }
  return *this;
}

bool ProviderSubscription::isActive() const {
  return entry_ && entry_->active && !alive_.expired();
}

void ProviderSubscription::close() {
  auto entry = std::move(entry_);
  if (!entry || !entry->active || alive_.expired()) return;
  ProviderContainer::Batch batch(*container_);
  element_->removeListener(entry);
  container_->maybeDispose(element_);
}

KeepAliveLink::KeepAliveLink(ProviderContainer* container, ElementBase* element)
    : container_(container), alive_(container->aliveToken()), element_(element) {
  element_->retainKeepAlive();
}

KeepAliveLink& KeepAliveLink::operator=(KeepAliveLink&& other) noexcept {
  if (this != &other) {
    close();
    container_ = std::exchange(other.container_, nullptr);
    alive_ = std::move(other.alive_);
    element_ = std::exchange(other.element_, nullptr);
  }
  return *this;
}

void KeepAliveLink::close() {
  auto* element = std::exchange(element_, nullptr);
  if (!element || alive_.expired() || element->disposed()) return;
  ProviderContainer::Batch batch(*container_);
  element->releaseKeepAlive();
}

ProviderContainer::ProviderContainer(std::vector<ProviderOverride> overrides, Clock& clock)
    : clock_(clock), context_(std::make_unique<QObject>()), thread_(QThread::currentThread()) {
  for (auto& o : overrides) overrides_.emplace(o.id, std::move(o));
}

ProviderContainer::~ProviderContainer() {
  // Async disposers keep running on their own; their failures are logged.
  takeAllForDisposal();
  graveyard_.clear();
}

void ProviderContainer::assertThread() const {
  Q_ASSERT_X(QThread::currentThread() == thread_, "ProviderContainer",
             "state cells are used from their container's thread only");
}

void ProviderContainer::invalidateGroup(const RefreshGroup& group) {
  assertThread();
  Batch batch(*this);
  std::vector<ElementBase*> members;
  for (const auto& [id, element] : cells_)
    if (element->options().refreshedWith(&group)) members.push_back(element.get());
  for (ElementBase* element : members) element->invalidate();
}

ElementBase* ProviderContainer::find(const ProviderId& id) const {
  auto it = cells_.find(id);
  return it == cells_.end() ? nullptr : it->second.get();
}

ElementBase& ProviderContainer::obtain(
    const ProviderId& id,
    const std::function<std::unique_ptr<ElementBase>(ProviderContainer&)>& make) {
  assertThread();
  if (disposed_) throw StateError("State container used after it was disposed");
  if (auto* e = find(id)) return *e;
  std::unique_ptr<ElementBase> element;
  if (auto o = overrides_.find(id); o != overrides_.end() && o->second.create) {
    element = o->second.create(*this);
  } else if (auto f = id.arg ? overrides_.find(ProviderId{id.origin, nullptr, nullptr})
                             : overrides_.end();
             f != overrides_.end() && f->second.createMember) {
    element = f->second.createMember(*this, id);
  } else {
    element = make(*this);
  }
  auto* raw = element.get();
  cells_.emplace(id, std::move(element));
  return *raw;
}

void ProviderContainer::post(std::function<void()> fn) {
  QMetaObject::invokeMethod(context_.get(), std::move(fn), Qt::QueuedConnection);
}

void ProviderContainer::scheduleUnusedCheck(const ProviderId& id) {
  auto* e = find(id);
  if (!e || !e->options().autoDispose || !e->isUnused() || e->keepAliveLinks() > 0) return;
  post([this, id] {
    if (auto* cell = find(id)) {
      Batch batch(*this);
      maybeDispose(cell);
    }
  });
}

void ProviderContainer::addPending(ElementBase* element) {
  if (element->inPending) return;
  element->inPending = true;
  pending_.push_back(element);
}

void ProviderContainer::dropPending(ElementBase* element) {
  if (!element->inPending) return;
  element->inPending = false;
  pending_.erase(std::remove(pending_.begin(), pending_.end(), element), pending_.end());
}

void ProviderContainer::beginBatch() {
  assertThread();
  ++batchDepth_;
}

void ProviderContainer::endBatch() {
  if (--batchDepth_ > 0 || flushing_) return;
  flush();
  graveyard_.clear();
}

void ProviderContainer::flush() {
  flushing_ = true;
  while (!pending_.empty()) {
    auto it = std::min_element(pending_.begin(), pending_.end(),
                               [](auto* a, auto* b) { return a->depth() < b->depth(); });
    ElementBase* element = *it;
    pending_.erase(it);
    element->inPending = false;
    if (element->disposed()) continue;
    try {
      element->ensureFresh();
    } catch (...) {
      // Cycles and disposal races surface to readers; listeners keep the old value.
      continue;
    }
    element->notifyListeners();
  }
  flushing_ = false;
}

void ProviderContainer::maybeDispose(ElementBase* element) {
  if (disposed_ || element->disposed() || element->isBuilding()) return;
  if (!element->options().autoDispose || element->keepAliveLinks() > 0 || !element->isUnused()) {
    return;
  }
  if (auto cacheFor = element->options().cacheFor; cacheFor && cacheFor->count() > 0) {
    if (!element->disposeTimer) {
      element->disposeTimer = clock_.schedule(*cacheFor, [this, id = element->id()] {
        auto* cell = find(id);
        if (!cell || !cell->isUnused() || cell->keepAliveLinks() > 0) return;
        Batch batch(*this);
        disposeElement(cell);
      });
    }
    return;
  }
  disposeElement(element);
}

void ProviderContainer::disposeElement(ElementBase* element) {
  dropPending(element);
  auto it = cells_.find(element->id());
  if (it == cells_.end()) return;
  graveyard_.push_back(std::move(it->second));
  cells_.erase(it);
  element->dispose();
}

std::vector<QCoro::Task<void>> ProviderContainer::takeAllForDisposal() {
  if (!disposed_) {
    disposed_ = true;
    ++batchDepth_;  // nothing flushes or rebuilds while the cells go
    std::vector<ElementBase*> all;
    for (auto& [id, e] : cells_) all.push_back(e.get());
    // Dependents before the cells they watch.
    std::stable_sort(all.begin(), all.end(),
                     [](auto* a, auto* b) { return a->depth() > b->depth(); });
    for (auto* e : all) e->dispose();
    for (auto& [id, e] : cells_) graveyard_.push_back(std::move(e));
    cells_.clear();
    pending_.clear();
    --batchDepth_;
    alive_.reset();  // handles held outside (subscriptions, links) turn inert
  }
  return std::move(asyncDisposals_);
}

QCoro::Task<void> ProviderContainer::dispose() {
  auto tasks = takeAllForDisposal();
  if (batchDepth_ == 0) graveyard_.clear();
  for (auto& task : tasks) co_await std::move(task);
}

}  // namespace ombrix::state
