#include <gtest/gtest.h>

#include <filesystem>

#include "local_db_test_support.h"

namespace ombrix {
namespace {

using test::await;

// About 24 MB of text in one transaction: past the 1000 frames (of 16 KiB)
// from which the log is copied back.
constexpr const char* kCheckpointBulkInsert =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) INSERT INTO "
    "local_app_meta (key, value) SELECT 'bulk-' || i, hex(randomblob(2000)) FROM n";

TEST(DatabaseCheckpoint, ALargeCommitIsCopiedBackAndTheLogEmptiedWhileTheDatabaseStaysOpen) {
  test::LocalDbFixture f;
  auto db = f.open();
  await(db->execute(kCheckpointBulkInsert));
  // No further write comes: the checkpoint connection copies the log back
  // on its own, beside the writer.
  const bool copied = test::processEventsUntil(
      [&] { return std::filesystem::file_size(f.file()) >= 24'000'000; }, std::chrono::seconds(30));
  EXPECT_TRUE(copied);
  // Then the writer, between its transactions, empties the log: readers
  // and later writes start from the file alone.
  const bool emptied = test::processEventsUntil(
      [&] { return std::filesystem::file_size(f.file() + "-wal") == 0; }, std::chrono::seconds(30));
  EXPECT_TRUE(emptied);
  EXPECT_EQ(await(db->select("SELECT count(*) FROM local_app_meta WHERE key LIKE 'bulk-%'"))[0][0]
                .asInt(),
            6000);
  // A write after the copy starts the log again and stays readable.
  await(db->execute("INSERT INTO local_app_meta (key, value) VALUES ('after', '1')"));
  await(db->close());
  EXPECT_EQ(f.scalar("SELECT count(*) FROM local_app_meta WHERE key LIKE 'bulk-%' OR key = "
                     "'after'"),
            6001);
  EXPECT_FALSE(std::filesystem::exists(f.file() + "-wal"));
}

}  // namespace
}  // namespace ombrix
