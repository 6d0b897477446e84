#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/async/shared_completion.h"
#include "core/sync/boot_sync_environment.h"
#include "core/sync/boot_sync_state_host.h"
#include "core/sync/source_sync_work.h"

namespace ombrix {

// What the parts of the start-up sync share: the link to the cell that shows
// their state, the services, and the record of the sign-in session (its
// epoch, the chain of lease revocations that new work waits for, whether the
// start-up decision was taken, the content types requested so far), with the
// time of the latest decision and, across sessions, when each source was last
// started automatically.
//
// Every piece of work remembers the epoch when it starts and compares it
// after each of its waits (`isCurrent`): a changed epoch ends the piece
// without any further effect on the state, which the interruption has set.
//
// Thread affinity: the UI thread; no locks. Kept in a shared_ptr by every part.
class BootSyncSession : public std::enable_shared_from_this<BootSyncSession> {
 public:
  explicit BootSyncSession(BootSyncStateHost& host);

  // The host is going away: from now on the session is not mounted.
  void detachHost() { host_ = nullptr; }
  bool mounted() const { return host_ != nullptr && host_->isMounted(); }
  // Throws StateError when not mounted.
  const BootSyncState& state() const;
  // Ignored when not mounted.
  void setState(BootSyncState next);

  BootSyncEnvironment& env() { return env_; }
  const BootSyncEnvironment& env() const { return env_; }
  Clock& clock() const { return env_.clock(); }
  void print(const std::string& line) const { env_.print(line); }

  uint64_t epoch() const { return epoch_; }
  // Mounted and still in the session of `epoch`.
  bool isCurrent(uint64_t epoch) const { return mounted() && epoch_ == epoch; }
  // Ends the session's record: a new epoch, nothing decided, nothing requested.
  void beginNewEpoch();

  // The start-up decision of this session has been taken.
  bool decided() const { return decided_; }
  void setDecided(bool decided) { decided_ = decided; }

  // When the latest decision began; every sync of a gate carries it as its
  // request time.
  DateTime decisionTime() const { return decisionTime_; }
  void setDecisionTime(DateTime at) { decisionTime_ = at; }

  void noteAutomaticAttempt(const std::string& sourceId, DateTime at);
  // The source was started automatically less than `window` before `now`.
  bool attemptedWithin(const std::string& sourceId, DateTime now, Millis window) const;

  // Adds each item's content types to what this session requested for the
  // profile and the item's source.
  void reserveRequestedWork(const std::string& profileId,
                            const std::vector<SourceSyncWorkItem>& items);
  // What this session requested for the profile, by source id.
  std::map<std::string, CatalogueContentTypeSet> startupTypesFor(
      const std::string& profileId) const;

  // Waits for the chain of revocations; when it failed, revokes afresh,
  // whose failure reaches the caller. New work awaits this first.
  QCoro::Task<void> ensureReady();
  // Chains a revocation of the stored sync lease (and of the foreground
  // marker) after the previous one, whose failure is ignored, and waits for it.
  QCoro::Task<void> revokeAfterPrevious();

 private:
  QCoro::Task<void> revoke();
  static QCoro::Task<void> revokeAfter(std::shared_ptr<SharedCompletion> previous,
                                       std::shared_ptr<BootSyncSession> self,
                                       std::shared_ptr<SharedCompletion> next);

  BootSyncStateHost* host_;
  BootSyncEnvironment env_;
  uint64_t epoch_ = 0;
  bool decided_ = false;
  DateTime decisionTime_;
  std::map<std::string, DateTime> lastAutomaticAttempt_;
  // Keyed by the profile id, ":" and the source id.
  std::map<std::string, CatalogueContentTypeSet> requestedWork_;
  std::shared_ptr<SharedCompletion> ready_;
};

}  // namespace ombrix
