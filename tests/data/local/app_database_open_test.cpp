#include <cstdlib>

#include <gtest/gtest.h>

#include "data/local/db/sqlite_error.h"
#include "local_db_test_support.h"

namespace ombrix {
namespace {

using test::await;

const std::set<std::string> kTables = {"local_channels",
                                       "local_browse_titles",
                                       "local_browse_title_state",
                                       "local_browse_dirty_titles",
                                       "local_browse_category_order",
                                       "local_browse_category_sorts",
                                       "local_browse_category_previews",
                                       "local_browse_dirty_categories",
                                       "local_categories",
                                       "local_channel_categories",
                                       "local_epg_programs",
                                       "local_detail_cache",
                                       "local_source_sync_states",
                                       "local_source_content_sync_states",
                                       "local_account_state",
                                       "local_channel_order",
                                       "local_channel_user_state",
                                       "local_channel_profile_order",
                                       "local_app_meta",
                                       "local_stremio_addons",
                                       "local_stremio_catalog_cache",
                                       "local_stremio_meta_cache"};

const std::set<std::string> kIndexes = {"idx_channels_source_type_order",
                                        "idx_channels_type_tmdb",
                                        "idx_channels_added_at",
                                        "idx_channels_tvg_id",
                                        "idx_categories_source_order",
                                        "idx_epg_source_tvg_long",
                                        "idx_epg_source_tvg_start",
                                        "idx_channels_type_cleaned_year",
                                        "idx_channels_live_group",
                                        "idx_channel_categories_category",
                                        "idx_browse_titles_order",
                                        "idx_browse_dirty_titles",
                                        "idx_browse_category_previews_category",
                                        "idx_browse_dirty_categories"};

const std::set<std::string> kTriggers = {"local_channels_fts_ad",
                                         "local_channels_fts_ai",
                                         "local_channels_fts_au",
                                         "local_channels_browse_order_ad",
                                         "local_channels_browse_order_ai",
                                         "local_channels_browse_order_au",
                                         "local_channels_browse_order_hidden_au",
                                         "local_channels_browse_order_sort_au",
                                         "local_channel_categories_previews_ai",
                                         "local_channel_categories_previews_ad",
                                         "local_channel_categories_previews_au"};

std::set<std::string> withoutFts(std::set<std::string> tables) {
  std::erase_if(tables, [](const std::string& t) { return t.rfind("local_channels_fts", 0) == 0; });
  return tables;
}

TEST(AppDatabaseOpening, NewFileGetsFullSchemaAndSecondOpeningChangesNothing) {
  test::LocalDbFixture f;
  f.openOnce();
  EXPECT_EQ(f.scalar("PRAGMA user_version"), 42);
  EXPECT_EQ(f.scalar("PRAGMA auto_vacuum"), 2);
  EXPECT_EQ(f.raw()->select("PRAGMA journal_mode")[0][0].asText(), "wal");
  EXPECT_EQ(withoutFts(f.names("table")), kTables);
  EXPECT_EQ(f.names("index"), kIndexes);
  EXPECT_EQ(f.names("trigger"), kTriggers);
  EXPECT_TRUE(f.names("table").count("local_channels_fts"));
  EXPECT_EQ(f.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_stat1'"), 1);
  EXPECT_EQ(f.columns("local_channels").size(), 36u);

  auto schemaBefore = f.raw()->select("SELECT type, name, sql FROM sqlite_master ORDER BY name");
  const auto crumbs = f.telemetry.breadcrumbs().size();
  f.openOnce();
  EXPECT_EQ(f.raw()->select("SELECT type, name, sql FROM sqlite_master ORDER BY name"),
            schemaBefore);
  // Second opening: only the before-open phase.
  auto after = f.telemetry.breadcrumbs();
  ASSERT_EQ(after.size(), crumbs + 1);
  EXPECT_EQ(after.back().message, "before_open");
  EXPECT_EQ(after.back().category, "database");
  EXPECT_EQ(after.back().data.at("schema"), "42");
  EXPECT_EQ(f.telemetry.breadcrumbs()[0].message, "on_create");
}

TEST(AppDatabaseOpening, EveryConnectionRunsThePragmas) {
  test::LocalDbFixture f;
  auto db = f.open();
  // Readers answer selects; writer answers RETURNING and statements.
  for (int i = 0; i < 4; ++i) {
    auto rs =
        await(db->select("SELECT (SELECT foreign_keys FROM pragma_foreign_keys) AS fk, "
                         "(SELECT timeout FROM pragma_busy_timeout) AS bt, "
                         "(SELECT synchronous FROM pragma_synchronous) AS sync, "
                         "(SELECT cache_size FROM pragma_cache_size) AS cache, "
                         "(SELECT temp_store FROM pragma_temp_store) AS ts, "
                         "(SELECT recursive_triggers FROM pragma_recursive_triggers) AS rt"));
    EXPECT_EQ(rs[0].at("fk").asInt(), 1);
    EXPECT_EQ(rs[0].at("bt").asInt(), 8000);
    EXPECT_EQ(rs[0].at("sync").asInt(), 1);
    EXPECT_EQ(rs[0].at("cache").asInt(), -32000);
    EXPECT_EQ(rs[0].at("ts").asInt(), 2);
    EXPECT_EQ(rs[0].at("rt").asInt(), 1);
  }
  await(db->close());
}

// SQLite counts no memory once a database is open: the counting would take
// one process-wide lock on every allocation of every connection's thread.
TEST(AppDatabaseOpening, SqliteCountsNoMemory) {
  test::LocalDbFixture f;
  std::unique_ptr<AppDatabase> db = f.open();
  await(db->execute("CREATE TABLE t(x)"));
  await(db->execute("INSERT INTO t VALUES (randomblob(100000))"));
  EXPECT_EQ(await(db->select("SELECT length(x) FROM t"))[0][0].asInt(), 100000);
  EXPECT_TRUE(db::configureSqlite());
  EXPECT_EQ(sqlite3_memory_used(), 0);
  await(db->close());
}

TEST(AppDatabaseOpening, TempStoreFollowsItsOption) {
  test::LocalDbFixture f;
  for (bool inMemory : {true, false}) {
    auto c = f.raw();
    PragmaOptions o;
    o.tempStoreInMemory = inMemory;
    o.cacheKib = 1000;
    applyPragmasWith(*c, o);
    EXPECT_EQ(c->select("PRAGMA temp_store")[0][0].asInt(), inMemory ? 2 : 0);
    EXPECT_EQ(c->select("PRAGMA cache_size")[0][0].asInt(), -1000);
    EXPECT_EQ(c->select("PRAGMA journal_mode")[0][0].asText(), "wal");
  }
}

// In a process of its own, where nothing has started SQLite yet: the first
// database to open sets SQLite's options before anything starts it (its
// temporary directory is set with sqlite3_mprintf, which does). With the
// memory counted, every allocation of every connection would take one
// process-wide lock.
TEST(AppDatabaseOpeningDeathTest, SqliteCountsNoMemoryOfTheOpenDatabase) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        test::LocalDbFixture f;
        auto db = f.open();
        await(db->select("SELECT count(*) FROM local_channels"));
        const bool counted = sqlite3_memory_used() > 0;
        await(db->close());
        std::exit(counted ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(AppDatabaseOpening, FileLivesInTheGivenDocumentsDirectory) {
  test::LocalDbFixture f;
  auto db = f.open();
  EXPECT_EQ(db->databaseFile().filename(), "ombrix_local.sqlite");
  EXPECT_FALSE(std::filesystem::exists(f.file()));  // construction does no file work
  await(db->select("SELECT 1"));
  EXPECT_TRUE(std::filesystem::exists(f.file()));
  await(db->close());
}

TEST(AppDatabaseOpening, FailedCreationIsReportedThroughTelemetryAndFailsTheStatement) {
  test::LocalDbFixture f;
  {
    // A view in the way of a table makes the creation fail at its indexes.
    auto raw = f.raw();
    raw->executeScript("CREATE VIEW local_channels AS SELECT 1 AS x");
  }
  auto db = f.open();
  EXPECT_THROW(await(db->select("SELECT 1")), db::SqliteException);
  EXPECT_THROW(await(db->execute("SELECT 1")), db::SqliteException);
  await(db->close());
  auto ex = f.telemetry.exceptions();
  ASSERT_EQ(ex.size(), 1u);
  EXPECT_EQ(ex[0].hint, "local database phase failed");
  EXPECT_EQ(ex[0].tags.at("database.phase"), "on_create");
  EXPECT_EQ(ex[0].tags.at("feature"), "local_database");
  EXPECT_EQ(ex[0].contexts.at("local_database").at("expected_schema"), "42");
  EXPECT_EQ(f.scalar("PRAGMA user_version"), 0);
}

TEST(AppDatabase, GuideGenerationsFollowRevocations) {
  test::LocalDbFixture f;
  auto db = f.open();
  EXPECT_EQ(db->epgSourceGeneration("a"), 0);
  db->revokeEpgSource("a");
  db->revokeEpgSource("a");
  db->revokeEpgSource("b");
  EXPECT_EQ(db->epgSourceGeneration("a"), 2);
  EXPECT_EQ(db->epgSourceGeneration("b"), 1);
  const auto epoch = db->epgRefreshGeneration();
  db->revokeEpgRefreshes();
  EXPECT_EQ(db->epgSourceGeneration("a"), 0);
  EXPECT_EQ(db->epgRefreshGeneration(), epoch + 1);
}

TEST(AppDatabase, Fts5DropAndRecreateReseedsNamedRows) {
  test::LocalDbFixture f;
  auto db = f.open();
  auto a = LocalChannelsRowPatch::insert("a", "s", "1", "live", "A", "A", 0);
  a.searchName = std::string("alpha");
  auto b = LocalChannelsRowPatch::insert("b", "s", "2", "live", "B", "B", 1);  // NULL name
  await(db->localChannels().insert(a));
  await(db->localChannels().insert(b));
  // The insert trigger copies every row, also one without a search name.
  EXPECT_EQ(await(db->select("SELECT count(*) FROM local_channels_fts"))[0][0].asInt(), 2);
  await(db->dropFts5());
  EXPECT_TRUE(await(db->select("SELECT name FROM sqlite_master WHERE name LIKE "
                               "'local_channels_fts%'"))
                  .empty());
  await(db->recreateFts5());
  auto rs =
      await(db->select("SELECT channel_id FROM local_channels_fts WHERE "
                       "local_channels_fts MATCH 'alp*'"));
  ASSERT_EQ(rs.size(), 1u);
  EXPECT_EQ(rs[0][0].asText(), "a");
  EXPECT_EQ(await(db->select("SELECT count(*) FROM local_channels_fts"))[0][0].asInt(), 1);
  await(db->close());
}

}  // namespace
}  // namespace ombrix
