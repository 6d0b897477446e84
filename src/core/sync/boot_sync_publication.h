#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <QObject>

#include "base/async/shared_completion.h"
#include "base/time/date_time.h"
#include "core/sync/boot_sync_session.h"

namespace ombrix {

// The publication port's name in the process-wide registry.
inline constexpr const char* kBootSyncPublicationPort = "com.ombrix.ombrix.catalogPublication";

// Notices catalogues that another runner published (the background task
// through the publication port, a sync started elsewhere) by comparing the
// local last sync times with a snapshot, and refreshes what shows them:
// lightly after background work, fully after a foreground gate. Checks run
// one at a time, in the order they were queued; a check never overlaps a
// gate's bookkeeping (it skips while a gate runs, and the gate waits for the
// queue before it takes its snapshot).
//
// Thread affinity: the UI thread. Kept in a shared_ptr: queued checks hold it.
class BootSyncPublication : public std::enable_shared_from_this<BootSyncPublication> {
 public:
  explicit BootSyncPublication(std::shared_ptr<BootSyncSession> session);

  // Follows the application's return to the foreground, registers the port
  // (unless the services say not to; a name already taken leaves none) and
  // queues the initial check, which only records the snapshot.
  void start();
  // Stops following the lifecycle and gives the port's name back.
  void stop();

  // Appends a check to the queue; returns at once.
  void queueCheck(bool initial = false);

  // A gate's bookkeeping of its successes: waits for the queued checks,
  // refreshes what shows the succeeded sources and keeps the snapshot read
  // after them, so that the gate's own publications never count as foreign.
  // Never fails (failures are printed).
  QCoro::Task<void> afterGate(std::vector<std::string> succeededIds, bool background);

 private:
  using Snapshot = std::map<std::string, std::optional<DateTime>>;

  static QCoro::Task<void> checkAfter(std::shared_ptr<SharedCompletion> previous,
                                      std::shared_ptr<SharedCompletion> next,
                                      std::weak_ptr<BootSyncPublication> weak, bool initial);
  QCoro::Task<void> check(bool initial);
  // The sources whose last sync time is new since the kept snapshot.
  std::vector<std::string> foreignChanges(const Snapshot& snapshot) const;
  QCoro::Task<void> invalidateAfterSuccessfulSync(std::vector<std::string> sourceIds,
                                                  bool background);

  std::shared_ptr<BootSyncSession> session_;
  std::unique_ptr<QObject> context_;  // the port's receiver and the lifecycle connection
  bool portHeld_ = false;
  std::shared_ptr<SharedCompletion> queue_;  // the tail of the checks
  std::optional<Snapshot> snapshot_;
};

}  // namespace ombrix
