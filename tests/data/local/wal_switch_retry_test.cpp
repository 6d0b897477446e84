#include <chrono>
#include <fstream>

#include <gtest/gtest.h>
#include <QTimer>

#include "data/local/db/sqlite_error.h"
#include "data/local/schema_migrations.h"
#include "local_db_test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Another connection holding an exclusive lock on the (rollback-journal) file.
std::unique_ptr<db::Connection> holdExclusiveLock(test::LocalDbFixture& f) {
  auto other = f.raw();
  other->executeScript(
      "CREATE TABLE IF NOT EXISTS t(x); BEGIN EXCLUSIVE; INSERT INTO t VALUES (1);");
  return other;
}

// Opens and returns the failure's primary code (0 on success) and the time taken.
std::pair<int, Clock::duration> openTimed(test::LocalDbFixture& f, PragmaOptions pragmas) {
  auto db = f.open(pragmas);
  const auto started = Clock::now();
  int code = 0;
  try {
    test::await(db->select("SELECT 1"));
  } catch (const db::SqliteException& e) {
    code = e.primaryCode();
  }
  const auto took = Clock::now() - started;
  test::await(db->close());
  return {code, took};
}

TEST(WalSwitchRetry, BusyFileFailsWithBusyOnceTheLimitHasPassed) {
  test::LocalDbFixture f;
  auto lock = holdExclusiveLock(f);
  PragmaOptions pragmas;
  pragmas.walRetryPeriod = 10ms;
  pragmas.walRetryLimit = 300ms;
  auto [code, took] = openTimed(f, pragmas);
  EXPECT_EQ(code, 5);
  EXPECT_GE(took, 300ms);
  EXPECT_LT(took, 3s);
}

TEST(WalSwitchRetry, OpeningSucceedsWhenTheLockIsReleasedInTime) {
  test::LocalDbFixture f;
  auto lock = holdExclusiveLock(f);
  QTimer::singleShot(300, [&] { lock->executeScript("COMMIT"); });  // real time on purpose
  auto [code, took] = openTimed(f, PragmaOptions{});                // the default 50 ms / 8 s retry
  EXPECT_EQ(code, 0);
  EXPECT_GE(took, 250ms);
  EXPECT_EQ(f.scalar("PRAGMA user_version"), kSchemaVersion);
}

TEST(WalSwitchRetry, NonBusyFailureIsPassedOnAtOnce) {
  test::LocalDbFixture f;
  std::filesystem::create_directories(std::filesystem::path(f.file()).parent_path());
  std::ofstream(f.file()) << std::string(4096, 'x');  // not a database
  auto [code, took] = openTimed(f, PragmaOptions{});
  EXPECT_EQ(code, 26);  // SQLITE_NOTADB
  EXPECT_LT(took, 1s);
}

// Real time: about 8 seconds with the application's retry limit.
TEST(WalSwitchRetry, SlowRealTimeBusyFileFailsAfterEightSeconds) {
  test::LocalDbFixture f;
  auto lock = holdExclusiveLock(f);
  auto [code, took] = openTimed(f, PragmaOptions{});
  EXPECT_EQ(code, 5);
  EXPECT_GE(took, 8s);
  EXPECT_LT(took, 10s);
}

}  // namespace
}  // namespace ombrix
