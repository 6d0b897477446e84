/*
 * Opens database files of older and newer schema versions and checks that opening leaves them at
 * version 42 with the expected layout and rows. Files up to version 22 are written by the SQL
 * scripts below, which build on one another. Files from version 36 on are made by opening a
 * current file, undoing with SQL what the later steps add, and changing the stored version.
 * Opening through the fixture is what runs the upgrade; expectCurrentSchema then holds the checks
 * common to the upgraded files.
 */
#include <gtest/gtest.h>

#include "data/local/db/sqlite_error.h"
#include "local_db_test_support.h"

namespace ombrix {
namespace {

using test::LocalDbFixture;

// Layouts of older files, written as their builds left them.
constexpr const char* kVersion9 = R"sql(
CREATE TABLE local_channels (id TEXT PRIMARY KEY, source_id TEXT, name TEXT);
CREATE TABLE local_tmdb_metadata_cache (tmdb_id INTEGER PRIMARY KEY, payload TEXT);
CREATE TABLE local_source_migration_states (source_id TEXT PRIMARY KEY);
CREATE TABLE local_categories (id TEXT PRIMARY KEY, name TEXT);
CREATE TABLE local_account_state (id INTEGER PRIMARY KEY, email TEXT);
CREATE TABLE local_app_meta ("key" TEXT NOT NULL, "value" TEXT NULL, PRIMARY KEY ("key"));
CREATE TRIGGER local_channels_ai AFTER INSERT ON local_channels BEGIN SELECT 1; END;
CREATE TRIGGER local_tmdb_cache_ad AFTER DELETE ON local_tmdb_metadata_cache BEGIN SELECT 1; END;
INSERT INTO local_channels VALUES ('old', 's', 'Old');
INSERT INTO local_app_meta VALUES ('kept', 'yes');
PRAGMA user_version = 9;
)sql";

// Version 10: the base catalogue tables without the later columns.
constexpr const char* kVersion10 = R"sql(
CREATE TABLE local_channels (id TEXT NOT NULL, source_id TEXT NOT NULL,
  source_local_ref TEXT NOT NULL, xtream_id INTEGER NULL, type TEXT NOT NULL,
  raw_name TEXT NOT NULL, cleaned_name TEXT NOT NULL, year INTEGER NULL,
  quality TEXT NOT NULL DEFAULT '', source_poster_url TEXT NULL, source_rating REAL NULL,
  tmdb_id INTEGER NULL, source_order INTEGER NOT NULL, tvg_id TEXT NULL, stream_url TEXT NULL,
  added_at INTEGER NULL,
  created_at INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)),
  updated_at INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)),
  PRIMARY KEY (id), UNIQUE (source_id, type, source_local_ref));
CREATE TABLE local_categories (id TEXT NOT NULL, source_id TEXT NOT NULL, name TEXT NOT NULL,
  type TEXT NOT NULL, display_order INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (id));
CREATE TABLE local_channel_categories (channel_id TEXT NOT NULL, category_id TEXT NOT NULL,
  PRIMARY KEY (channel_id, category_id));
CREATE TABLE local_epg_programs (id TEXT NOT NULL, source_id TEXT NOT NULL, tvg_id TEXT NOT NULL,
  title TEXT NOT NULL, description TEXT NULL, start_time INTEGER NOT NULL,
  end_time INTEGER NOT NULL, PRIMARY KEY (id));
CREATE TABLE local_detail_cache (tmdb_id INTEGER NOT NULL, type TEXT NOT NULL,
  payload_json TEXT NOT NULL, fetched_at INTEGER NOT NULL, PRIMARY KEY (tmdb_id, type));
CREATE TABLE local_account_state (id INTEGER NOT NULL DEFAULT 1, user_id TEXT NULL,
  account_email TEXT NULL, first_login_at INTEGER NULL, last_login_at INTEGER NULL,
  last_vacuum_at INTEGER NULL, PRIMARY KEY (id), CHECK (id = 1));
CREATE TABLE local_source_sync_states (source_id TEXT NOT NULL, last_sync_at INTEGER NULL,
  last_sync_error_at INTEGER NULL, last_sync_error_msg TEXT NULL,
  last_sync_duration_ms INTEGER NULL, last_sync_items_count INTEGER NULL,
  PRIMARY KEY (source_id));
