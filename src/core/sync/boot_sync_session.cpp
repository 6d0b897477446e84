/*
 * Keeps the record that the parts of the start-up sync share and serialises the revocations that
 * new work must wait for. `ready_` is the end of that chain: a revocation puts a fresh completion
 * there before it begins, so later callers wait for the newest one. A failure stays stored in it
 * until the next revocation replaces it.
 */
#include "core/sync/boot_sync_session.h"

#include "base/async/async.h"
#include "base/errors/errors.h"

namespace ombrix {

BootSyncSession::BootSyncSession(BootSyncStateHost& host)
    : host_(&host),
      decisionTime_(Clock::system().now()),
      ready_(std::make_shared<SharedCompletion>()) {
  // Nothing is pending at first, so the first `ensureReady` returns without revoking.
  ready_->complete();
}

const BootSyncState& BootSyncSession::state() const {
  if (!host_) throw StateError("Notifier used after its state cell was disposed");
  return host_->readState();
}

void BootSyncSession::setState(BootSyncState next) {
  if (mounted()) host_->writeState(std::move(next));
}

void BootSyncSession::beginNewEpoch() {
  ++epoch_;
  // The attempt times and `ready_` are left alone, so work of the new epoch still waits for a
  // pending revocation.
  requestedWork_.clear();
  decided_ = false;
}

void BootSyncSession::noteAutomaticAttempt(const std::string& sourceId, DateTime at) {
  lastAutomaticAttempt_[sourceId] = at;
}

bool BootSyncSession::attemptedWithin(const std::string& sourceId, DateTime now,
                                      Millis window) const {
  const auto last = lastAutomaticAttempt_.find(sourceId);
  // The bound is exclusive: with a window of 60 s, an attempt 59 s ago counts and one exactly 60 s
  // ago does not.
  return last != lastAutomaticAttempt_.end() && now.difference(last->second) < window;
}

void BootSyncSession::reserveRequestedWork(const std::string& profileId,
                                           const std::vector<SourceSyncWorkItem>& items) {
  for (const auto& item : items) {
    // Skipped before the lookup below, which would otherwise create an empty entry that
    // `startupTypesFor` reports.
    if (item.contentTypes.empty()) continue;
    auto& types = requestedWork_[profileId + ":" + item.source.id];
    types.insert(item.contentTypes.begin(), item.contentTypes.end());
  }
}

std::map<std::string, CatalogueContentTypeSet> BootSyncSession::startupTypesFor(
    const std::string& profileId) const {
  std::map<std::string, CatalogueContentTypeSet> out;
  const std::string prefix = profileId + ":";
  for (const auto& [key, types] : requestedWork_) {
    // The separator keeps profile "p1" from matching "p12:s7"; for "p1:s7" the three characters of
    // "p1:" are cut and "s7" remains.
    if (key.rfind(prefix, 0) == 0) out[key.substr(prefix.size())] = types;
  }
  return out;
}

QCoro::Task<void> BootSyncSession::ensureReady() {
  auto self = shared_from_this();
  auto ready = ready_;
  try {
    co_await ready->wait();
    co_return;
  } catch (...) {
    // A failed revocation is tried again below.
  }
  auto fresh = std::make_shared<SharedCompletion>();
  // Set before revoking, so callers arriving meanwhile wait for this attempt.
  ready_ = fresh;
  try {
    auto revoking = revoke();
    co_await std::move(revoking);
    fresh->complete();
  } catch (...) {
    fresh->fail(std::current_exception());
    throw;
  }
}

QCoro::Task<void> BootSyncSession::revokeAfterPrevious() {
  auto previous = ready_;
  auto next = std::make_shared<SharedCompletion>();
  ready_ = next;
  // Runs detached and holds the session, so the revocation finishes independently of the caller's
  // wait.
  detach(revokeAfter(previous, shared_from_this(), next), "auto-sync");
  co_await next->wait();
}

QCoro::Task<void> BootSyncSession::revokeAfter(std::shared_ptr<SharedCompletion> previous,
                                               std::shared_ptr<BootSyncSession> self,
                                               std::shared_ptr<SharedCompletion> next) {
  try {
    co_await previous->wait();
  } catch (...) {
    // The previous revocation's failure does not hold this one back.
  }
  try {
    auto revoking = self->revoke();
    co_await std::move(revoking);
    next->complete();
  } catch (...) {
    // Stored rather than thrown: whoever waits on `next` receives it, and `ensureReady` then tries
    // again.
    next->fail(std::current_exception());
  }
}

QCoro::Task<void> BootSyncSession::revoke() {
  auto self = shared_from_this();
  if (!mounted()) co_return;
  auto revoking = env_.revokeSession();
  co_await std::move(revoking);
  // Reached only when the lease was revoked; a failure above leaves the markers, and a retry
  // repeats both steps.
  auto clearing = env_.clearForeground(std::nullopt, std::nullopt);
  co_await std::move(clearing);
}

}  // namespace ombrix
