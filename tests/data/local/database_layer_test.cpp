#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include <sys/resource.h>
#include <unistd.h>

#include "data/local/db/connection.h"
#include "data/local/db/query_stream.h"
#include "data/local/db/scoped_transaction.h"
#include "data/local/db/sqlite_error.h"
#include "local_db_test_support.h"

namespace ombrix {
namespace {

using test::await;

int64_t countMeta(AppDatabase& db) {
  return await(db.select("SELECT count(*) FROM local_app_meta"))[0][0].asInt();
}

TEST(DatabaseLayer, ReadersSeeOnlyCommittedStateWhileATransactionRuns) {
  test::LocalDbFixture f;
  auto db = f.open();
  std::vector<int64_t> seenInside;
  std::vector<int64_t> seenByReaders;
  auto action = [&](db::Transaction& tx) -> QCoro::Task<void> {
    co_await tx.execute("INSERT INTO local_app_meta (key, value) VALUES ('a', '1')");
    db::ResultSet inside = co_await tx.select("SELECT count(*) FROM local_app_meta");
    seenInside.push_back(inside[0][0].asInt());
    db::ResultSet outside = co_await db->select("SELECT count(*) FROM local_app_meta");
    seenByReaders.push_back(outside[0][0].asInt());
  };
  await(db->transaction(action));
  EXPECT_EQ(seenInside, std::vector<int64_t>{1});
  EXPECT_EQ(seenByReaders, std::vector<int64_t>{0});
  EXPECT_EQ(countMeta(*db), 1);
  await(db->close());
}

// Reads give way to the thread that opened the database (the UI thread);
// writes keep its priority.
TEST(DatabaseLayer, ReadersRunBelowTheOpeningThreadAndTheWriterAtIt) {
  test::LocalDbFixture f;
  auto db = f.open();
  const auto niceOfThisThread = [] {
    errno = 0;
    return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  };
  const int opener = niceOfThisThread();
  const int reader = await(db->read([&](db::Connection&) { return niceOfThisThread(); }));
  const int writer = await(db->write([&](db::Connection&) { return niceOfThisThread(); }));
  EXPECT_EQ(reader, std::min(19, opener + db::DatabaseOptions{}.readerNiceness));
  EXPECT_EQ(writer, opener);
  await(db->close());
}

constexpr int64_t kRows = 640;
constexpr int64_t kValueBytes = 16000;  // about 10 MiB in all

// Rows of about 10 MiB, checkpointed into the file so that a mapping reads
// them there and not from the log.
void storeRowsInTheFile(AppDatabase& db) {
  await(db.batch([](db::Connection& connection) {
    for (int64_t i = 0; i < kRows; ++i) {
      connection.execute("INSERT INTO local_app_meta (key, value) VALUES (?, ?)",
                         db::args("k" + std::to_string(i),
                                  std::string(kValueBytes, static_cast<char>('a' + i % 26))));
    }
  }));
  await(db.write(
      [](db::Connection& connection) { connection.select("PRAGMA wal_checkpoint(TRUNCATE)"); }));
}

// After large work the connections hand back the pages they hold, read
// through the page cache or through the file's mapping, and read on as before.
TEST(DatabaseLayer, ReleasedConnectionsKeepNoPagesAndReadOnAsBefore) {
  struct Case {
    const char* name;
    int64_t mmapBytes;
  };
  for (const Case& c : {Case{"page cache", 0}, Case{"mapped file", 256 << 20}}) {
    SCOPED_TRACE(c.name);
    test::LocalDbFixture f;
    PragmaOptions pragmas;
    pragmas.mmapBytes = c.mmapBytes;
    auto db = f.open(pragmas);
    storeRowsInTheFile(*db);
    // On the reader: what the rows add up to, and what its page cache holds.
    const auto readAll = [&] {
      return await(db->read([](db::Connection& connection) {
        const int64_t total =
            connection.select("SELECT sum(length(value)) FROM local_app_meta")[0][0].asInt();
        return std::pair{total, test::cacheBytes(connection)};
      }));
    };
    const auto [total, cachedBefore] = readAll();
    ASSERT_EQ(total, kRows * kValueBytes);
    EXPECT_GT(cachedBefore + test::residentMappedBytes(f.file()), 8 << 20);

    await(db->releaseMemory());
    const int64_t cachedAfter = await(db->read(&test::cacheBytes));
    EXPECT_LT(cachedAfter + test::residentMappedBytes(f.file()), 1 << 20);
    EXPECT_EQ(readAll().first, total);
    await(db->close());
  }
}

// While a large write runs the connections map none of the file and the
// readers keep a small page cache, and read on as before; the last hold
// released gives each connection its own limits back.
TEST(DatabaseLayer, HeldLowTheConnectionsKeepFewPagesUntilTheLastHoldEnds) {
  constexpr int64_t kMapped = 256 << 20;
  test::LocalDbFixture f;
  PragmaOptions pragmas;
  pragmas.mmapBytes = kMapped;
  auto db = f.open(pragmas);
  storeRowsInTheFile(*db);
  // What the rows add up to and the pages held for them, read on a reader.
  const auto readAll = [&] {
    const auto [total, cached] = await(db->read([](db::Connection& connection) {
      const int64_t sum =
          connection.select("SELECT sum(length(value)) FROM local_app_meta")[0][0].asInt();
      return std::pair{sum, test::cacheBytes(connection)};
    }));
    return std::pair{total, cached + test::residentMappedBytes(f.file())};
  };
  struct Limits {
    int64_t cache;
    int64_t mapped;
    bool operator==(const Limits&) const = default;
  };
  const auto limitsOf = [](db::Connection& connection) {
    return Limits{connection.select("PRAGMA cache_size")[0][0].asInt(),
                  connection.select("PRAGMA mmap_size")[0][0].asInt()};
  };
  const Limits own{-pragmas.cacheKib, kMapped};
  ASSERT_GT(readAll().second, 8 << 20);

  auto first = db->holdPagesLow();
  auto second = db->holdPagesLow();
  for (const char* step : {"two holds", "one hold"}) {
    SCOPED_TRACE(step);
    const auto [total, held] = readAll();
    EXPECT_EQ(total, kRows * kValueBytes);
    EXPECT_LT(held, (db::Database::kLowReaderCacheKib << 10) + (1 << 20));
    EXPECT_EQ(await(db->read(limitsOf)), (Limits{-db::Database::kLowReaderCacheKib, 0}));
    EXPECT_EQ(await(db->write(limitsOf)), (Limits{own.cache, 0}));
    first.reset();
  }
  second.reset();
  EXPECT_EQ(await(db->read(limitsOf)), own);
  EXPECT_EQ(await(db->write(limitsOf)), own);
  EXPECT_GT(readAll().second, 8 << 20);
  await(db->close());
}

TEST(DatabaseLayer, FailedTransactionRollsBackAndWritesIssuedMeanwhileRunAfterIt) {
  test::LocalDbFixture f;
  auto db = f.open();
  QCoro::Task<int64_t> laterWrite;
  auto action = [&](db::Transaction& tx) -> QCoro::Task<void> {
    co_await tx.execute("INSERT INTO local_app_meta (key, value) VALUES ('tx', '1')");
    // Issued during the transaction: must neither join it nor be rolled back.
    laterWrite = db->execute("INSERT INTO local_app_meta (key, value) VALUES ('later', '1')");
    co_await tx.execute("INSERT INTO local_app_meta (key, value) VALUES ('tx', '2')");  // PK clash
  };
  EXPECT_THROW(await(db->transaction(action)), db::SqliteException);
  EXPECT_EQ(await(std::move(laterWrite)), 1);
  auto rows = await(db->localAppMeta().select());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].key, "later");
  await(db->close());
}