CREATE INDEX idx_channel_categories_channel ON local_channel_categories(channel_id);
INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, cleaned_name,
  source_order, tmdb_id, created_at, updated_at)
  VALUES ('c1', 's1', '101', 'movie', 'Film [HD]', 'Film', 0, 77, 1000, 1000),
         ('c2', 's1', '102', 'live', 'News', 'News', 1, NULL, 1000, 1000);
INSERT INTO local_channel_categories VALUES ('c1', 'k1');
INSERT INTO local_epg_programs VALUES ('p1', 's1', 'news.tv', 'Headlines', NULL, 100, 200);
INSERT INTO local_source_sync_states (source_id, last_sync_at, last_sync_items_count)
  VALUES ('s1', 5000, NULL);
PRAGMA user_version = 10;
)sql";

// Version 16 adds the archive, extension, search and live-group columns.
constexpr const char* kVersion16Extra = R"sql(
ALTER TABLE local_channels ADD COLUMN tv_archive INTEGER NOT NULL DEFAULT 0 CHECK ("tv_archive" IN (0, 1));
ALTER TABLE local_channels ADD COLUMN tv_archive_duration INTEGER NOT NULL DEFAULT 0;
ALTER TABLE local_channels ADD COLUMN container_extension TEXT NULL;
ALTER TABLE local_channels ADD COLUMN search_name TEXT NULL;
ALTER TABLE local_channels ADD COLUMN live_group_key TEXT NULL;
UPDATE local_channels SET search_name = 'film' WHERE id = 'c1';
UPDATE local_channels SET tv_archive = 1, tv_archive_duration = 3 WHERE id = 'c2';
PRAGMA user_version = 16;
)sql";

// Version 22 as left by the version-19 rebuild and steps 20 to 22.
constexpr const char* kVersion22Extra = R"sql(
ALTER TABLE local_channels ADD COLUMN tmdb_validated_at INTEGER NULL;
ALTER TABLE local_channels ADD COLUMN tmdb_certification_age INTEGER NULL;
ALTER TABLE local_channels ADD COLUMN tmdb_is_kids_safe INTEGER NULL CHECK ("tmdb_is_kids_safe" IN (0, 1));
ALTER TABLE local_channels ADD COLUMN tmdb_genres TEXT NULL;
ALTER TABLE local_source_sync_states ADD COLUMN supports_hls INTEGER NULL CHECK ("supports_hls" IN (0, 1));
CREATE TABLE local_channel_order (channel_key TEXT NOT NULL, source_id TEXT NOT NULL,
  category_id TEXT NOT NULL, user_order INTEGER NOT NULL,
  PRIMARY KEY (channel_key, source_id, category_id));
CREATE TABLE local_channel_user_state (source_id TEXT NOT NULL, channel_key TEXT NOT NULL,
  is_hidden INTEGER NOT NULL DEFAULT 0 CHECK ("is_hidden" IN (0, 1)), rename TEXT NULL,
  updated_at INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)),
  PRIMARY KEY (source_id, channel_key));
CREATE VIRTUAL TABLE local_channels_fts USING fts5(channel_id UNINDEXED, search_name,
  tokenize='unicode61', prefix='2 3 4');
INSERT INTO local_channels_fts(rowid, channel_id, search_name)
  SELECT rowid, id, search_name FROM local_channels WHERE search_name IS NOT NULL;
CREATE TRIGGER local_channels_fts_ai AFTER INSERT ON local_channels BEGIN
  INSERT OR REPLACE INTO local_channels_fts(rowid, channel_id, search_name)
  VALUES (new.rowid, new.id, new.search_name); END;
CREATE TRIGGER local_channels_fts_ad AFTER DELETE ON local_channels BEGIN
  DELETE FROM local_channels_fts WHERE rowid = old.rowid; END;
CREATE TRIGGER local_channels_fts_au AFTER UPDATE ON local_channels BEGIN
  DELETE FROM local_channels_fts WHERE rowid = old.rowid;
  INSERT OR REPLACE INTO local_channels_fts(rowid, channel_id, search_name)
  VALUES (new.rowid, new.id, new.search_name); END;
