/*
 * Runs the maintenance service against a real database and checks which steps of a run took place.
 * A fake clock triggers the first run and the repeats, while processEventsUntil lets the
 * asynchronous work finish. Results are read from three places: the rows left in the database, the
 * counter of guide purges and the captured debug lines. The fixture shares one database and clock
 * among the repositories and each service it makes, so tests clear stored state and the counter
 * before they start another first run.
 */
#include <gtest/gtest.h>

#include <QLoggingCategory>

#include "core/housekeeping/db_maintenance_service.h"
#include "data/local/app_database.h"
#include "data/local/local_account_repository.h"
#include "data/local/local_db_test_support.h"
#include "data/local/repositories/local_detail_cache_repository.h"
#include "data/local/repositories/local_stremio_catalog_cache_repository.h"
#include "data/local/repositories/local_stremio_meta_cache_repository.h"
#include "support/debug_lines.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::processEventsUntil;

constexpr auto kDay = std::chrono::hours(24);

// The service over a real database file on a fake clock; the guide purge
// is counted (and may fail or stop the service).
class DbMaintenanceTest : public ::testing::Test {
 protected:
  // Members are initialised in the order of their declaration, so fixture and clock have to be
  // declared before the database and the repositories that use them.
  DbMaintenanceTest()
      : database(fixture.open()),
        accounts(std::make_shared<LocalAccountRepository>(*database, clock)),
        details(std::make_shared<LocalDetailCacheRepository>(*database, clock)) {}
  // The service goes first, so that it is gone before the database closes.
  ~DbMaintenanceTest() override {
    service.reset();
    await(database->close());
  }

  // Replaces an earlier service. The new one has not run yet, so its first run can be scheduled
  // again.
  void makeService() {
    DbMaintenanceService::Dependencies deps;
    deps.database = database;
    deps.accounts = accounts;
    deps.detailCache = details;
    deps.stremioCatalogCache =
        std::make_shared<LocalStremioCatalogCacheRepository>(*database, clock);
    deps.stremioMetaCache = std::make_shared<LocalStremioMetaCacheRepository>(*database, clock);
    // The count goes up before the hook runs, so a purge that throws or stops the service is
    // counted too. As this is a coroutine, an exception from the hook reaches whoever awaits the
    // task.
    deps.evictEpg = [this]() -> QCoro::Task<void> {
      ++epgPurges;
      if (onPurge) onPurge();
      co_return;
    };
    service = std::make_shared<DbMaintenanceService>(std::move(deps), clock);
  }
  // Records a vacuum `age` before now.
  void vacuumedAgo(std::chrono::hours age) {
    // A second clock set in the past writes the old date, so the shared clock does not have to
    // move back.
    FakeClock then(clock.now().subtract(age));
    await(LocalAccountRepository(*database, then).markVacuumComplete());
  }
  // A detail row fetched `age` before now.
  void detailRowAgo(std::chrono::hours age, int64_t id) {
    FakeClock then(clock.now().subtract(age));
    await(LocalDetailCacheRepository(*database, then).put(id, "movie", "{}"));
  }
  // The first run, 30 s after scheduling, to its end.
  void firstRun() {
    service->scheduleIfDue();
    clock.advance(30s);
    // Both conditions are needed: running() alone could be false before the run has begun, and the
    // vacuum comes after the purge. The counter must be 0 on entry, or an earlier purge would
    // satisfy the first half. A failed assertion here leaves only this helper, not the calling
    // test.
    ASSERT_TRUE(processEventsUntil([&] { return epgPurges > 0 && !service->running(); }));
  }
  int64_t detailRows() {
    return await(database->select("SELECT COUNT(*) FROM local_detail_cache"))[0][0].asInt();
  }

  test::LocalDbFixture fixture;
  FakeClock clock{DateTime::utc(2026, 6, 1, 12).toLocal()};
  std::shared_ptr<AppDatabase> database;
  std::shared_ptr<LocalAccountRepository> accounts;
  std::shared_ptr<LocalDetailCacheRepository> details;
  std::shared_ptr<DbMaintenanceService> service;
  // Stays set when a new service is made, until a test replaces it.
  std::function<void()> onPurge;
  int epgPurges = 0;
};

