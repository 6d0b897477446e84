/*
 * Builds catalogue input for publication tests and turns the resulting tables into comparable
 * text. `ScratchCatalogue` stages items, categories and links in a separate SQLite file, between
 * `begin` and `commit`, for a publication to read. The text helpers then dump rows, full-text
 * matches and schema of the local database, so that two databases, or one before and after, can be
 * compared as strings. `ftsMatchesRows` and `triggerCount` check the full-text table against the
 * items it indexes and the triggers that belong to it.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../local_db_test_support.h"
#include "data/local/db/connection.h"
#include "data/local/repositories/catalogue_scratch_file.h"
#include "data/local/repositories/local_category_repository.h"
#include "data/local/repositories/local_channel_repository.h"

namespace ombrix::test {

// A catalogue item companion with the usual values filled in.
inline LocalChannelsRowPatch item(const std::string& id, const std::string& ref,
                                  const std::string& type, const std::string& name,
                                  const std::string& sourceId = "src") {
  // The one name serves as raw, cleaned and search name; a test that needs them to differ sets the
  // field on the returned patch.
  auto c = LocalChannelsRowPatch::insert(id, sourceId, ref, type, name, name, 0);
  c.searchName = name;
  c.quality = "HD";
  return c;
}

// The rows each of `queries` reads, a line each of its cells, the times of
// writing (created_at, updated_at) aside. A query with "?1" is given
// `firstArgument` for it.
inline std::string rowsText(AppDatabase& db, std::initializer_list<const char*> queries,
                            int64_t firstArgument = 0) {
  std::string out;
  for (const char* sql : queries) {
    const std::string text = sql;
    // The argument is passed just to queries that mention it, since SQLite refuses to bind a
    // parameter that a statement doesn't have.
    const auto rs =
        await(text.find("?1") == std::string::npos ? db.select(text)
                                                   : db.select(text, db::args(firstArgument)));
    for (size_t r = 0; r < rs.size(); ++r) {
      for (size_t c = 0; c < rs.columns().size(); ++c) {
        const std::string& column = rs.columns()[c];
        // Columns are skipped by their result name, so a query that renames a time column with AS
        // would bring it back into the text.
        if (column == "created_at" || column == "updated_at") continue;
        out += rs.cell(r, c).debugText() + "|";
      }
      // A query that reads no rows adds nothing, not even an empty line.
      out += "\n";
    }
  }
  return out;
}

// The full-text matches of each of `queries`, with their row ids, item ids
// and ranks, in rank order.
inline std::string fullTextMatchesText(AppDatabase& db,
                                       std::initializer_list<const char*> queries) {
  std::string out;
  for (const char* query : queries) {
    // bm25 gives better matches lower numbers, so ascending rank puts the best first, and rowid
    // settles ties to keep the text repeatable. The score depends on how many rows are indexed and
    // how long they are, so equal text also means that the index statistics agree.
    const auto rs = await(db.select(
        "SELECT rowid, channel_id, bm25(local_channels_fts) FROM local_channels_fts WHERE "
        "local_channels_fts MATCH ? ORDER BY rank, rowid",
        db::args(query)));
    // The count line stays even when nothing matches, so an empty result remains visible in a
    // comparison.
    out += std::string(query) + ":" + std::to_string(rs.size()) + "\n";
    for (size_t r = 0; r < rs.size(); ++r) {
      out += rs.cell(r, 0).debugText() + "|" + rs.cell(r, 1).debugText() + "|" +
             rs.cell(r, 2).debugText() + "\n";
    }
  }
  return out;
}

// Everything a publication writes or derives: items, categories, links, the
// full-text rows, the browse orders and the schema, the times of writing
// aside. `previews`: with the categories' previews and orders, and those
// noted to be built.
inline std::string publishedTablesText(AppDatabase& db, bool previews = true) {
  // The statistics tables that ANALYZE makes are left out. Root pages aren't selected either, so
  // two files laid out differently can still compare equal.
  static constexpr const char* kSchemaSql =
      "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_stat%' "
      "ORDER BY name";
  // `?1` stands as a whole WHERE condition: with 0 the preview, order and sort queries read no
  // rows, and the count of dirty categories reads 0. Several queries include rowid, so two
  // databases match only if their rows also got the same rowids.
  return rowsText(
      db,
      {
          "SELECT rowid, * FROM local_channels ORDER BY rowid",
          "SELECT * FROM local_categories ORDER BY id",
          "SELECT rowid, * FROM local_channel_categories ORDER BY rowid",
          "SELECT rowid, channel_id, search_name FROM local_channels_fts ORDER BY rowid",
          "SELECT * FROM local_browse_titles ORDER BY type, scope, group_key",
          "SELECT * FROM local_browse_title_state ORDER BY type, scope",
          "SELECT * FROM local_browse_category_previews WHERE ?1 ORDER BY 1, 2, 3, 4",
          "SELECT * FROM local_browse_category_order WHERE ?1 ORDER BY 1, 2, 3",
          "SELECT * FROM local_browse_category_sorts WHERE ?1 ORDER BY 1, 2, 3, 4",
          "SELECT count(*) FROM local_browse_dirty_titles",
          "SELECT count(*) FROM local_browse_dirty_categories WHERE ?1",
          kSchemaSql,
      },
      previews ? 1 : 0);
}

// Every row of `local_channels` with a search name has exactly one full-text
// row with its rowid, id and name; no named full-text row lacks its item, and
// no full-text row outlives a deleted item.
inline ::testing::AssertionResult ftsMatchesRows(AppDatabase& db) {
  auto count = [&](const char* sql) { return await(db.select(sql))[0][0].asInt(); };
  // Comparing the inner count with 1 catches both a lacking full-text row and a doubled one.
  const int64_t missing = count(
      "SELECT count(*) FROM local_channels c WHERE c.search_name IS NOT NULL AND (SELECT count(*) "
      "FROM local_channels_fts f WHERE f.rowid = c.rowid AND f.channel_id = c.id AND "
      "f.search_name = c.search_name) != 1");
  const int64_t named = count("SELECT count(*) FROM local_channels WHERE search_name IS NOT NULL");
  // The totals catch what the other two queries miss: an item whose search name became null but
  // whose full-text row kept the old one. The first query skips that item, and the last finds its
  // rowid present.
  const int64_t namedFts =
      count("SELECT count(*) FROM local_channels_fts WHERE search_name IS NOT NULL");
  // Full-text rows without a name count here too, so a deleted item may leave nothing behind.
  const int64_t orphans = count(
      "SELECT count(*) FROM local_channels_fts f WHERE NOT EXISTS (SELECT 1 FROM local_channels "
      "c WHERE c.rowid = f.rowid)");
  if (missing == 0 && named == namedFts && orphans == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << missing << " rows without their full-text row; " << namedFts
         << " named full-text rows for " << named << " named rows; " << orphans << " orphans";
}

// The sync writer tests expect 3 after a publication, whether it succeeded or failed.
inline int64_t triggerCount(AppDatabase& db) {
  return await(
             db.select("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name "
                       "LIKE 'local_channels_fts_%'"))[0][0]
      .asInt();
}

// A scratch catalogue file as the Xtream stager writes it.
class ScratchCatalogue {
 public:
  // Opening the same path again keeps what is there, as the tables are created only if absent.
  // With the journal off SQLite can't roll this file back, so a failed staging has to start over
  // with a new file.
  explicit ScratchCatalogue(const std::string& path, std::string sourceId = "src")
      : conn_(path), sourceId_(std::move(sourceId)) {
    // The inserts below give their values by position without naming columns, so a column added or
    // moved here must be added or moved in every VALUES list, also in tests that write through
    // `connection()`.
    conn_.executeScript(
        "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"
        "CREATE TABLE IF NOT EXISTS channels(run_id TEXT NOT NULL, parser_id TEXT PRIMARY KEY, "
        "source_id TEXT NOT NULL, source_local_ref TEXT NOT NULL, xtream_id INTEGER, type TEXT "
        "NOT NULL, raw_name TEXT NOT NULL, cleaned_name TEXT NOT NULL, search_name TEXT, "
        "live_group_key TEXT, year INTEGER, quality TEXT NOT NULL, source_poster_url TEXT, "
        "source_rating REAL, tmdb_id INTEGER, source_order INTEGER NOT NULL, tvg_id TEXT, "
        "stream_url TEXT, container_extension TEXT, tv_archive INTEGER NOT NULL, "
        "tv_archive_duration INTEGER NOT NULL, added_at INTEGER, category_order INTEGER NOT NULL, "
        "wire_order INTEGER NOT NULL, content_hash TEXT) WITHOUT ROWID;"
        "CREATE TABLE IF NOT EXISTS categories(run_id TEXT NOT NULL, id TEXT PRIMARY KEY, "
        "source_id TEXT NOT NULL, name TEXT NOT NULL, type TEXT NOT NULL, display_order INTEGER "
        "NOT NULL) WITHOUT ROWID;"
        "CREATE TABLE IF NOT EXISTS links(run_id TEXT NOT NULL, parser_channel_id TEXT NOT NULL, "
        "category_id TEXT NOT NULL, PRIMARY KEY(parser_channel_id, category_id)) WITHOUT ROWID;");
  }
  void begin() { conn_.execute("BEGIN"); }
  // A first load's staging leaves out the indexes a re-sync reads.
  void commit(bool withResyncIndexes = true) {
    // SQLite rejects COMMIT without an open transaction, so `begin` must come first. The indexes
    // are built after the rows are in, which costs less than updating them on every insert.
    conn_.execute("COMMIT");
    if (withResyncIndexes) conn_.executeScript(CatalogueScratchFile::resyncIndexesSql());
  }
  // `source_order` is staged as 0; the publication ranks by category order before wire order. Live
  // items staged with (1, 5) and (0, 9) thus end up with orders 1 and 0. The parser id is the
  // primary key, so staging it twice fails.
  void channel(const std::string& parserId, const std::string& ref, const std::string& type,
               const std::string& name, int64_t categoryOrder, int64_t wireOrder,
               std::optional<int64_t> tmdbId = {}) {
    db::Statement st = conn_.prepare(
        "INSERT INTO channels VALUES (?,?,?,?,NULL,?,?,?,?,NULL,NULL,'HD',NULL,NULL,?,0,NULL,"
        "NULL,'mp4',0,0,NULL,?,?,'direct-v1')");
    // The numbers count the question marks, not the columns: parameter 9 is the TMDB id, though
    // that is column 15. The source id also fills `run_id`.
    st.bindText(1, sourceId_).bindText(2, parserId).bindText(3, sourceId_).bindText(4, ref);
    st.bindText(5, type).bindText(6, name).bindText(7, name).bindText(8, name);
    st.bind(9, db::SqlValue(tmdbId));
    st.bindInt(10, categoryOrder).bindInt(11, wireOrder);
    st.run();
  }
  void category(const std::string& id, const std::string& name, const std::string& type,
                int64_t order) {
    conn_.execute("INSERT INTO categories VALUES (?,?,?,?,?,?)",
                  db::args(sourceId_, id, sourceId_, name, type, order));
  }
  // No foreign key ties a link to its item or category, so a test can stage a link to an item that
  // doesn't exist. Repeating the same pair breaks the primary key.
  void link(const std::string& parserId, const std::string& categoryId) {
    conn_.execute("INSERT INTO links VALUES (?,?,?)", db::args(sourceId_, parserId, categoryId));
  }
  // For rows that `channel` can't express, such as ones with years, ratings or their own content
  // hashes. Such writes join the transaction opened by `begin`.
  db::Connection& connection() { return conn_; }

 private:
  db::Connection conn_;
  std::string sourceId_;
};

}  // namespace ombrix::test