PRAGMA user_version = 22;
)sql";

// The scripts run in the order given, and each layout script ends by setting user_version, so the
// last one decides which version the file claims. The extra scripts alter tables of the version 10
// script and fail without it before them.
void runScript(LocalDbFixture& f, std::initializer_list<const char*> scripts) {
  auto raw = f.raw();
  for (const char* s : scripts) raw->executeScript(s);
}

// A file of the current layout, with the stored version changed afterwards.
void currentLayoutAt(LocalDbFixture& f, int version, const char* change = "") {
  // Opening first creates the full current layout. The version is set last, after the change, so
  // that the next opening sees the older number and runs the steps after it.
  f.openOnce();
  runScript(f, {change});
  f.raw()->executeScript("PRAGMA user_version = " + std::to_string(version));
}

// Taken from the table's declaration, so a column added there is expected here without an edit.
// The other tables are checked by column counts, which have to be changed by hand.
std::set<std::string> allColumnsOfChannels() {
  std::set<std::string> out;
  db::forEachColumn(localChannelsTable,
                    [&](const auto& c) { out.insert(std::string(c.info.name)); });
  return out;
}

// Holds for an empty file and for one with rows alike, so it checks structure and the absence of
// pending work but no row counts of the catalogue. A new schema version means changing the number
// here, and the counts and trigger names with it.
void expectCurrentSchema(LocalDbFixture& f) {
  EXPECT_EQ(f.scalar("PRAGMA user_version"), 42);
  EXPECT_EQ(f.columns("local_channels"), allColumnsOfChannels());
  EXPECT_EQ(f.columns("local_epg_programs").size(), 12u);
  EXPECT_EQ(f.columns("local_source_sync_states").size(), 11u);
  EXPECT_EQ(f.columns("local_source_content_sync_states").size(), 6u);
  EXPECT_EQ(f.columns("local_channel_categories").size(), 3u);
  // The guide's start index carries the end; long programmes have their own.
  EXPECT_EQ(f.scalar("SELECT count(*) FROM pragma_index_info('idx_epg_source_tvg_start')"), 4);
  // A separate index for long programmes has to exist beside the start index, whether the file was
  // rebuilt or upgraded.
  EXPECT_TRUE(f.names("index").count("idx_epg_source_tvg_long"));
  // The sets must be equal, so a trigger left over from an older layout fails the check just as an
  // absent one does.
  EXPECT_EQ(f.names("trigger"),
            (std::set<std::string>{
                "local_channels_browse_order_ad", "local_channels_browse_order_ai",
                "local_channels_browse_order_au", "local_channels_browse_order_hidden_au",
                "local_channels_browse_order_sort_au", "local_channel_categories_previews_ai",
                "local_channel_categories_previews_ad", "local_channel_categories_previews_au",
                "local_channels_fts_ad", "local_channels_fts_ai", "local_channels_fts_au"}));
  // Noted categories are work still to be done. The upgrade has to finish that work itself, so
  // none may be waiting after the opening.
  EXPECT_EQ(f.scalar("SELECT count(*) FROM local_browse_dirty_categories"), 0);
  // Every stored browse order current, the all-sources one of each type among them.
  EXPECT_EQ(f.scalar("SELECT count(*) FROM local_browse_dirty_titles"), 0);
  // An empty scope stands for all sources. Its two state rows exist even when the catalogue holds
  // no titles, as after the version 9 rebuild.
  EXPECT_EQ(f.scalar("SELECT count(*) FROM local_browse_title_state WHERE scope = ''"), 2);
  // For these tables only existence is checked: columns() gives an empty set for a table that does
  // not exist.
  for (const char* t : {"local_browse_titles", "local_channel_order", "local_channel_user_state",
                        "local_channel_profile_order", "local_app_meta", "local_stremio_addons",
                        "local_stremio_catalog_cache", "local_stremio_meta_cache"}) {
    EXPECT_FALSE(f.columns(t).empty()) << t;
  }
}