// The vacuum is due from exactly 7 days on, while the cache eviction and the guide purge happen in
// each case.
TEST_F(DbMaintenanceTest, TheVacuumFollowsTheDateOfTheLastOne) {
  struct Case {
    const char* name;
    std::optional<std::chrono::hours> lastVacuum;
    bool vacuums;
  };
  const Case cases[] = {{"never vacuumed", std::nullopt, true},
                        {"6 days 23 hours ago", 6 * kDay + 23h, false},
                        {"exactly 7 days ago", 7 * kDay, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the vacuum date left by the previous case, so that "never vacuumed" is true whatever
    // ran before.
    await(database->execute("DELETE FROM local_account_state"));
    if (c.lastVacuum) vacuumedAgo(*c.lastVacuum);
    const std::optional<DateTime> before = await(accounts->getLastVacuumAt());
    // One row is 31 days old and one is a day old, so exactly one eviction is expected.
    detailRowAgo(31 * kDay, 1);
    detailRowAgo(kDay, 2);
    epgPurges = 0;
    makeService();
    test::DebugLines lines;
    firstRun();
    EXPECT_EQ(detailRows(), 1);  // the stale row went, the fresh one stayed
    EXPECT_EQ(lines.starting("[db_maintenance] evicted 1 stale detail cache rows").size(), 1u);
    EXPECT_EQ(epgPurges, 1);
    EXPECT_EQ(lines.starting("[db_maintenance] VACUUM + incremental_vacuum complete").size(),
              c.vacuums ? 1u : 0u);
    const std::optional<DateTime> after = await(accounts->getLastVacuumAt());
    if (c.vacuums) {
      ASSERT_TRUE(after);
      // Compares whole seconds; fractions of a second are cut off on both sides.
      EXPECT_EQ(after->microsecondsSinceEpoch() / 1000000,
                clock.now().microsecondsSinceEpoch() / 1000000);
    } else {
      // A run that skips the vacuum must leave the old date, or the next vacuum would be put off
      // with each start.
      EXPECT_EQ(after, before);
    }
    // Clears the row that survived, so the next case counts only its own.
    await(database->execute("DELETE FROM local_detail_cache"));
  }
}

TEST_F(DbMaintenanceTest, AfterTheFirstRunOnlyTheGuidePurgeRepeats) {
  makeService();
  firstRun();
  ASSERT_EQ(epgPurges, 1);
  test::DebugLines lines;
  // This row is old enough to be evicted, so its survival shows that the later runs did not touch
  // the cache.
  detailRowAgo(31 * kDay, 7);
  service->scheduleIfDue();  // a second full run is never due
  clock.advance(30s);
  // The two steps add up to 6 hours after the first run; the 30 s step would have set off a second
  // full run if one had been scheduled.
  clock.advance(6h - 30s);
  ASSERT_TRUE(processEventsUntil([&] { return epgPurges == 2; }));
  clock.advance(6h);
  ASSERT_TRUE(processEventsUntil([&] { return epgPurges == 3; }));
  EXPECT_EQ(detailRows(), 1);  // not evicted again before the next start
  EXPECT_TRUE(lines.starting("[db_maintenance] VACUUM").empty());

  service->stop();
  // Twelve hours would hold two more purges. The wait is expected to time out, and its 100 ms are
  // real time, not the fake clock's.
  clock.advance(12h);
  EXPECT_FALSE(processEventsUntil([&] { return epgPurges > 3; }, 100ms));
}

TEST_F(DbMaintenanceTest, StopAndFailuresEndOrSkipSteps) {
  // Stopped while the first run is pending: nothing runs.
  makeService();
  service->scheduleIfDue();
  // One second short of the first run.
  clock.advance(29s);
  service->stop();
  clock.advance(1h);
  EXPECT_FALSE(processEventsUntil([&] { return epgPurges > 0; }, 100ms));

  // Stopped during the guide purge: the run ends before the vacuum.
  {
    test::DebugLines lines;
    makeService();
    // Stops the service from inside its own run, after the evictions and before the vacuum.
    onPurge = [this] { service->stop(); };
    firstRun();
    EXPECT_TRUE(lines.starting("[db_maintenance] VACUUM").empty());
    // No date is recorded either, so the vacuum is still due at the next start.
    EXPECT_FALSE(await(accounts->getLastVacuumAt()));
  }

  // A failing add-on catalogue eviction and a failing guide purge still let
  // the meta eviction and the vacuum run.
  test::DebugLines lines;
  // With its table gone, the catalogue eviction fails with a real database error.
  await(database->execute("DROP TABLE local_stremio_catalog_cache"));
  // firstRun would otherwise see the purge of the service before and stop waiting too early.
  epgPurges = 0;
  makeService();
  onPurge = [] { throw std::runtime_error("guide busy"); };
  firstRun();
  EXPECT_EQ(lines.starting("[db_maintenance] Stremio catalog eviction failed: ").size(), 1u);
  EXPECT_EQ(lines.starting("[db_maintenance] EPG eviction failed: guide busy").size(), 1u);
  EXPECT_TRUE(lines.starting("[db_maintenance] Stremio meta eviction failed").empty());
  EXPECT_EQ(lines.starting("[db_maintenance] VACUUM + incremental_vacuum complete").size(), 1u);
  EXPECT_TRUE(await(accounts->getLastVacuumAt()));
}

// Its lines keep their tag and go through the housekeeping category, which
// the logging rules silence.
TEST_F(DbMaintenanceTest, ItsLinesGoThroughTheHousekeepingCategory) {
  makeService();
  {
    test::DebugLines lines;
    firstRun();
    const std::vector<std::string> categories = lines.categoriesOf("[db_maintenance] ");
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(categories.empty());
    for (const std::string& category : categories) EXPECT_EQ(category, "ombrix.housekeeping");
  }
  // Filter rules hold for the whole process, so they are reset after the run; otherwise later
  // tests would miss these lines too.
  QLoggingCategory::setFilterRules(QStringLiteral("ombrix.housekeeping.debug=false"));
  // Makes the vacuum due again, so that this run has its line to silence as well.
  await(database->execute("DELETE FROM local_account_state"));
  epgPurges = 0;
  makeService();
  test::DebugLines lines;
  firstRun();
  QLoggingCategory::setFilterRules(QString());
  EXPECT_TRUE(lines.starting("[db_maintenance] ").empty());
}

}  // namespace
}  // namespace ombrix
