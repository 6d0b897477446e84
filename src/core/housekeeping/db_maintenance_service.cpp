/*
 * Runs database upkeep from timers: scheduleIfDue() arms a first timer whose callback starts
 * run(), and run() awaits the cache evictions, the guide purge and the vacuum one after another.
 * The timer handles double as the stop signal, because stop() empties them and run() looks at them
 * after its waits. Failures are caught inside the steps, so one failed step does not keep the next
 * from running.
 */
#include "core/housekeeping/db_maintenance_service.h"

#include <QCoro/QCoroTimer>
#include <QDebug>

#include "base/async/async.h"
#include "base/errors/describe_exception.h"
#include "base/logging/log_categories.h"
#include "data/local/app_database.h"
#include "data/local/local_account_repository.h"
#include "data/local/repositories/local_detail_cache_repository.h"
#include "data/local/repositories/local_stremio_catalog_cache_repository.h"
#include "data/local/repositories/local_stremio_meta_cache_repository.h"

namespace ombrix {

namespace {

void maintenanceLine(const std::string& line) {
  qCDebug(lcHousekeeping).noquote() << QString::fromStdString("[db_maintenance] " + line);
}

// Works only inside a catch block, since current_exception() is null elsewhere.
std::string maintenanceError() { return describeException(std::current_exception()); }

// One eviction: its count when rows went, its failure otherwise.
QCoro::Task<void> evictStep(std::function<QCoro::Task<int64_t>()> evict, const char* rows,
                            const char* failure) {
  try {
    // The callable is invoked inside the try, so a failure before its first suspension is caught
    // too. It was passed by value and lives in this coroutine's frame across the await.
    auto evicting = evict();
    const int64_t n = co_await evicting;
    if (n > 0) maintenanceLine("evicted " + std::to_string(n) + " " + rows);
  } catch (...) {
    maintenanceLine(std::string(failure) + " eviction failed: " + maintenanceError());
  }
}

}  // namespace

DbMaintenanceService::DbMaintenanceService(Dependencies dependencies, Clock& clock)
    : deps_(std::move(dependencies)), clock_(clock) {}

DbMaintenanceService::~DbMaintenanceService() {
  *alive_ = false;
  stop();
}

void DbMaintenanceService::scheduleIfDue() {
  // The repeat timer outlives a finished run, so further calls do nothing until stop() has dropped
  // it.
  if (firstRunTimer_ || repeatTimer_ || running_) return;
  firstRunTimer_ = clock_.schedule(kInitialDelay, [this, alive = std::weak_ptr(alive_)] {
    // The callback holds a bare this; the weak token tells it whether the service's members still
    // exist.
    if (alive.expired()) return;
    detach(run(), "db_maintenance");
  });
}

void DbMaintenanceService::stop() {
  firstRunTimer_.reset();
  repeatTimer_.reset();
}

QCoro::Task<void> DbMaintenanceService::run() {
  // Keeps the service alive across the awaits below. evictCaches() and vacuumIfDue() take no
  // reference of their own and rely on this one.
  const auto self = shared_from_this();
  // Out of the timer's own callback before its handle goes.
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  if (!firstRunTimer_) co_return;  // stopped meanwhile
  // The handle stays set until here, so that an empty one can mean stopped and scheduleIfDue() is
  // refused during the yield. No suspension lies between this reset and setting running_.
  firstRunTimer_.reset();
  if (running_) co_return;
  running_ = true;
  // Armed before the first eviction because its handle is the stop flag for the checks below.
  repeatTimer_ = clock_.schedule(
      kEpgEvictionInterval,
      [this, alive = std::weak_ptr(alive_)] {
        if (alive.expired()) return;
        detach(evictEpg(), "db_maintenance");
      },
      true);

  auto evicting = evictCaches();
  co_await evicting;
  if (!repeatTimer_) {
    // Each exit after the start has to clear running_, or scheduleIfDue() would refuse from then
    // on. A call made between stop() and this point is ignored.
    running_ = false;
    co_return;
  }
  auto purging = evictEpg();
  co_await purging;
  if (!repeatTimer_) {
    running_ = false;
    co_return;
  }
  auto vacuuming = vacuumIfDue();
  co_await vacuuming;
  running_ = false;
}

QCoro::Task<void> DbMaintenanceService::evictCaches() {
  auto details = evictStep([deps = deps_] { return deps.detailCache->evictStale(); },
                           "stale detail cache rows", "detail cache");
  co_await details;
  auto catalogs = evictStep([deps = deps_] { return deps.stremioCatalogCache->evictStale(); },
                            "stale Stremio catalog rows", "Stremio catalog");
  co_await catalogs;
  auto metas = evictStep([deps = deps_] { return deps.stremioMetaCache->evictStale(); },
                         "stale Stremio meta rows", "Stremio meta");
  co_await metas;
}

QCoro::Task<void> DbMaintenanceService::evictEpg() {
  // The repeat timer starts this without a surrounding run(), so it needs its own reference.
  const auto self = shared_from_this();
  try {
    if (!deps_.evictEpg) co_return;
    auto purging = deps_.evictEpg();
    co_await purging;
  } catch (...) {
    maintenanceLine("EPG eviction failed: " + maintenanceError());
  }
}

QCoro::Task<void> DbMaintenanceService::vacuumIfDue() {
  try {
    auto reading = deps_.accounts->getLastVacuumAt();
    const std::optional<DateTime> last = co_await reading;
    // With no recorded vacuum the work goes ahead. A gap of 6 days 23 hours returns here; exactly
    // 7 days does not.
    if (last && clock_.now().difference(*last) < kVacuumInterval) co_return;
    auto vacuuming = deps_.database->vacuum();
    co_await vacuuming;
    auto compacting = deps_.database->incrementalVacuum();
    co_await compacting;
    auto marking = deps_.accounts->markVacuumComplete();
    co_await marking;
    maintenanceLine("VACUUM + incremental_vacuum complete");
  } catch (...) {
    maintenanceLine("maintenance failed (will retry next start): " + maintenanceError());
  }
}

}  // namespace ombrix