// A file this old is not upgraded step by step. Its catalogue tables are dropped and created anew,
// so the row 'old' is gone and tables that the current layout no longer has disappear.
TEST(SchemaUpgrade, Version9FileIsRebuiltEmpty) {
  LocalDbFixture f;
  runScript(f, {kVersion9});
  f.openOnce();
  expectCurrentSchema(f);
  EXPECT_EQ(f.scalar("SELECT count(*) FROM local_channels"), 0);
  EXPECT_TRUE(f.columns("local_tmdb_metadata_cache").empty());
  EXPECT_TRUE(f.columns("local_source_migration_states").empty());
  // A rebuilt file has the layout of a new one, which does not include this index. Files that pass
  // through the steps from version 10 or 22 do gain it, so the presence of the index depends on
  // the path taken.
  EXPECT_FALSE(f.names("index").count("idx_local_channels_hidden"));
  // Tables the wipe does not name stay as they were.
  EXPECT_EQ(f.scalar("SELECT count(*) FROM local_app_meta WHERE key = 'kept'"), 1);
}

// Runs the longest chain of steps over a file with rows. Besides the kept values, the last
// statement tries a new id 'c9' with the source, type and reference of c1, so only the unique key
// over those three columns can reject it.
TEST(SchemaUpgrade, Version10FileKeepsRowsAndGainsEveryLaterStep) {
  LocalDbFixture f;
  runScript(f, {kVersion10});
  f.openOnce();
  expectCurrentSchema(f);
  auto raw = f.raw();
  auto rows = raw->select(
      "SELECT id, tmdb_id, tv_archive, is_hidden, quality, created_at FROM "
      "local_channels ORDER BY id");
  ASSERT_EQ(rows.size(), 2u);
  // Values that were in the old file are kept, while columns added later read as their defaults.
  EXPECT_EQ(rows[0].at("tmdb_id").asInt(), 77);
  EXPECT_EQ(rows[0].at("tv_archive").asInt(), 0);
  EXPECT_EQ(rows[0].at("is_hidden").asInt(), 0);
  // The creation time must be copied along when the table is rebuilt. If the column were left out
  // of the copy, its default would stamp the time of the upgrade instead of 1000.
  EXPECT_EQ(rows[0].at("created_at").asInt(), 1000);
  // The link between c1 and k1 was stored before user_order existed, so the added column is NULL
  // for it.
  EXPECT_EQ(
      raw->select("SELECT count(*) FROM local_channel_categories WHERE user_order IS NULL")[0][0]
          .asInt(),
      1);
  EXPECT_TRUE(f.names("index").count("idx_local_channels_hidden"));
  // Step 32 copied the per-source figures to each content type.
  auto states = raw->select(
      "SELECT content_type, last_sync_at, items_count FROM "
      "local_source_content_sync_states ORDER BY content_type");
  // The one source row becomes three rows, one for each of live, movie and series. Sorted by
  // content type, index 1 is movie.
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0].at("content_type").asText(), "live");
  EXPECT_EQ(states[2].at("content_type").asText(), "series");
  EXPECT_EQ(states[1].at("last_sync_at").asInt(), 5000);
  // The old item count was NULL; the copy stores 0 in its place, while the sync time 5000 is
  // carried over as it is.
  EXPECT_EQ(states[1].at("items_count").asInt(), 0);
  EXPECT_EQ(raw->select("SELECT title FROM local_epg_programs")[0][0].asText(), "Headlines");
  // The rebuilt table still enforces its key.
  EXPECT_THROW(raw->executeScript("INSERT INTO local_channels (id, source_id, source_local_ref, "
                                  "type, raw_name, cleaned_name, source_order) VALUES ('c9', "
                                  "'s1', '101', 'movie', 'x', 'x', 0)"),
               db::SqliteException);
}

// This file has search names but no full-text table, so the index has to be created and filled
// from the rows already there.
TEST(SchemaUpgrade, Version16RebuildsChannelsAndReseedsTheFullTextIndex) {
  LocalDbFixture f;
  runScript(f, {kVersion10, kVersion16Extra});
  f.openOnce();
  expectCurrentSchema(f);
  auto raw = f.raw();
  // The archive length of 3 was set in the version 16 file. It must survive the rebuild of the
  // table and not fall back to the default 0.
  EXPECT_EQ(
      raw->select("SELECT tv_archive_duration FROM local_channels WHERE id = 'c2'")[0][0].asInt(),
      3);
  // A prefix search has to find c1 by its stored search name 'film', which proves that the index
  // holds the text and not just a row.
  auto fts = raw->select(
      "SELECT channel_id FROM local_channels_fts WHERE local_channels_fts "
      "MATCH 'fil*'");
  ASSERT_EQ(fts.size(), 1u);
  EXPECT_EQ(fts[0][0].asText(), "c1");
  // Channel c2 has no search name and gets no index row, hence 1 and not 2.
  EXPECT_EQ(raw->select("SELECT count(*) FROM local_channels_fts")[0][0].asInt(), 1);
}

