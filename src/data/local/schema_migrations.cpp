/*
 * Reads the file's stored version, then either creates the schema, climbs the upgrade steps from
 * that version, or goes straight to the opening checks, and stamps the current version last. The
 * upgrade steps compare the starting version with their own number, so a file at 30 runs those for
 * 31 and later in order. Because a failed run starts again from the old version, steps look up
 * existing columns and use IF NOT EXISTS before changing anything. The search table mirrors
 * local_channels by rowid through three triggers, so code that rebuilds or bulk-fills either one
 * has to handle the triggers as well.
 */
#include "data/local/schema_migrations.h"

#include "data/local/repositories/local_epg_repository.h"

#include <QDebug>
#include <QLoggingCategory>

#include "data/local/browse_category_previews.h"
#include "data/local/browse_title_order.h"
#include "data/local/db/connection.h"
#include "data/local/db/database.h"
#include "data/local/db/scoped_transaction.h"
#include "data/local/db/sqlite_error.h"
#include "data/local/tables/all_tables.h"
#include "runtime/telemetry/telemetry.h"

namespace ombrix {

namespace {

// FTS5 keeps a virtual table's data in these ordinary tables. Dropping the virtual table removes
// them with it; dropping them by name also clears any left behind without it.
constexpr const char* kFtsShadowTables[] = {
    "local_channels_fts_data", "local_channels_fts_idx", "local_channels_fts_docsize",
    "local_channels_fts_config", "local_channels_fts_content"};

// channel_id is stored but not searchable. The prefix option keeps extra indexes for beginnings of
// 2, 3 and 4 characters, so a search for "new*" finds its terms without scanning a range of the
// main index.
constexpr const char* kCreateFtsTable =
    "CREATE VIRTUAL TABLE IF NOT EXISTS local_channels_fts USING fts5(  channel_id UNINDEXED,  "
    "search_name,  tokenize='unicode61',  prefix='2 3 4')";
// Entries take the rowid of their channel, which is how the triggers find them again. OR IGNORE
// leaves an entry that already exists as it is, so seeding fills gaps but does not refresh changed
// names.
constexpr const char* kSeedFts =
    "INSERT OR IGNORE INTO local_channels_fts(rowid, channel_id, search_name) SELECT rowid, id, "
    "search_name FROM local_channels WHERE search_name IS NOT NULL";
constexpr const char* kCreateFtsInsertTrigger =
    "CREATE TRIGGER IF NOT EXISTS local_channels_fts_ai AFTER INSERT ON local_channels BEGIN   "
    "INSERT OR REPLACE INTO local_channels_fts(rowid, channel_id, search_name)   VALUES "
    "(new.rowid, new.id, new.search_name); END";
constexpr const char* kCreateFtsDeleteTrigger =
    "CREATE TRIGGER IF NOT EXISTS local_channels_fts_ad AFTER DELETE ON local_channels BEGIN   "
    "DELETE FROM local_channels_fts WHERE rowid = old.rowid; END";
// Deleting by the old rowid and inserting by the new one leaves no stale entry when an update
// changes the rowid itself.
constexpr const char* kCreateFtsUpdateTrigger =
    "CREATE TRIGGER IF NOT EXISTS local_channels_fts_au AFTER UPDATE ON local_channels BEGIN   "
    "DELETE FROM local_channels_fts WHERE rowid = old.rowid;   INSERT OR REPLACE INTO "
    "local_channels_fts(rowid, channel_id, search_name)   VALUES (new.rowid, new.id, "
    "new.search_name); END";

// The cross join turns one source row into three: a source with a count of 120 gets a live, a
// movie and a series row, each holding 120, and a null count becomes 0. Rows already present for a
// source and type win. It reads provider_payload_hash, so it must run after the step that adds
// that column.
constexpr const char* kCopySyncStatesPerContentType =
    "            INSERT OR IGNORE INTO local_source_content_sync_states\n"
    "              (source_id, content_type, last_sync_at, items_count, payload_hash)\n"
    "            SELECT source_id, content_type, last_sync_at,\n"
    "                   COALESCE(last_sync_items_count, 0), provider_payload_hash\n"
    "            FROM local_source_sync_states\n"
    "            CROSS JOIN (\n"
    "              SELECT 'live' AS content_type\n"
    "              UNION ALL SELECT 'movie'\n"
    "              UNION ALL SELECT 'series'\n"
    "            )\n"
    "          ";

template <typename Spec>
void createTable(db::Connection& c, const Spec& spec) {
  c.executeScript(db::createTableSql(spec));
}

// Adds `column` of `spec` unless `present` already names it.
template <typename Spec>
void addColumnIfMissing(db::Connection& c, const Spec& spec, const std::set<std::string>& present,
                        std::string_view column) {
  // `present` is a snapshot taken by the caller and is not updated here. Asking twice for one
  // column with the same set would repeat the ALTER TABLE, which SQLite refuses as a duplicate
  // column.
  if (present.count(std::string(column))) return;
  c.executeScript(db::addColumnSql(spec, column));
}

}  // namespace

SchemaMigrations::SchemaMigrations(db::Connection& connection, Telemetry& telemetry)
    : connection_(connection), telemetry_(telemetry) {}

void SchemaMigrations::exec(const std::string& sql) { connection_.executeScript(sql); }

// An existing table gains just the named columns; others it lacks are left to their own steps. A
// table created here has the current definition, so later steps find their columns already there.
template <typename Spec>
void SchemaMigrations::createOrAddColumns(const Spec& spec,
                                          std::initializer_list<std::string_view> columns) {
  const std::set<std::string> present = columnNames(std::string(spec.name));
  if (present.empty()) {
    createTable(connection_, spec);
    return;
  }
  for (const std::string_view column : columns) {
    addColumnIfMissing(connection_, spec, present, column);
  }
}

// Leaves a breadcrumb before the action starts, so the phase is known even if the action never
// returns. Exceptions not derived from std::exception pass through without a report.
template <typename Action>
void SchemaMigrations::runDatabasePhase(const std::string& phase, Action action) {
  const std::string schema = std::to_string(kSchemaVersion);
  telemetry_.breadcrumb("database", phase, {{"engine", "native"}, {"schema", schema}});
  try {
    action();
  } catch (const std::exception& e) {
    telemetry_.captureException(
        e.what(), {}, std::string("local database phase failed"),
        {{"feature", "local_database"}, {"database.phase", phase}, {"database.engine", "native"}},
        {{"local_database",
          {{"phase", phase},
           {"engine", "native"},
           {"expected_schema", schema},
           {"is_tvos", "false"}}}});
    // Rethrowing the same exception keeps run() from reaching the version stamp.
    throw;
  }
}

void SchemaMigrations::run() {
  const int stored = static_cast<int>(connection_.select("PRAGMA user_version")[0][0].asInt());
  // SQLite reports user_version 0 for a file that was never stamped, which is taken to mean a new
  // one.
  if (stored == 0) {
    runDatabasePhase("on_create", [this] { onCreate(); });
  } else if (stored != kSchemaVersion) {
    if (stored > kSchemaVersion) {
      qCWarning(lcDb).noquote() << QStringLiteral(
                                       "[db] file schema version %1 is newer than this build's %2; "
                                       "opening it as version %2")
                                       .arg(stored)
                                       .arg(kSchemaVersion);
    }
    // For a newer file no step applies, since `from` is above all their numbers: a file at 43
    // passes through unchanged and is stamped 42 below.
    onUpgrade(stored);
  }
  // Runs at each opening, also when the version already matches, because foreign key enforcement
  // belongs to the connection and is not stored in the file.
  runDatabasePhase("before_open", [this] { beforeOpen(); });
  if (stored != kSchemaVersion) {
    exec("PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";");
  }
}

// Reads the table as it is now, so a set kept across a later ALTER TABLE or rebuild is out of
// date.
std::set<std::string> SchemaMigrations::columnNames(const std::string& table) {
  // Table names here are fixed identifiers of this schema, never outside input.
  const db::ResultSet rs = connection_.select("PRAGMA table_info(" + table + ")");
  std::set<std::string> names;
  const int nameColumn = rs.columnIndex("name");
  for (size_t i = 0; i < rs.size(); ++i)
    names.insert(rs.cell(i, static_cast<size_t>(nameColumn)).asText());
  return names;
}

void SchemaMigrations::createAllTables() {
  // The fold expression creates the tables one by one in the order of the `allTables` tuple.
  std::apply([this](const auto&... spec) { (createTable(connection_, spec), ...); }, allTables);
}

// Tables come first because the indexes and triggers need them. The version 10 indexes must
// precede the version 41 ones, which replace the three-column guide index with a four-column one.
// ANALYZE is last so that it sees all the indexes.
void SchemaMigrations::createCurrentSchema() {
  createAllTables();
  createV10Indexes();
  createV12Indexes();
  createV15Indexes();
  createV31Indexes();
  createV41Indexes();
  createFts5(connection_);
  BrowseTitleOrder::createSchema(connection_);
  BrowseTitleOrder::refreshStale(connection_);
  exec("ANALYZE");
}

void SchemaMigrations::onCreate() {
  // The mode has to be settled before tables exist; afterwards a change would need a VACUUM of a
  // filled file. SQLite reports INCREMENTAL as 2. VACUUM cannot run inside a transaction, so this
  // method must not be called in one.
  exec("PRAGMA auto_vacuum = INCREMENTAL");
  // The connection is already in WAL mode, which has written the file header;
  // the mode then only takes effect through a VACUUM (instant on an empty file).
  if (connection_.select("PRAGMA auto_vacuum")[0][0].asInt() != 2) exec("VACUUM");
  createCurrentSchema();
}

// Kept apart from the other version 10 indexes because the rebuild of local_channels at step 19
// needs these again. The partial ones serve a query whose condition rules out null, as `tmdb_id =
// ?` does.
void SchemaMigrations::createV10ChannelIndexes() {
  exec(
      "CREATE INDEX IF NOT EXISTS idx_channels_source_type_order ON local_channels(source_id, "
      "type, source_order)");
  exec(
      "CREATE INDEX IF NOT EXISTS idx_channels_type_tmdb ON local_channels(type, tmdb_id) WHERE "
      "tmdb_id IS NOT NULL");
  exec("CREATE INDEX IF NOT EXISTS idx_channels_added_at ON local_channels(added_at DESC)");
  exec(
      "CREATE INDEX IF NOT EXISTS idx_channels_tvg_id ON local_channels(tvg_id) WHERE tvg_id IS "
      "NOT NULL");
}

void SchemaMigrations::createV10Indexes() {
  createV10ChannelIndexes();
  exec(
      "CREATE INDEX IF NOT EXISTS idx_categories_source_order ON local_categories(source_id, "
      "type, display_order)");
  exec("DROP INDEX IF EXISTS idx_channel_categories_channel");
  // IF NOT EXISTS compares the name alone, so a wider index already stored under this name is
  // kept.
  exec(
      "CREATE INDEX IF NOT EXISTS idx_epg_source_tvg_start ON local_epg_programs(source_id, "
      "tvg_id, start_time)");
}

void SchemaMigrations::createV12Indexes() {
  exec(
      "CREATE INDEX IF NOT EXISTS idx_channels_type_cleaned_year ON local_channels(type, "
      "cleaned_name, year)");
}

void SchemaMigrations::createV15Indexes() {
  // Covers live rows only, so a query has to state type = 'live' for SQLite to use it.
  exec(
      "CREATE INDEX IF NOT EXISTS idx_channels_live_group ON local_channels(source_id, "
      "live_group_key) WHERE type = 'live'");
}

void SchemaMigrations::createV31Indexes() {
  const auto present = connection_.select(
      "SELECT 1 AS present FROM sqlite_master WHERE type = 'table' AND name = "
      "'local_channel_categories'");
  // Creating an index on a missing table would throw and stop the upgrade.
  if (present.empty()) return;
  // With all three columns in the index, a category's channels and their user order can be read
  // without touching the table.
  exec(
      "CREATE INDEX IF NOT EXISTS idx_channel_categories_category ON "
      "local_channel_categories(category_id, channel_id, user_order)");
}

// The guide's coverage reads the latest end of each channel from the start
// index alone: the index carries the end, and the few programmes longer than
// LocalEpgRepository::kLongProgrammeSeconds have a small index of their own
// (the rest end at most that long after their start).
void SchemaMigrations::createV41Indexes() {
  const auto columns = connection_.select("PRAGMA index_info(idx_epg_source_tvg_start)");
  // index_info gives one row per indexed column and none for an unknown index, so this catches
  // both a missing index (0) and the earlier shape (3). The drop is needed because creating under
  // the same name would fail.
  if (columns.size() < 4) {
    exec("DROP INDEX IF EXISTS idx_epg_source_tvg_start");
    exec(
        "CREATE INDEX idx_epg_source_tvg_start ON local_epg_programs(source_id, tvg_id, "
        "start_time, end_time)");
  }
  // The threshold becomes part of the stored index, and IF NOT EXISTS keeps an existing one. A
  // change of the constant therefore needs a step that drops this index. SQLite uses a partial
  // index when the query's own condition implies the indexed one.
  exec(
      "CREATE INDEX IF NOT EXISTS idx_epg_source_tvg_long ON local_epg_programs(source_id, "
      "tvg_id, end_time) WHERE end_time - start_time > " +
      std::to_string(LocalEpgRepository::kLongProgrammeSeconds));
}

void SchemaMigrations::createFts5Triggers(db::Connection& c) {
  c.executeScript(kCreateFtsInsertTrigger);
  c.executeScript(kCreateFtsDeleteTrigger);
  c.executeScript(kCreateFtsUpdateTrigger);
}

// Until the triggers are created again, changes to local_channels do not reach the search table.
void SchemaMigrations::dropFts5Triggers(db::Connection& c) {
  // Named in main, as the link triggers are (BrowseCategoryPreviews).
  c.executeScript("DROP TRIGGER IF EXISTS main.local_channels_fts_ai");
  c.executeScript("DROP TRIGGER IF EXISTS main.local_channels_fts_ad");
  c.executeScript("DROP TRIGGER IF EXISTS main.local_channels_fts_au");
}

// FTS5 takes its commands as inserts into the column named after the table, with the value in
// `rank`. This changes a setting and adds no row.
void SchemaMigrations::setFts5HashSize(db::Connection& c, int64_t bytes) {
  c.execute("INSERT INTO local_channels_fts(local_channels_fts, rank) VALUES ('hashsize', ?)",
            db::args(bytes));
}

void SchemaMigrations::createFts5Table(db::Connection& c) { c.executeScript(kCreateFtsTable); }

// Seeding picks up the channels already stored and the triggers follow changes from then on.
// Running it again is harmless to existing entries.
void SchemaMigrations::createFts5(db::Connection& c) {
  c.executeScript(kCreateFtsTable);
  c.executeScript(kSeedFts);
  createFts5Triggers(c);
}

// The triggers go first: one that outlived the table would make the next write to local_channels
// fail.
void SchemaMigrations::dropFts5(db::Connection& c) {
  dropFts5Triggers(c);
  c.executeScript("DROP TABLE IF EXISTS local_channels_fts");
  for (const char* shadow : kFtsShadowTables) {
    c.executeScript(std::string("DROP TABLE IF EXISTS ") + shadow);
  }
}

// Discards the stored channels, categories, guide programmes and account state of a file too old
// for the upgrade steps. Dropping a table also drops its own triggers without firing them, so the
// search triggers vanish with local_channels; the names at the end are removed wherever they are
// attached.
void SchemaMigrations::wipeLegacyTables() {
  exec("DROP TABLE IF EXISTS local_channels_fts");
  for (const char* shadow : kFtsShadowTables) exec(std::string("DROP TABLE IF EXISTS ") + shadow);
  exec("DROP TABLE IF EXISTS local_tmdb_metadata_cache");
  exec("DROP TABLE IF EXISTS local_tmdb_metadata_cache_v5");
  exec("DROP TABLE IF EXISTS local_source_migration_states");
  for (const char* t : {"local_channel_categories", "local_categories", "local_epg_programs",
                        "local_channels", "local_account_state"}) {
    exec(std::string("DROP TABLE IF EXISTS ") + t);
  }
  for (const char* t : {"local_channels_ai", "local_channels_ad", "local_channels_au",
                        "local_tmdb_cache_aiu", "local_tmdb_cache_au", "local_tmdb_cache_ad"}) {
    exec(std::string("DROP TRIGGER IF EXISTS ") + t);
  }
}

// Versions up to 9 are emptied and built anew, and the return keeps them out of the steps, whose
// work the current schema already contains. From 10 on, the channel tables go first because later
// steps read and extend them.
void SchemaMigrations::onUpgrade(int from) {
  if (from <= 9) {
    wipeLegacyTables();
    createCurrentSchema();
    return;
  }
  upgradeChannelTables(from);
  upgradeLaterTables(from);
}

void SchemaMigrations::upgradeChannelTables(int from) {
  const auto& channels = localChannelsTable;
  // Taken once, before any step, and not refreshed. That suffices for columns added one time each,
  // but it no longer describes the table after the rebuild at step 19.
  const std::set<std::string> c = columnNames("local_channels");
  if (from < 11) {
    addColumnIfMissing(connection_, channels, c, "tv_archive");
    addColumnIfMissing(connection_, channels, c, "tv_archive_duration");
  }
  if (from < 12) createV12Indexes();
  if (from < 13) addColumnIfMissing(connection_, channels, c, "container_extension");
  if (from < 14) addColumnIfMissing(connection_, channels, c, "search_name");
  if (from < 15) {
    // The index below names this column, so the column has to exist first.
    addColumnIfMissing(connection_, channels, c, "live_group_key");
    createV15Indexes();
  }
  if (from < 18) {
    // A file without the table gets it whole at step 26.
    const auto present = columnNames("local_source_sync_states");
    if (!present.empty()) {
      addColumnIfMissing(connection_, localSourceSyncStatesTable, present, "supports_hls");
    }
  }
  // Seeding reads search_name, which step 14 added above.
  if (from < 17) createFts5(connection_);
  if (from < 19) {
    // The rebuild recreates whatever triggers it finds stored for local_channels. Removing these
    // first keeps them out of that copy; createFts5 below makes them again, together with a
    // freshly seeded table.
    dropFts5Triggers(connection_);
    exec("DROP TABLE IF EXISTS local_channels_fts");
    rebuildLocalChannels();
    // The rebuild has already restored the indexes the file had, so these calls add just the
    // missing ones.
    createV10ChannelIndexes();
    createV12Indexes();
    createV15Indexes();
    createFts5(connection_);
  }
  // A file below 19 got this column from the rebuild, which uses the current definition. `c`
  // predates that and does not list it, so without the lower bound a file from 15 would try to add
  // it twice. The same bound guards the steps for 21 and 23.
  if (from >= 19 && from < 20) addColumnIfMissing(connection_, channels, c, "tmdb_validated_at");
  if (from >= 19 && from < 21) {
    addColumnIfMissing(connection_, channels, c, "tmdb_certification_age");
    addColumnIfMissing(connection_, channels, c, "tmdb_is_kids_safe");
    addColumnIfMissing(connection_, channels, c, "tmdb_genres");
  }
  if (from < 22) {
    createTable(connection_, localChannelOrderTable);
    createTable(connection_, localChannelUserStateTable);
  }
  if (from < 23) {
    if (from >= 19) {
      addColumnIfMissing(connection_, channels, c, "user_rename");
      addColumnIfMissing(connection_, channels, c, "is_hidden");
    }
    createOrAddColumns(localChannelCategoriesTable, {"user_order"});
    // is_hidden exists by now on both paths, through the rebuild or the addition above.
    exec(
        "CREATE INDEX IF NOT EXISTS idx_local_channels_hidden ON local_channels(source_id, "
        "is_hidden) WHERE is_hidden = 1");
  }
}

// Unlike the channel steps, these read a table's columns when they need them, so they also see
// what earlier steps or a whole-table creation have added.
void SchemaMigrations::upgradeLaterTables(int from) {
  const auto& channels = localChannelsTable;
  if (from < 24) {
    createTable(connection_, localChannelProfileOrderTable);
    createTable(connection_, localAppMetaTable);
  }
  if (from < 25) {
    // If the guide table is created here, it already has the columns of steps 35 and 37, which
    // then change nothing.
    createOrAddColumns(localEpgProgramsTable, {"category", "icon_url"});
  }
  if (from < 26) {
    // Makes sure the table exists before steps 29 and 30 add to it; with no table, their empty
    // column set would lead to an ALTER TABLE that fails.
    createOrAddColumns(localSourceSyncStatesTable, {"last_synced_definition_version"});
  }
  if (from < 27) {
    createTable(connection_, localStremioAddonsTable);
    createTable(connection_, localStremioCatalogCacheTable);
    createTable(connection_, localStremioMetaCacheTable);
  }
  if (from < 28) {
    addColumnIfMissing(connection_, channels, columnNames("local_channels"), "content_hash");
  }
  if (from < 29) {
    addColumnIfMissing(connection_, localSourceSyncStatesTable,
                       columnNames("local_source_sync_states"), "catalogue_hash");
  }
  if (from < 30) {
    addColumnIfMissing(connection_, localSourceSyncStatesTable,
                       columnNames("local_source_sync_states"), "provider_payload_hash");
  }
  if (from < 31) createV31Indexes();
  if (from < 32) {
    createTable(connection_, localSourceContentSyncStatesTable);
    // The copy needs the older table to select from; without it the new table stays empty.
    if (!columnNames("local_source_sync_states").empty()) exec(kCopySyncStatesPerContentType);
  }
  if (from < 33) {
    addColumnIfMissing(connection_, localSourceContentSyncStatesTable,
                       columnNames("local_source_content_sync_states"), "provider_items_count");
  }
  if (from < 34) {
    // One reading serves the whole loop because the listed names differ.
    const auto present = columnNames("local_channels");
    for (const char* col : {"tmdb_popularity", "tmdb_rating", "tmdb_vote_count",
                            "tmdb_release_date", "tmdb_title", "tmdb_sort_hydrated_at"}) {
      addColumnIfMissing(connection_, channels, present, col);
    }
  }
  if (from < 35) {
    addColumnIfMissing(connection_, localEpgProgramsTable, columnNames("local_epg_programs"),
                       "catchup_id");
  }
  if (from < 36) {
    createOrAddColumns(localSourceSyncStatesTable, {"last_synced_connection_version"});
  }
  if (from < 37) {
    createOrAddColumns(localEpgProgramsTable, {"star_rating", "is_premiere"});
  }
  if (from < 38) {
    // The stored browse order, built once from the rows the file holds.
    BrowseTitleOrder::createSchema(connection_);
    BrowseTitleOrder::refreshStale(connection_);
  }
  if (from < 39) {
    // The categories' stored previews, noted by the browse order's triggers
    // written anew, built once from the links the file holds.
    BrowseTitleOrder::dropTriggers(connection_);
    BrowseTitleOrder::createSchema(connection_);
    BrowseCategoryPreviews::noteAll(connection_);
    BrowseTitleOrder::refreshStale(connection_);
  }
  // A file at 38 ran these same calls in the step above, while one at 40 runs them here.
  if (from >= 39 && from < 42) {
    // The categories' stored orders and sorts, built once from the links the
    // file holds (an older file built them with its previews above).
    BrowseTitleOrder::createSchema(connection_);
    BrowseCategoryPreviews::noteAll(connection_);
    BrowseTitleOrder::refreshStale(connection_);
  }
  if (from < 41) createV41Indexes();
}

// Re-creates local_channels with its current definition, copying every current
// column the old table has (and the row ids), and restores its indexes and
// triggers from their stored SQL. One transaction, foreign keys off meanwhile.
void SchemaMigrations::rebuildLocalChannels() {
  const auto& spec = localChannelsTable;
  const auto old = columnNames("local_channels");
  std::string copied;
  // Builds one quoted list, such as "id", "name", used on both sides of the copy so that values
  // line up by name. Columns the current definition no longer has are dropped. A missing required
  // column stops the rebuild here, before anything has changed.
  db::forEachColumn(spec, [&](const auto& col) {
    const std::string name(col.info.name);
    if (old.count(name)) {
      copied += (copied.empty() ? "" : ", ") + db::quoted(name);
    } else if (col.info.requiredOnInsert()) {
      throw db::SqliteException(
          1, "cannot rebuild local_channels: required column " + name + " is missing");
    }
  });
  const bool foreignKeys = connection_.select("PRAGMA foreign_keys")[0][0].asInt() != 0;
  if (foreignKeys) exec("PRAGMA foreign_keys = OFF");
  try {
    auto transaction = db::ScopedTransaction::begin(connection_);
    // Read before the drop, which removes these objects from sqlite_master. Entries with null SQL
    // are the automatic indexes of key and unique constraints, and the new table brings its own.
    const auto objects = connection_.select(
        "SELECT sql FROM sqlite_master WHERE tbl_name = 'local_channels' AND type IN ('index', "
        "'trigger') AND sql IS NOT NULL");
    exec(db::createTableSql(spec, "tmp_for_copy_local_channels"));
    exec("INSERT INTO \"tmp_for_copy_local_channels\" (rowid, " + copied + ") SELECT rowid, " +
         copied + " FROM \"local_channels\"");
    // Dropping the old table before renaming the copy matters: renaming the old one out of the way
    // could rewrite references in other tables to its temporary name.
    exec("DROP TABLE \"local_channels\"");
    exec("ALTER TABLE \"tmp_for_copy_local_channels\" RENAME TO \"local_channels\"");
    // The stored statements name local_channels, so they can run only after the rename.
    for (size_t i = 0; i < objects.size(); ++i) exec(objects.cell(i, 0).asText());
    transaction.commit();
  } catch (...) {
    if (foreignKeys) exec("PRAGMA foreign_keys = ON");
    throw;
  }
  if (foreignKeys) exec("PRAGMA foreign_keys = ON");
}

// The journal mode is only read for the log, so a failure there is swallowed. The foreign key
// switch stands outside the try block, and its failure stops the opening.
void SchemaMigrations::beforeOpen() {
  try {
    const auto rs = connection_.select("PRAGMA journal_mode");
    if (!rs.empty()) {
      const db::SqlValue* mode = rs.row(0).find("journal_mode");
      if (mode && !mode->isNull()) {
        const QString text = QString::fromStdString(mode->asText());
        if (text.toLower() != "wal") {
          qCDebug(lcDb).noquote() << "[db] WAL not applied, journal_mode=" + text +
                                         " (VFS unsupported?)";
        }
      }
    }
  } catch (const std::exception& e) {
    qCDebug(lcDb).noquote() << "[db] journal_mode read failed: " << e.what();
  }
  exec("PRAGMA foreign_keys = ON");
}

}  // namespace ombrix
