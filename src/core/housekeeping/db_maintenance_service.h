#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"

namespace ombrix {

class AppDatabase;
class LocalAccountRepository;
class LocalDetailCacheRepository;
class LocalStremioCatalogCacheRepository;
class LocalStremioMetaCacheRepository;

// Keeps the local database in shape without the user noticing: one run 30 s
// after `scheduleIfDue` evicts the stale rows of the detail, add-on
// catalogue and add-on meta caches, purges guide programmes outside their
// window, and vacuums the file when the last vacuum is at least 7 days old
// (its time is recorded only after success, so a failed vacuum is tried
// again at the next start); afterwards the guide purge alone repeats every
// 6 hours until `stop`. Every step catches its own failure and prints one
// line with the tag "[db_maintenance]".
//
// Thread affinity: the UI thread. Owned through a shared pointer: a run in
// progress keeps the service alive until it ends.
class DbMaintenanceService : public std::enable_shared_from_this<DbMaintenanceService> {
 public:
  static constexpr std::chrono::milliseconds kInitialDelay{30'000};
  static constexpr std::chrono::hours kEpgEvictionInterval{6};
  static constexpr std::chrono::hours kVacuumInterval{24 * 7};

  struct Dependencies {
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<LocalAccountRepository> accounts;  // keeps the last vacuum time
    std::shared_ptr<LocalDetailCacheRepository> detailCache;
    std::shared_ptr<LocalStremioCatalogCacheRepository> stremioCatalogCache;
    std::shared_ptr<LocalStremioMetaCacheRepository> stremioMetaCache;
    // Purges guide rows outside their window (under the writer lock).
    std::function<QCoro::Task<void>()> evictEpg;
  };

  DbMaintenanceService(Dependencies dependencies, Clock& clock);
  ~DbMaintenanceService();
  DbMaintenanceService(const DbMaintenanceService&) = delete;
  DbMaintenanceService& operator=(const DbMaintenanceService&) = delete;

  // Starts the first-run timer unless a timer exists or a run is in
  // progress; so one full run per service at most.
  void scheduleIfDue();
  // Cancels both timers; a run in progress ends at its next check (after
  // the cache eviction or after the guide purge); a started vacuum ends.
  void stop();
  bool running() const { return running_; }

 private:
  QCoro::Task<void> run();
  QCoro::Task<void> evictCaches();
  QCoro::Task<void> evictEpg();
  QCoro::Task<void> vacuumIfDue();

  Dependencies deps_;
  Clock& clock_;
  std::unique_ptr<ClockTimer> firstRunTimer_;
  std::unique_ptr<ClockTimer> repeatTimer_;
  bool running_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