// Starts from a file that already has the full-text table, its triggers and one indexed row, but
// whose local_channels has no is_hidden column yet.
TEST(SchemaUpgrade, Version22AddsUserColumnsAndHiddenIndex) {
  LocalDbFixture f;
  runScript(f, {kVersion10, kVersion16Extra, kVersion22Extra});
  f.openOnce();
  expectCurrentSchema(f);
  EXPECT_TRUE(f.names("index").count("idx_local_channels_hidden"));
  // Both old rows must read as visible. A NULL in the added column would not equal 0 and would
  // drop them from this count.
  EXPECT_EQ(f.scalar("SELECT count(*) FROM local_channels WHERE is_hidden = 0"), 2);
  // The file came with c1 already indexed. Rows rewritten during the upgrade must not add a second
  // entry for it or one for c2, which has no search name.
  EXPECT_EQ(f.scalar("SELECT count(*) FROM local_channels_fts"), 1);
}

TEST(SchemaUpgrade, Version36OnlyAddsGuideColumns) {
  LocalDbFixture f;
  // The two dropped columns are the difference from the current guide table. The count of 12 in
  // expectCurrentSchema shows that the upgrade put both back.
  currentLayoutAt(f, 36,
                  "ALTER TABLE local_epg_programs DROP COLUMN is_premiere;"
                  "ALTER TABLE local_epg_programs DROP COLUMN star_rating;");
  f.raw()->executeScript("INSERT INTO local_app_meta VALUES ('k', 'v')");
  f.openOnce();
  expectCurrentSchema(f);
  // The planted row is still there and is the only one, so the steps neither emptied the table nor
  // wrote rows of their own to it.
  EXPECT_EQ(f.scalar("SELECT count(*) FROM local_app_meta"), 1);
  // The step that creates this index belongs to versions before 36, so its absence shows that
  // earlier steps were not run on this file.
  EXPECT_FALSE(f.names("index").count("idx_local_channels_hidden"));
}

TEST(SchemaUpgrade, Version37BuildsTheStoredBrowseOrderFromItsRows) {
  LocalDbFixture f;
  // The browse order triggers are dropped together with their tables, so the inserts leave no
  // notes behind. The upgrade can then learn about the titles only by reading the channel rows
  // themselves.
  currentLayoutAt(f, 37,
                  "DROP TRIGGER local_channels_browse_order_ai;"
                  "DROP TRIGGER local_channels_browse_order_ad;"
                  "DROP TRIGGER local_channels_browse_order_au;"
                  "DROP TABLE local_browse_titles; DROP TABLE local_browse_title_state;"
                  "DROP TABLE local_browse_dirty_titles;"
                  "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
                  "cleaned_name, source_order, tmdb_id, quality, added_at) VALUES "
                  "('a', 's1', 'a', 'movie', 'A', 'A', 0, 7, 'SD', 10), "
                  "('b', 's2', 'b', 'movie', 'A', 'A', 1, 7, '4K', 5), "
                  "('c', 's1', 'c', 'movie', 'C', 'C', 2, NULL, 'HD', 20);");
  f.openOnce();
  expectCurrentSchema(f);
  auto rows = f.raw()->select(
      "SELECT id FROM local_browse_titles WHERE type = 'movie' AND scope = '' ORDER BY best_rank "
      "DESC, last_added DESC");
  // Three rows give two titles: a and b share TMDB id 7 and count as one, while c has no id and
  // stands for itself.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].at("id").asText(), "b");  // the 4K copy ranks its title first
  // Item c was added last (20 against 10 and 5), yet it comes second, because the rank is compared
  // before the time of addition.
  EXPECT_EQ(rows[1].at("id").asText(), "c");
  EXPECT_EQ(f.scalar("SELECT total FROM local_browse_title_state WHERE type = 'movie' AND scope "
                     "= ''"),
            2);
  // In the scope of a single source only its own copies count, and s2 has nothing but b.
  EXPECT_EQ(f.scalar("SELECT total FROM local_browse_title_state WHERE type = 'movie' AND scope "
                     "= 's2'"),
            1);
}

