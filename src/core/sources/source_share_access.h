#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/sources/source.h"
#include "core/time/date_time.h"

namespace ombrix {

// The process-wide holder of the leases of sources received through a share:
// whether such a source may still be synced and played. A source without a
// lease may always be used.
//
// Thread-safe; read without waiting by the sync engine.
class SourceShareAccess {
 public:
  static SourceShareAccess& instance();

  // False for a withdrawn share or once the server clock has passed the
  // lease's end; true when no lease is held for the source.
  bool canUse(const std::string& sourceId) const;

  // Records (or replaces) the share lease of a received source; `endsAt` none
  // means an open-ended lease.
  void registerLease(const std::string& sourceId, std::optional<DateTime> endsAt);
  // Records the lease of every source that carries one (replacing an older
  // lease of that source); sources without a lease leave the table as it is.
  void registerSources(const std::vector<Source>& sources);
  // The share was withdrawn or ended: the source may no longer be used.
  void revoke(const std::string& sourceId);
  void forget(const std::string& sourceId);
  // Takes the backend's time as the server clock, unless it is earlier than
  // the current server time (the server clock never goes back).
  void synchronizeClock(DateTime serverTime);

  void resetForTesting();

 private:
  DateTime serverNow() const;

  struct Lease {
    std::optional<DateTime> endsAt;
    bool revoked = false;
  };
  mutable std::mutex mutex_;
  std::map<std::string, Lease> leases_;
  std::optional<DateTime> serverTime_;
  std::chrono::steady_clock::time_point serverTimeTakenAt_{};
};

}  // namespace ombrix
