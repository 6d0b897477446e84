/*
 * Decides from leases, ended ids and an estimated server time whether a received source may be
 * used, and announces ended or refused ids. One mutex guards these tables and the clock state, so
 * the public calls may come from different threads. Announcements take another path: they are
 * posted to the thread of delivery_, and changes_ is fed there, outside the mutex.
 */
#include "core/sources/source_share_access.h"

#include <algorithm>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

namespace ombrix {

SourceShareAccess::SourceShareAccess() : delivery_(std::make_unique<QObject>()) {
  // With an application present, queued announcements run on its thread, whichever thread asked
  // for the instance first; without one, delivery_ stays on the constructing thread.
  if (QCoreApplication* app = QCoreApplication::instance()) {
    delivery_->moveToThread(app->thread());
  }
}

SourceShareAccess& SourceShareAccess::instance() {
  static SourceShareAccess access;
  return access;
}

void SourceShareAccess::useClock(Clock* clock) {
  std::lock_guard lock(mutex_);
  clock_ = clock;
}

// The caller must hold mutex_, which is not recursive, so code under the lock calls this and not
// serverNow. A server time of 12:00:00 taken at monotonic 100 s reads 12:00:30 at 130 s, even if
// the device's wall clock was changed meanwhile.
DateTime SourceShareAccess::serverNowLocked() const {
  Clock& clock = clock_ ? *clock_ : Clock::system();
  if (!serverTime_) return clock.now().toUtc();
  const auto passed =
      std::chrono::duration_cast<std::chrono::microseconds>(clock.monotonic() - serverTimeTakenAt_);
  return serverTime_->add(passed);
}

DateTime SourceShareAccess::serverNow() const {
  std::lock_guard lock(mutex_);
  return serverNowLocked();
}

void SourceShareAccess::synchronizeClock(DateTime serverTime) {
  std::lock_guard lock(mutex_);
  serverTime = serverTime.toUtc();
  // With the estimate at 12:00:30, an offered 12:00:10 is dropped. The first server time is taken
  // even when it lies before the device's time.
  if (serverTime_ && serverTime < serverNowLocked()) return;
  serverTime_ = serverTime;
  serverTimeTakenAt_ = (clock_ ? *clock_ : Clock::system()).monotonic();
}

bool SourceShareAccess::canUse(const std::string& sourceId) const {
  std::lock_guard lock(mutex_);
  // The ended set is asked before the leases, so a lease registered later does not reopen an ended
  // share.
  if (std::find(ended_.begin(), ended_.end(), sourceId) != ended_.end()) return false;
  auto it = leases_.find(sourceId);
  if (it == leases_.end()) return true;
  return serverNowLocked() < it->second.validUntil();
}

void SourceShareAccess::registerSources(const std::vector<Source>& sources) {
  std::lock_guard lock(mutex_);
  for (const Source& source : sources) {
    if (source.share) leases_[source.id] = *source.share;
  }
}

void SourceShareAccess::updateLease(const std::string& sourceId, SourceShareLease lease) {
  std::lock_guard lock(mutex_);
  leases_[sourceId] = std::move(lease);
}

std::optional<SourceShareLease> SourceShareAccess::leaseFor(const std::string& sourceId) const {
  std::lock_guard lock(mutex_);
  auto it = leases_.find(sourceId);
  if (it == leases_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> SourceShareAccess::endedSourceIds() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

bool SourceShareAccess::hasEnded(const std::string& sourceId) const {
  std::lock_guard lock(mutex_);
  return std::find(ended_.begin(), ended_.end(), sourceId) != ended_.end();
}

bool SourceShareAccess::end(const std::string& sourceId) {
  {
    std::lock_guard lock(mutex_);
    // Search and insertion share one lock, so of two threads ending the same id just one gets true
    // and announces it.
    if (std::find(ended_.begin(), ended_.end(), sourceId) != ended_.end()) return false;
    ended_.push_back(sourceId);
  }
  announce(sourceId);
  return true;
}

void SourceShareAccess::notifyBlocked(const std::string& sourceId) { announce(sourceId); }

void SourceShareAccess::announce(const std::string& sourceId) {
  // Queued even on the owning thread: listeners see the id only after the
  // step that emitted it has completed.
  QMetaObject::invokeMethod(
      delivery_.get(), [this, sourceId] { changes_.add(sourceId); }, Qt::QueuedConnection);
}

state::ValueStream<std::string> SourceShareAccess::changes() const { return changes_.stream(); }

void SourceShareAccess::reset() {
  std::lock_guard lock(mutex_);
  leases_.clear();
  ended_.clear();
  serverTime_.reset();
  serverTimeTakenAt_ = {};
}

}  // namespace ombrix
