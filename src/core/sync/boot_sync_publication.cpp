/*
 * Keeps a snapshot of each source's last sync time and refreshes catalogue readers when a later
 * reading differs. Lifecycle events and the publication port both end in a queued check, and each
 * check waits for the completion left by the one before it. A finished gate waits on the same
 * chain before it replaces the snapshot. The object must already be owned by a shared_ptr when it
 * is started, because its callbacks hold weak references.
 */
#include "core/sync/boot_sync_publication.h"

#include "base/async/async.h"
#include "base/errors/describe_exception.h"
#include "runtime/platform/app_lifecycle_tracker.h"
#include "runtime/platform/named_port_registry.h"

namespace ombrix {

BootSyncPublication::BootSyncPublication(std::shared_ptr<BootSyncSession> session)
    : session_(std::move(session)), queue_(std::make_shared<SharedCompletion>()) {
  // The first tail is already complete, so the first check, or a gate that ends before any check,
  // does not wait.
  queue_->complete();
}

void BootSyncPublication::start() {
  context_ = std::make_unique<QObject>();
  std::weak_ptr<BootSyncPublication> weak = weak_from_this();
  // The window becoming active again checks for foreign publications.
  QObject::connect(&session_->env().lifecycle(), &AppLifecycleTracker::lifecycleChanged,
                   context_.get(), [weak](AppLifecycleState lifecycle) {
                     auto self = weak.lock();
                     if (self && lifecycle == AppLifecycleState::resumed) self->queueCheck();
                   });
  if (session_->env().registersPublicationPort()) {
    portHeld_ = NamedPortRegistry::instance().registerPort(kBootSyncPublicationPort, context_.get(),
                                                           [weak] {
                                                             if (auto self = weak.lock())
                                                               self->queueCheck();
                                                           });
  }
  queueCheck(true);
}

void BootSyncPublication::stop() {
  // The registry is shared by the whole process: when the name was already taken, removing it here
  // would drop another holder's registration.
  if (portHeld_) {
    NamedPortRegistry::instance().removePort(kBootSyncPublicationPort);
    portHeld_ = false;
  }
  // Destroying the context object also ends the lifecycle connection made with it; checks already
  // queued still run.
  context_.reset();
}

void BootSyncPublication::queueCheck(bool initial) {
  auto previous = queue_;
  auto next = std::make_shared<SharedCompletion>();
  // The tail is replaced before the check starts, so calls link up in order: with tail T0, a first
  // call waits for T0 and leaves T1, and a second waits for T1 and leaves T2.
  queue_ = next;
  detach(checkAfter(previous, next, weak_from_this(), initial), "auto-sync");
}

QCoro::Task<void> BootSyncPublication::checkAfter(std::shared_ptr<SharedCompletion> previous,
                                                  std::shared_ptr<SharedCompletion> next,
                                                  std::weak_ptr<BootSyncPublication> weak,
                                                  bool initial) {
  try {
    co_await previous->wait();
  } catch (...) {
    // The chain never fails: a check always runs after the one before it.
  }
  // Only a weak reference is held while waiting; if the object is gone by now, the check is
  // skipped but the chain still moves on.
  if (auto self = weak.lock()) {
    try {
      auto checking = self->check(initial);
      co_await std::move(checking);
    } catch (...) {
      // A check prints its own failures.
    }
  }
  // Reached on every path, since both failures above are swallowed; without it every later check
  // and `afterGate` would wait forever.
  next->complete();
}

QCoro::Task<void> BootSyncPublication::check(bool initial) {
  auto self = shared_from_this();
  if (!session_->mounted()) co_return;
  // A gate ends with its own snapshot and check.
  if (!initial && isBootSyncRunning(session_->state())) co_return;
  try {
    auto reading = session_->env().publicationSnapshot();
    auto snapshot = co_await std::move(reading);
    // The host may have gone away during the read.
    if (!session_->mounted()) co_return;
    const std::vector<std::string> changed =
        initial ? std::vector<std::string>{} : foreignChanges(snapshot);
    if (!changed.empty()) {
      auto refreshing = invalidateAfterSuccessfulSync(changed, true);
      co_await std::move(refreshing);
    }
    // Replaced only after the refresh succeeded: a failure keeps the old snapshot, so the next
    // check finds the same changes again.
    snapshot_ = std::move(snapshot);
  } catch (...) {
    session_->print("[auto-sync] publication check deferred: " +
                    describeException(std::current_exception()));
  }
}

std::vector<std::string> BootSyncPublication::foreignChanges(const Snapshot& snapshot) const {
  std::vector<std::string> changed;
  // Without a baseline, for instance after a failed initial read, nothing counts as changed; the
  // calling check then records one.
  if (!snapshot_) return changed;
  for (const auto& [id, time] : snapshot) {
    if (!time) continue;
    const auto before = snapshot_->find(id);
    // Any different time counts, not just a later one. With a snapshot of a=10 and b=none, a
    // reading of a=10, b=12 and c=none yields only b.
    if (before == snapshot_->end() || before->second != time) changed.push_back(id);
  }
  return changed;
}

QCoro::Task<void> BootSyncPublication::afterGate(std::vector<std::string> succeededIds,
                                                 bool background) {
  auto self = shared_from_this();
  try {
    // Checks queued after this point are not waited for.
    auto tail = queue_;
    co_await tail->wait();
    std::optional<Snapshot> snapshot;
    if (!succeededIds.empty()) {
      try {
        // Read before the refresh, so a publication arriving during the refresh still differs from
        // this snapshot at the next check. A failed read leaves the old snapshot in place and does
        // not prevent the refresh.
        auto reading = session_->env().publicationSnapshot();
        snapshot = co_await std::move(reading);
      } catch (...) {
        session_->print("[auto-sync] publication snapshot deferred: " +
                        describeException(std::current_exception()));
      }
    }
    auto refreshing = invalidateAfterSuccessfulSync(succeededIds, background);
    co_await std::move(refreshing);
    if (snapshot) snapshot_ = std::move(snapshot);
  } catch (...) {
    session_->print("boot_sync: post-sync invalidation failed: " +
                    describeException(std::current_exception()));
  }
}

QCoro::Task<void> BootSyncPublication::invalidateAfterSuccessfulSync(
    std::vector<std::string> sourceIds, bool background) {
  auto self = shared_from_this();
  if (sourceIds.empty()) co_return;
  if (background) {
    // Each source's cell is invalidated first, then the catalogue is published once for all of
    // them.
    for (const auto& id : sourceIds) session_->env().invalidateLastSynced(id);
    auto publishing = session_->env().publishCatalogue();
    co_await std::move(publishing);
    co_return;
  }
  auto clearing = session_->env().clearResponseCache();
  co_await std::move(clearing);
  // Follows the clearing, so that cells reloading now are not answered from the old response
  // cache.
  if (session_->mounted()) session_->env().invalidateFullCatalogue();
}

}  // namespace ombrix