// The file's own triggers carry the current names but do nothing useful. Creating triggers only
// where the name is free would leave them in place, so the upgrade has to replace them.
TEST(SchemaUpgrade, Version38BuildsTheCategoryPreviewsAndNotesThroughNewTriggers) {
  LocalDbFixture f;
  // A version 38 file: the browse order's triggers of that version (they
  // note titles only), no previews.
  currentLayoutAt(f, 38,
                  "DROP TRIGGER local_channels_browse_order_ai;"
                  "DROP TRIGGER local_channels_browse_order_ad;"
                  "DROP TRIGGER local_channels_browse_order_au;"
                  "DROP TRIGGER local_channels_browse_order_hidden_au;"
                  "DROP TRIGGER local_channel_categories_previews_ai;"
                  "DROP TRIGGER local_channel_categories_previews_ad;"
                  "DROP TRIGGER local_channel_categories_previews_au;"
                  "CREATE TRIGGER local_channels_browse_order_ai AFTER INSERT ON local_channels "
                  "BEGIN SELECT 1; END;"
                  "CREATE TRIGGER local_channels_browse_order_ad AFTER DELETE ON local_channels "
                  "BEGIN SELECT 1; END;"
                  "CREATE TRIGGER local_channels_browse_order_au AFTER UPDATE OF id ON "
                  "local_channels BEGIN SELECT 1; END;"
                  "DROP TABLE local_browse_category_previews;"
                  "DROP TABLE local_browse_category_order;"
                  "DROP TABLE local_browse_dirty_categories;"
                  "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
                  "cleaned_name, source_order, is_hidden) VALUES "
                  "('a', 's1', 'a', 'movie', 'A', 'A', 2, 0), "
                  "('b', 's1', 'b', 'movie', 'B', 'B', 1, 0), "
                  "('c', 's1', 'c', 'movie', 'C', 'C', 0, 1);"
                  "INSERT INTO local_channel_categories (channel_id, category_id) VALUES "
                  "('a', 'k'), ('b', 'k'), ('c', 'k');");
  f.openOnce();
  expectCurrentSchema(f);
  // Item c has the lowest source order, 0, but is hidden, so it is left out of the preview and of
  // the total. The others follow their source order: b with 1, then a with 2.
  auto rows = f.raw()->select(
      "SELECT channel_id, total FROM local_browse_category_previews WHERE source_id = 's1' AND "
      "type = 'movie' AND category_id = 'k' ORDER BY position");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].at("channel_id").asText(), "b");
  EXPECT_EQ(rows[1].at("channel_id").asText(), "a");
  // The total of the category is repeated on each preview row, so it can be read from the first
  // one.
  EXPECT_EQ(rows[0].at("total").asInt(), 2);
  // The triggers written anew note the category of a moved item.
  f.raw()->executeScript("UPDATE local_channels SET source_order = 5 WHERE id = 'b'");
  // The update trigger planted in the file fires on a change of id alone and writes nothing, so it
  // could not have made this note for a new source_order.
  EXPECT_EQ(f.scalar("SELECT count(*) FROM local_browse_dirty_categories WHERE category_id = 'k'"),
            1);
}

