#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"
#include "core/sources/source.h"
#include "core/sources/source_share_access.h"
#include "runtime/state/value_stream.h"

namespace ombrix {

class KeyValueStore;

// Keeps `SourceShareAccess` current for one signed-in account on the
// recipient's side of a share: remembers the received sources and their
// leases across restarts ("source_share_leases_<account>", with "_clock" and
// "_ended"), ends a share whose lease ran out by the server clock (every
// second) or that the account no longer lists (every 30 seconds), and then
// purges the source's local data once.
//
// Thread affinity: the UI thread. Owned through a shared pointer: running
// routines keep it alive; after `dispose` they write nothing.
class SourceShareLifecycle : public std::enable_shared_from_this<SourceShareLifecycle> {
 public:
  static constexpr Millis kCheckEvery{1000};
  static constexpr Millis kRefreshEvery{30000};

  struct Dependencies {
    std::string accountId;
    SourceShareAccess* access = nullptr;
    KeyValueStore* prefs = nullptr;
    Clock* clock = nullptr;
    // GET "/users/me/sources" without the response cache: the "sources" list.
    std::function<QCoro::Task<std::vector<Source>>()> fetchAccountSources;
    std::function<QCoro::Task<void>(std::string sourceId)> purgeSource;
    // Drops the kept source-list answers of the current profile, if any.
    std::function<QCoro::Task<void>()> evictCachedSourceLists;
    std::function<void()> invalidateSources;
    std::function<void()> invalidateUserSources;
  };

  explicit SourceShareLifecycle(Dependencies deps);
  ~SourceShareLifecycle();

  // Keys of the received-share store of an account.
  static std::string leasesKey(const std::string& accountId);

  // Listens to the access's announcements, starts the restore and the two
  // timers.
  void start();
  // Stops timers and listening, resets the access; writes nothing after.
  void dispose();
  bool disposed() const { return disposed_; }

  // The account's source list was loaded.
  void onAccountSources(const std::vector<Source>& sources);
  // The application returned to the foreground: check, then refresh.
  void resumed();

  // Ends the shares the account no longer lists.
  QCoro::Task<void> refresh();
  // Ends the shares whose lease ran out by the server clock.
  QCoro::Task<void> check();
  // Restores the ended ids, the server clock and the received sources.
  QCoro::Task<void> restore();

  std::vector<std::string> knownSourceIds() const;

 private:
  void remember(const Source& source);
  QCoro::Task<void> persistAfterList();
  QCoro::Task<void> runChecks(bool thenRefresh);
  QCoro::Task<void> writeLeasesTask();
  QCoro::Task<void> writeClockTask();
  QCoro::Task<void> writeEndedTask();
  void onAnnounced(const std::string& sourceId);

  Dependencies deps_;
  std::string key_;
  std::vector<std::string> order_;       // known received sources, insertion order
  std::map<std::string, Source> known_;  // by id
  std::set<std::string> pastEnd_;
  std::set<std::string> purged_;
  bool disposed_ = false;
  bool refreshing_ = false;
  std::unique_ptr<ClockTimer> checkTimer_;
  std::unique_ptr<ClockTimer> refreshTimer_;
  state::StreamSubscription announcements_;
};

// The clock record of the received-share store: {"server", "wall"}, both
// UTC with "Z". Reading it gives the server time advanced by the wall time
// passed since "wall" (none when the wall clock went back); a "wall" without
// an offset reads as local time. None for a record that does not decode.
std::string encodeShareClock(DateTime serverNow, DateTime wallNow);
std::optional<DateTime> restoredShareClock(const std::string& record, DateTime wallNow);

}  // namespace ombrix
