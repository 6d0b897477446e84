#include "core/sources/source_share_access.h"

namespace ombrix {

SourceShareAccess& SourceShareAccess::instance() {
  static SourceShareAccess access;
  return access;
}

DateTime SourceShareAccess::serverNow() const {
  if (!serverTime_) return DateTime::systemNow();
  const auto passed = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - serverTimeTakenAt_);
  return serverTime_->add(passed);
}

bool SourceShareAccess::canUse(const std::string& sourceId) const {
  std::lock_guard lock(mutex_);
  auto it = leases_.find(sourceId);
  if (it == leases_.end()) return true;
  if (it->second.revoked) return false;
  if (!it->second.endsAt) return true;
  return serverNow() < *it->second.endsAt;
}

void SourceShareAccess::registerLease(const std::string& sourceId, std::optional<DateTime> endsAt) {
  std::lock_guard lock(mutex_);
  leases_[sourceId] = Lease{endsAt, false};
}

void SourceShareAccess::registerSources(const std::vector<Source>& sources) {
  std::lock_guard lock(mutex_);
  for (const Source& source : sources) {
    if (!source.share) continue;
    Lease& lease = leases_[source.id];
    lease.endsAt = source.share->validUntil();
  }
}

void SourceShareAccess::revoke(const std::string& sourceId) {
  std::lock_guard lock(mutex_);
  leases_[sourceId].revoked = true;
}

void SourceShareAccess::forget(const std::string& sourceId) {
  std::lock_guard lock(mutex_);
  leases_.erase(sourceId);
}

void SourceShareAccess::synchronizeClock(DateTime serverTime) {
  std::lock_guard lock(mutex_);
  if (serverTime_ && serverTime < serverNow()) return;
  serverTime_ = serverTime;
  serverTimeTakenAt_ = std::chrono::steady_clock::now();
}

void SourceShareAccess::resetForTesting() {
  std::lock_guard lock(mutex_);
  leases_.clear();
  serverTime_.reset();
}

}  // namespace ombrix