// Only large categories get a stored order. The triggers stay in place during these inserts, and
// expectCurrentSchema still demands that no category is left noted after the opening.
TEST(SchemaUpgrade, Version39BuildsTheStoredOrderOfItsLargeCategories) {
  LocalDbFixture f;
  // A version 39 file without the stored orders, one large category of
  // films added a minute apart and a small one.
  currentLayoutAt(
      f, 39,
      "DROP TABLE local_browse_category_order;"
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1009) "
      "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
      "cleaned_name, source_order, is_hidden, added_at) SELECT 'f' || i, 's1', 'f' || i, "
      "'movie', 'F', 'F', i, 0, 1000 + 60 * i FROM n;"
      "INSERT INTO local_channel_categories (channel_id, category_id) SELECT id, 'big' FROM "
      "local_channels;"
      "INSERT INTO local_channel_categories (channel_id, category_id) VALUES ('f1', 'small');");
  f.openOnce();
  expectCurrentSchema(f);
  // The recursion starts at 0 and stops after 1009, which makes 1010 films. Each of them must have
  // a place in the stored order, not just a first page.
  EXPECT_EQ(f.scalar("SELECT count(*) FROM local_browse_category_order WHERE category_id = "
                     "'big' AND type = 'movie'"),
            1010);
  // This category holds a single film, f1, and gets no stored order. That f1 also has a place in
  // 'big' must not matter here.
  EXPECT_EQ(f.scalar("SELECT count(*) FROM local_browse_category_order WHERE category_id = "
                     "'small'"),
            0);
  // Positions count from 1. Film i was added at 1000 + 60 * i, so f1009 has the highest time,
  // 61540, although its source order puts it last.
  const auto first = f.raw()->select(
      "SELECT channel_id FROM local_browse_category_order WHERE category_id = 'big' AND "
      "position = 1");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].at("channel_id").asText(), "f1009");  // the newest addition
}

// Besides the default order, a large category keeps one stored order for each further sort whose
// key at least one item carries. Every third film gets a title that falls as i rises: f0 is T2000,
// f3 is T1997, f1008 is T0992.
TEST(SchemaUpgrade, Version41StoresTheOtherSortsOfItsLargeCategories) {
  LocalDbFixture f;
  // A version 41 file: stored default orders, no other sorts nor the trigger
  // that notes a changed sort key; one large category of films, a third of
  // them with a TMDB title.
  currentLayoutAt(
      f, 41,
      "DROP TABLE local_browse_category_sorts;"
      "DROP TRIGGER local_channels_browse_order_sort_au;"
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1009) "
      "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
      "cleaned_name, source_order, is_hidden, added_at, tmdb_title) SELECT 'f' || i, 's1', "
      "'f' || i, 'movie', 'F', 'F', i, 0, 1000 + 60 * i, CASE WHEN i % 3 = 0 THEN "
      "printf('T%04d', 2000 - i) END FROM n;"
      "INSERT INTO local_channel_categories (channel_id, category_id) SELECT id, 'big' FROM "
      "local_channels;");
  f.openOnce();
  expectCurrentSchema(f);
  const auto stored = f.raw()->select(
      "SELECT sort, COUNT(*) AS n FROM local_browse_category_sorts WHERE category_id = 'big' AND "
      "type = 'movie' GROUP BY sort ORDER BY sort");
  ASSERT_EQ(stored.size(), 3u);  // no item carries the other keys
  EXPECT_EQ(stored[0].at("sort").asText(), "source_order");
  EXPECT_EQ(stored[1].at("sort").asText(), "title_asc");
  EXPECT_EQ(stored[2].at("sort").asText(), "title_desc");
  // Each order lists the whole category. Only 337 of the films have a TMDB title, but those
  // without one are still given a place in the title orders.
  for (size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(stored[i].at("n").asInt(), 1010);
  // The titles are padded to four digits, so text order agrees with number order and T0992 is the
  // lowest. Film f1009 has no title, as 1009 is not divisible by 3, and films without one do not
  // come ahead of f1008 here.
  const auto first = f.raw()->select(
      "SELECT channel_id FROM local_browse_category_sorts WHERE category_id = 'big' AND sort = "
      "'title_asc' AND position = 1");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].at("channel_id").asText(), "f1008");  // the lowest title
  // A TMDB title written later notes the category; an unchanged one does not.
  f.raw()->executeScript("UPDATE local_channels SET tmdb_title = tmdb_title WHERE id = 'f3'");
  // SQLite fires an update trigger even when the value stays the same, so the trigger has to
  // compare the old value with the new one. Otherwise each sync that rewrites equal titles would
  // mark the category for rebuilding.
  EXPECT_EQ(f.scalar("SELECT count(*) FROM local_browse_dirty_categories"), 0);
  // Film f4 had no title, so this goes from NULL to 'A'. The comparison must treat NULL as
  // different from a value; a plain <> would yield NULL and miss the change.
  f.raw()->executeScript("UPDATE local_channels SET tmdb_title = 'A' WHERE id = 'f4'");
  EXPECT_EQ(f.scalar("SELECT count(*) FROM local_browse_dirty_categories WHERE category_id = "
                     "'big'"),
            1);
}

