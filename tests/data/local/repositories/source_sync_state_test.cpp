/*
 * Covers the record of each source's last sync and the similar record per content type. The
 * repositories write through one database and take the time from a fake clock, which the tests
 * advance to tell one write from another. Successes, errors and single-flag updates share a row,
 * so each must leave alone the columns it does not own. Some tests replace the table with an older
 * shape to reach the fallback writes, and others follow a row through a watch stream.
 */
#include <gtest/gtest.h>

#include "base/async/clock.h"
#include "data/local/db/sqlite_error.h"
#include "data/local/local_db_test_support.h"
#include "data/local/repositories/local_source_content_sync_state_repository.h"
#include "data/local/repositories/local_source_sync_state_repository.h"

namespace ombrix {
namespace {

using test::await;
using namespace std::chrono_literals;

// A whole second, so a time stored in seconds reads back equal to it.
const DateTime kSyncStateStart = DateTime::fromSecondsSinceEpoch(1'800'000'000);

// The members depend on their order: the repositories are built from the database and the clock,
// so both must be declared before them, and they are destroyed after them.
struct SourceSyncStateTest : ::testing::Test {
  test::LocalDbFixture f;
  std::unique_ptr<AppDatabase> db = f.open();
  FakeClock clock{kSyncStateStart};
  LocalSourceSyncStateRepository states{*db, clock};
  LocalSourceContentSyncStateRepository contentStates{*db, clock};

  LocalSourceSyncState row(const std::string& id) {
    auto found = await(states.byId(id));
    // ASSERT_TRUE cannot be used in a function that returns a value, so a row that is not found is
    // reported here and replaced by an empty state, and the test goes on.
    EXPECT_TRUE(found);
    return found.value_or(LocalSourceSyncState{});
  }
  // Replaces the table with one of an older shape.
  void recreateTable(const std::string& columns) {
    await(db->execute("DROP TABLE local_source_sync_states"));
    await(db->execute("CREATE TABLE local_source_sync_states (" + columns + ")"));
  }
};

// Has no supports_hls, no last_synced_definition_version, no last_synced_connection_version and no
// provider_payload_hash.
constexpr const char* kOldColumns =
    "source_id TEXT NOT NULL PRIMARY KEY, last_sync_at INTEGER, last_sync_error_at INTEGER, "
    "last_sync_error_msg TEXT, last_sync_duration_ms INTEGER, last_sync_items_count INTEGER, "
    "catalogue_hash TEXT";

TEST_F(SourceSyncStateTest, SyncAndErrorRecordsKeepEachOthersColumns) {
  SourceSyncRecord record;
  // Stored in whole milliseconds and cut, not rounded: 1'500'999 microseconds become 1500.
  record.duration = 1500999us;
  record.itemsCount = 42;
  record.definitionVersion = 3;
  record.connectionVersion = 7;
  record.providerPayloadHash = "hash";
  await(states.markSynced("s1", record));

  clock.advance(5s);
  await(states.markError("s1", "Server unreachable"));
  auto failed = row("s1");
  // The error came five seconds later but leaves the time, duration and count of the last success
  // as they were.
  EXPECT_EQ(failed.lastSyncAt, kSyncStateStart);
  EXPECT_EQ(failed.lastSyncDurationMs, 1500);
  EXPECT_EQ(failed.lastSyncItemsCount, 42);
  EXPECT_EQ(failed.lastSyncErrorAt, kSyncStateStart.add(5s));
  EXPECT_EQ(failed.lastSyncErrorMsg, "Server unreachable");

  clock.advance(5s);
  SourceSyncRecord later;  // no versions, no hash: the stored ones stay
  later.itemsCount = 40;
  await(states.markSynced("s1", later));
  auto synced = row("s1");
  EXPECT_EQ(synced.lastSyncAt, kSyncStateStart.add(10s));
  // A success clears both error columns, so an error time in the row means the latest attempt
  // failed.
  EXPECT_FALSE(synced.lastSyncErrorAt);
  EXPECT_FALSE(synced.lastSyncErrorMsg);
  EXPECT_EQ(synced.lastSyncedDefinitionVersion, 3);
  EXPECT_EQ(synced.lastSyncedConnectionVersion, 7);
  EXPECT_EQ(synced.providerPayloadHash, "hash");

  await(states.updateSupportsHls("s1", true));
  EXPECT_EQ(row("s1").supportsHls, true);
  // Setting the flag must not reset the rest of the row: the count is still the 40 of the second
  // sync.
  EXPECT_EQ(row("s1").lastSyncItemsCount, 40);
  EXPECT_EQ(await(states.getAllAsMap()).count("s1"), 1u);
}

TEST_F(SourceSyncStateTest, TableWithoutTheNewerColumnsTakesTheRawFallbacks) {
  recreateTable(kOldColumns);
  // The extra 750 ms show that the fallback writes whole seconds; the fraction is dropped and the
  // start time comes back.
  clock.setNow(kSyncStateStart.add(750ms));
  SourceSyncRecord record;
  record.duration = 2s;
  record.itemsCount = 9;
  record.definitionVersion = 1;
  record.providerPayloadHash = "hash";
  // Recorded first, so that the fallback for markSynced has error columns to clear.
  await(states.markError("s1", "first failure"));
  await(states.markSynced("s1", record));
  auto synced = row("s1");
  EXPECT_EQ(synced.lastSyncAt, kSyncStateStart) << "whole seconds, read back as the same instant";
  EXPECT_FALSE(synced.lastSyncErrorAt);
  EXPECT_FALSE(synced.lastSyncErrorMsg);
  EXPECT_EQ(synced.lastSyncDurationMs, 2000);
  // Values without a column are dropped without an error and read back as unset, while the older
  // columns are still written.
  EXPECT_FALSE(synced.lastSyncedDefinitionVersion);
  EXPECT_FALSE(synced.providerPayloadHash);

  // The only column this call sets does not exist here, so it ends quietly and changes nothing.
  EXPECT_NO_THROW(await(states.updateSupportsHls("s1", true)));
  EXPECT_FALSE(row("s1").supportsHls);
}

TEST_F(SourceSyncStateTest, OtherMissingColumnsAreNotSwallowed) {
  // The table lacks an older column: the error says "no column" but names
  // none of the newer ones.
  recreateTable(
      "source_id TEXT NOT NULL PRIMARY KEY, last_sync_at INTEGER, last_sync_error_at INTEGER, "
      "last_sync_error_msg TEXT, last_sync_duration_ms INTEGER, supports_hls INTEGER, "
      "last_synced_definition_version INTEGER, last_synced_connection_version INTEGER, "
      "catalogue_hash TEXT, provider_payload_hash TEXT");
  SourceSyncRecord record;
  // last_sync_items_count is the column left out. Falling back here would hide a broken table, so
  // the database error has to reach the caller.
  EXPECT_THROW(await(states.markSynced("s1", record)), db::SqliteException);
  // A refused write names no column at all: each writer hands it back.
  await(
      db->execute("CREATE TRIGGER refuse_writes BEFORE INSERT ON local_source_sync_states "
                  "BEGIN SELECT RAISE(ABORT, 'writes refused'); END"));
  EXPECT_THROW(await(states.markError("s1", "failure")), db::SqliteException);
  EXPECT_THROW(await(states.updateSupportsHls("s1", true)), db::SqliteException);

  struct Case {
    std::string message;
    bool missing;
  };
  // A match needs both an error of the right kind and the name of a newer column, in any letter
  // case. The third message names an older column, and the fourth names a newer one but reports a
  // constraint.
  for (const auto& c : std::vector<Case>{
           {"table t has no column named provider_payload_hash", true},
           {"SQL logic error near SUPPORTS_HLS", true},
           {"table t has no column named last_sync_items_count", false},
           {"NOT NULL constraint failed: t.supports_hls", false},
       }) {
    EXPECT_EQ(LocalSourceSyncStateRepository::isMissingColumn(db::SqliteException(1, c.message)),
              c.missing)
        << c.message;
  }
  // The statement text appended to the error does not count.
  EXPECT_FALSE(LocalSourceSyncStateRepository::isMissingColumn(db::SqliteException(
      1, "no column named last_sync_at", "INSERT INTO t (supports_hls) VALUES (?)")));
}

TEST_F(SourceSyncStateTest, ConnectionVersionsAreRecoveredOnlyForTheSameDefinition) {
  SourceSyncRecord record;
  record.definitionVersion = 4;
  await(states.markSynced("same", record));
  await(states.markSynced("changed", record));
  // Has the matching definition version but no time of a successful sync, so its connection
  // version must not be filled in.
  LocalSourceSyncStatesRowPatch neverSynced = LocalSourceSyncStatesRowPatch::insert("unsynced");
  neverSynced.lastSyncedDefinitionVersion = 4;
  await(db->localSourceSyncStates().insert(neverSynced));

  // Each entry is the id, the definition version and the connection version. "changed" was synced
  // with definition 4 and now has 5, so nothing is known about its connection. For "same" the
  // first entry gives 11, and the later 99 has no effect.
  std::vector<SourceVersions> sources = {
      {"same", 4, 11}, {"changed", 5, 12}, {"unsynced", 4, 13}, {"same", 4, 99}};
  await(states.recoverConnectionVersions(sources));
  EXPECT_EQ(row("same").lastSyncedConnectionVersion, 11) << "a source listed twice is updated once";
  EXPECT_FALSE(row("changed").lastSyncedConnectionVersion);
  EXPECT_FALSE(row("unsynced").lastSyncedConnectionVersion);
}

TEST_F(SourceSyncStateTest, SourceIdsCoverEveryTableWithData) {
  await(states.markError("with-state", "x"));
  await(db->execute(
      "INSERT INTO local_epg_programs (id, source_id, tvg_id, title, start_time, end_time) "
      "VALUES ('p', 'guide-only', 'tvg', 'News', 1, 2)"));
  // One id comes from a guide row without a sync state, the other from a state row that holds only
  // an error.
  EXPECT_EQ(await(states.getSourceIds()), (std::set<std::string>{"guide-only", "with-state"}));
}

TEST_F(SourceSyncStateTest, WatchByIdEmitsNoneThenTheRow) {
  // Declared before the subscription, so it outlives it: the callback writes into this vector by
  // reference.
  std::vector<std::optional<LocalSourceSyncState>> seen;
  auto stream = states.watchById("s1");
  auto sub = stream.listen(
      {[&](const std::optional<LocalSourceSyncState>& v) { seen.push_back(v); }, {}, {}});
  // The first emission, for a row that does not exist yet, is awaited before the write. Otherwise
  // the query might first run after it and never report the empty state.
  ASSERT_TRUE(test::processEventsUntil([&] { return seen.size() == 1; }));
  EXPECT_FALSE(seen[0]);
  SourceSyncRecord record;
  record.itemsCount = 3;
  await(states.markSynced("s1", record));
  ASSERT_TRUE(test::processEventsUntil([&] { return seen.size() == 2; }));
  ASSERT_TRUE(seen[1]);
  EXPECT_EQ(seen[1]->lastSyncItemsCount, 3);
}

TEST_F(SourceSyncStateTest, ASubscriptionKeepsItsQueryAfterTheStreamIsDropped) {
  // Cells listen and keep only the subscription; the query must live on.
  std::vector<std::optional<LocalSourceSyncState>> seen;
  // The stream is a temporary that ends with this statement, so from here on only sub can keep the
  // query running.
  auto sub = states.watchById("s1").listen(
      {[&](const std::optional<LocalSourceSyncState>& v) { seen.push_back(v); }, {}, {}});
  ASSERT_TRUE(test::processEventsUntil([&] { return seen.size() == 1; }));
  await(states.markSynced("s1", SourceSyncRecord{}));
  EXPECT_TRUE(test::processEventsUntil([&] { return seen.size() == 2; }));
}

TEST_F(SourceSyncStateTest, PublishedContentTypesShareOneTimeAndUnknownTypesAreSkipped) {
  // An empty publication writes no row, so the source does not appear in the map at all.
  await(contentStates.markPublished("s1", {}));
  EXPECT_TRUE(await(contentStates.getAllBySource()).empty());

  std::map<CatalogueContentType, ContentTypePublication> published;
  published[CatalogueContentType::live] = {120, std::string("h1"), 125};
  published[CatalogueContentType::movie] = {30, std::nullopt, std::nullopt};
  await(contentStates.markPublished("s1", published));
  // Inserted with SQL because the enum has no value for these two types. Reading has to pass over
  // them instead of failing.
  await(db->execute(
      "INSERT INTO local_source_content_sync_states (source_id, content_type, items_count) "
      "VALUES ('s1', 'radio', 1), ('s2', 'podcast', 1)"));

  auto bySource = await(contentStates.bySource("s1"));
  // The stored "radio" row is left out, so only live and movie are counted.
  ASSERT_EQ(bySource.size(), 2u);
  EXPECT_EQ(bySource[CatalogueContentType::live].itemsCount, 120);
  EXPECT_EQ(bySource[CatalogueContentType::live].providerItemsCount, 125);
  EXPECT_EQ(bySource[CatalogueContentType::live].payloadHash, "h1");
  // Both rows carry the same instant, so types published together can be recognised as one
  // publication.
  EXPECT_EQ(bySource[CatalogueContentType::live].lastSyncAt,
            bySource[CatalogueContentType::movie].lastSyncAt);
  auto all = await(contentStates.getAllBySource());
  EXPECT_EQ(all.size(), 1u) << "a source with only unknown types has no entry";
  EXPECT_EQ(all["s1"].size(), 2u);

  // Content types absent from a later publication keep their rows.
  clock.advance(1h);
  std::map<CatalogueContentType, ContentTypePublication> liveOnly;
  liveOnly[CatalogueContentType::live] = {121, std::nullopt, std::nullopt};
  await(contentStates.markPublished("s1", liveOnly));
  bySource = await(contentStates.bySource("s1"));
  // Only live was published again and moves on by an hour; movie keeps the time of its own last
  // publication.
  EXPECT_EQ(bySource[CatalogueContentType::live].lastSyncAt, kSyncStateStart.add(1h));
  EXPECT_EQ(bySource[CatalogueContentType::movie].lastSyncAt, kSyncStateStart);
}

}  // namespace
}  // namespace ombrix
