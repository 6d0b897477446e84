#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/async/clock.h"
#include "base/time/date_time.h"
#include "core/sources/source.h"
#include "runtime/state/value_stream.h"

class QObject;

namespace ombrix {

// The process-wide holder of the leases of sources received through a
// share, of the ids of received shares that ended on this device, and of a
// server clock that the device clock cannot move backwards: whether such a
// source may still be synced and played. A source without a lease may
// always be used.
//
// Thread-safe; read without waiting by the sync engine. `changes` delivers
// on the subscriber's thread, always after the call that emitted returned.
class SourceShareAccess {
 public:
  static SourceShareAccess& instance();

  // The clock whose monotonic time advances the server clock and whose wall
  // time stands in before any server time is known; null: the system clock.
  // The caller keeps the clock alive until it is replaced.
  void useClock(Clock* clock);

  // The last accepted server time plus the monotonic time elapsed since; the
  // device's time in UTC until a server time was accepted.
  DateTime serverNow() const;
  // Takes `serverTime` (converted to UTC) as the server clock, unless it is
  // earlier than the current server time: the server clock never goes back.
  void synchronizeClock(DateTime serverTime);

  // False for an ended share; true when no lease is held for the source;
  // otherwise true exactly while `serverNow` is before the lease's end.
  bool canUse(const std::string& sourceId) const;

  // Records the lease of every source that carries one (replacing an older
  // lease of that source); sources without a lease leave the table as it is.
  void registerSources(const std::vector<Source>& sources);
  // Records (or replaces) the lease of one source.
  void updateLease(const std::string& sourceId, SourceShareLease lease);
  std::optional<SourceShareLease> leaseFor(const std::string& sourceId) const;

  // The ids of received shares that ended, in the order they ended.
  std::vector<std::string> endedSourceIds() const;
  bool hasEnded(const std::string& sourceId) const;
  // Adds the id to the ended set, from then on refused; announces it on
  // `changes` when it was not there. Returns whether it was new.
  bool end(const std::string& sourceId);
  // Announces the id on `changes` without changing anything: a feature
  // refused to use that received source.
  void notifyBlocked(const std::string& sourceId);

  // Ended and refused ids; listeners receive ids only while subscribed.
  state::ValueStream<std::string> changes() const;

  // Forgets the server time, the leases and the ended set; `changes` stays
  // open and the clock stays as set.
  void reset();

 private:
  SourceShareAccess();
  DateTime serverNowLocked() const;
  void announce(const std::string& sourceId);

  mutable std::mutex mutex_;
  Clock* clock_ = nullptr;  // guarded by mutex_
  std::map<std::string, SourceShareLease> leases_;
  std::vector<std::string> ended_;
  std::optional<DateTime> serverTime_;
  std::chrono::steady_clock::time_point serverTimeTakenAt_{};
  state::StreamController<std::string> changes_;
  std::unique_ptr<QObject> delivery_;  // lives on the thread that made the instance
};

}  // namespace ombrix