// The planted start index has the current name but only three columns. An upgrade that created it
// only if absent would keep the narrow one, so it must be dropped first; the count of 4 indexed
// columns in expectCurrentSchema tells the two apart.
TEST(SchemaUpgrade, Version40IndexesTheGuideEndsAndKeepsItsRows) {
  LocalDbFixture f;
  currentLayoutAt(f, 40,
                  "DROP INDEX idx_epg_source_tvg_long; DROP INDEX idx_epg_source_tvg_start; "
                  "CREATE INDEX idx_epg_source_tvg_start ON local_epg_programs(source_id, "
                  "tvg_id, start_time);");
  // Added after the version was set back, so the row lies in the table while the indexes are built
  // over it.
  f.raw()->executeScript(
      "INSERT INTO local_epg_programs (id, source_id, tvg_id, title, start_time, end_time) "
      "VALUES ('p1', 's1', 'news', 'Headlines', 1000, 4600)");
  f.openOnce();
  expectCurrentSchema(f);
  // Building the indexes must leave the guide data alone: the one programme is still stored.
  EXPECT_EQ(f.scalar("SELECT count(*) FROM local_epg_programs"), 1);
}

TEST(SchemaUpgrade, NewerFileIsStampedCurrentWithoutAnyStep) {
  LocalDbFixture f;
  // Version 43 is one above the current 42. Opening such a file neither fails nor wipes it; it
  // only writes the lower number.
  currentLayoutAt(f, 43);
  // The dump includes the SQL text of each table, index and trigger, so even an object dropped and
  // created again in another form would show up as a difference.
  const auto before = f.raw()->select("SELECT type, name, sql FROM sqlite_master ORDER BY name");
  f.openOnce();
  EXPECT_EQ(f.scalar("PRAGMA user_version"), 42);
  EXPECT_EQ(f.raw()->select("SELECT type, name, sql FROM sqlite_master ORDER BY name"), before);
}

// Shows what a failure in the middle of the chain leaves behind. Steps before the failing one keep
// their effect, but the stored version moves only when the whole chain has succeeded.
TEST(SchemaUpgrade, FailedStepKeepsOldVersionAndNextOpeningCompletes) {
  LocalDbFixture f;
  // A view where step 32 creates and fills a table makes that step fail.
  runScript(f, {kVersion10, "CREATE VIEW local_source_content_sync_states AS SELECT 1 AS x;"});
  {
    auto db = f.open();
    // Opening does not throw by itself; the upgrade error reaches the caller through the first
    // query. The database is then closed before the file is inspected.
    EXPECT_THROW(test::await(db->select("SELECT 1")), db::SqliteException);
    test::await(db->close());
  }
  // The next opening reads version 10 again although the channel table already has all its
  // columns, so the steps must tolerate meeting their own earlier results.
  EXPECT_EQ(f.scalar("PRAGMA user_version"), 10);
  EXPECT_EQ(f.columns("local_channels"), allColumnsOfChannels());  // earlier steps stayed
  EXPECT_TRUE(f.telemetry.exceptions().empty());  // the upgrade has no telemetry wrapper

  // Once the view is gone its name is free for the table that step 32 creates, and an ordinary
  // opening completes the upgrade.
  f.raw()->executeScript("DROP VIEW local_source_content_sync_states");
  f.openOnce();
  expectCurrentSchema(f);
  // Going through the earlier steps a second time neither loses nor doubles the two channels.
  EXPECT_EQ(f.scalar("SELECT count(*) FROM local_channels"), 2);
  // One source with three content types gives 3 rows, so the failed attempt left none behind that
  // would be counted twice.
  EXPECT_EQ(f.scalar("SELECT count(*) FROM local_source_content_sync_states"), 3);
}

}  // namespace
}  // namespace ombrix