TEST(DatabaseLayer, BatchRunsInOneTransactionAndRollsBackOnFailure) {
  test::LocalDbFixture f;
  auto db = f.open();
  EXPECT_THROW(await(db->batch([](db::Connection& c) {
                 c.execute("INSERT INTO local_app_meta (key) VALUES ('x')");
                 c.execute("INSERT INTO local_app_meta (key) VALUES ('x')");
               })),
               db::SqliteException);
  EXPECT_EQ(countMeta(*db), 0);
  // Work tables of the writer: TEMP tables stay with the writer connection.
  await(db->batch([](db::Connection& c) {
    c.executeScript("CREATE TEMP TABLE IF NOT EXISTS staging(id TEXT)");
    c.execute("INSERT INTO staging VALUES ('k')");
    c.execute("INSERT INTO local_app_meta (key) SELECT id FROM staging");
  }));
  EXPECT_EQ(countMeta(*db), 1);
  auto returned =
      await(db->select("INSERT INTO local_app_meta (key, value) VALUES ('r', 'v') RETURNING key"));
  EXPECT_EQ(returned[0][0].asText(), "r");
  await(db->close());
}

TEST(DatabaseLayer, StreamsReEmitAfterTypedWritesToTheirTables) {
  test::LocalDbFixture f;
  auto db = f.open();
  auto stream = db->localAppMeta().watch({}, {}, "key");
  std::vector<size_t> sizes;
  auto sub = stream->listen([&](const db::ResultSet& rs) { sizes.push_back(rs.size()); });
  ASSERT_TRUE(test::processEventsUntil([&] { return sizes.size() == 1; }));
  EXPECT_EQ(sizes.back(), 0u);

  LocalAppMetaRowPatch a;
  a.key = "a";
  await(db->localAppMeta().insert(a));
  ASSERT_TRUE(test::processEventsUntil([&] { return sizes.size() == 2; }));
  EXPECT_EQ(sizes.back(), 1u);

  // Raw statements and writes to other tables notify nothing: the next
  // notification is the one of the typed write that follows them.
  await(db->execute("INSERT INTO local_app_meta (key) VALUES ('raw')"));
  await(db->localCategories().insert(LocalCategoriesRowPatch::insert("c", "s", "n", "live")));
  LocalAppMetaRowPatch marker;
  marker.key = "marker";
  await(db->localAppMeta().insert(marker));
  ASSERT_TRUE(test::processEventsUntil([&] { return sizes.size() > 2; }));
  EXPECT_EQ(sizes, (std::vector<size_t>{0, 1, 3}));

  // A cancelled subscription hears nothing of a write another listener hears.
  sub.cancel();
  std::vector<size_t> probe;
  auto probeStream = db->localAppMeta().watch({}, {}, "key");
  auto probeSub = probeStream->listen([&](const db::ResultSet& rs) { probe.push_back(rs.size()); });
  ASSERT_TRUE(test::processEventsUntil([&] { return probe.size() == 1; }));
  LocalAppMetaRowPatch b;
  b.key = "b";
  await(db->localAppMeta().insert(b));
  ASSERT_TRUE(test::processEventsUntil([&] { return probe.size() == 2; }));
  EXPECT_EQ(probe.back(), 4u);
  EXPECT_EQ(sizes.size(), 3u);
  probeSub.cancel();
  await(db->close());
}

TEST(DatabaseLayer, BulkInsertAllUsesOneTransaction) {
  test::LocalDbFixture f;
  auto db = f.open();
  std::vector<LocalChannelsRowPatch> items;
  for (int i = 0; i < 2000; ++i) {
    auto c = LocalChannelsRowPatch::insert("id" + std::to_string(i), "s", std::to_string(i),
                                           "movie", "Raw", "Clean", i);
    c.searchName = "name " + std::to_string(i);
    items.push_back(std::move(c));
  }
  items.push_back(items.front());  // a duplicate: the whole batch fails
  EXPECT_THROW(await(db->localChannels().insertAll(items)), db::SqliteException);
  EXPECT_EQ(await(db->select("SELECT count(*) FROM local_channels"))[0][0].asInt(), 0);
  items.pop_back();
  await(db->localChannels().insertAll(std::move(items)));
  EXPECT_EQ(await(db->select("SELECT count(*) FROM local_channels_fts"))[0][0].asInt(), 2000);
  await(db->close());
}

TEST(ScopedTransaction, AFailureLeavesNothingAndACommitOrKeepOpenKeepsTheWrites) {
  test::TempDir dir;
  db::Connection c((dir.path() / "scoped.db").string());
  c.executeScript("CREATE TABLE t (v INTEGER)");
  auto count = [&] { return c.select("SELECT count(*) FROM t")[0][0].asInt(); };
  using db::ScopedTransaction;

  EXPECT_THROW(
      {
        auto tx = ScopedTransaction::begin(c);
        c.execute("INSERT INTO t VALUES (1)");
        throw std::runtime_error("step failed");
      },
      std::runtime_error);
  EXPECT_EQ(count(), 0);
  EXPECT_FALSE(c.inTransaction());

  // A failed savepoint undoes its own writes only, inside the caller's transaction.
  {
    auto tx = ScopedTransaction::begin(c, ScopedTransaction::Mode::deferred);
    c.execute("INSERT INTO t VALUES (2)");
    EXPECT_THROW(db::inSavepoint(c, "inner",
                                 [&] {
                                   c.execute("INSERT INTO t VALUES (3)");
                                   throw std::runtime_error("inner failed");
                                 }),
                 std::runtime_error);
    EXPECT_TRUE(c.inTransaction());
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(db::inSavepoint(c, "counted", [&] { return c.execute("INSERT INTO t VALUES (4)"); }),
              1);
    tx.commit();
  }
  EXPECT_EQ(count(), 2);
  EXPECT_FALSE(c.inTransaction());

  // Kept open: a later statement decides.
  {
    auto tx = ScopedTransaction::begin(c);
    c.execute("INSERT INTO t VALUES (5)");
    tx.keepOpen();
  }
  EXPECT_TRUE(c.inTransaction());
  c.executeScript("COMMIT");
  EXPECT_EQ(count(), 3);
}

}  // namespace
}  // namespace ombrix
