#include "data/local/repositories/local_catalogue_sync_writer.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>

#include <QDebug>

#include "core/crypto/digest.h"
#include "core/errors.h"
#include "core/io/path_not_found_exception.h"
#include "data/local/app_database.h"
#include "data/local/repositories/sql_lists.h"
#include "data/local/schema_migrations.h"

namespace ombrix {

namespace {

constexpr const char* kDirectMarker = "direct-v1";

constexpr const char* kTempTables[] = {
    "CREATE TEMP TABLE IF NOT EXISTS _local_sync_channels(run_id TEXT NOT NULL, parser_id TEXT "
    "NOT NULL, source_id TEXT NOT NULL, source_local_ref TEXT NOT NULL, xtream_id INTEGER, type "
    "TEXT NOT NULL, raw_name TEXT NOT NULL, cleaned_name TEXT NOT NULL, search_name TEXT, "
    "live_group_key TEXT, year INTEGER, quality TEXT NOT NULL, source_poster_url TEXT, "
    "source_rating REAL, tmdb_id INTEGER, source_order INTEGER NOT NULL, tvg_id TEXT, stream_url "
    "TEXT, container_extension TEXT, tv_archive INTEGER NOT NULL, tv_archive_duration INTEGER NOT "
    "NULL, added_at INTEGER, category_order INTEGER NOT NULL, wire_order INTEGER NOT NULL, "
    "content_hash TEXT, PRIMARY KEY(run_id, parser_id)) WITHOUT ROWID",
    "CREATE INDEX IF NOT EXISTS _local_sync_channels_natural ON _local_sync_channels(run_id, "
    "type, source_local_ref)",
    "CREATE INDEX IF NOT EXISTS _local_sync_channels_xtream ON _local_sync_channels(run_id, type, "
    "xtream_id)",
    "CREATE TEMP TABLE IF NOT EXISTS _local_sync_categories(run_id TEXT NOT NULL, id TEXT NOT "
    "NULL, source_id TEXT NOT NULL, name TEXT NOT NULL, type TEXT NOT NULL, display_order INTEGER "
    "NOT NULL, PRIMARY KEY(run_id, id)) WITHOUT ROWID",
    "CREATE TEMP TABLE IF NOT EXISTS _local_sync_links(run_id TEXT NOT NULL, parser_channel_id "
    "TEXT NOT NULL, category_id TEXT NOT NULL, PRIMARY KEY(run_id, parser_channel_id, "
    "category_id)) WITHOUT ROWID",
    "CREATE TEMP TABLE IF NOT EXISTS _local_sync_hidden_categories(run_id TEXT NOT NULL, "
    "category_id TEXT NOT NULL, PRIMARY KEY(run_id, category_id)) WITHOUT ROWID",
    "CREATE TEMP TABLE IF NOT EXISTS _local_sync_changed_channels(run_id TEXT NOT NULL, type TEXT "
    "NOT NULL, source_local_ref TEXT NOT NULL, PRIMARY KEY(run_id,type,source_local_ref)) WITHOUT "
    "ROWID",
    "CREATE TEMP TABLE IF NOT EXISTS _local_sync_resolved_links(run_id TEXT NOT NULL, channel_id "
    "TEXT NOT NULL, category_id TEXT NOT NULL, PRIMARY KEY(run_id,channel_id,category_id)) "
    "WITHOUT ROWID",
};

// Staged item I differs from stored item T in what the provider sent. The
// order is not compared, a missing TMDB id never counts, and a content hash
// only when the incoming side has a real one.
std::string channelChangedPredicate(const std::string& i, const std::string& t) {
  std::string s;
  auto term = [&](const char* column) {
    if (!s.empty()) s += " OR ";
    s += t + "." + column + " IS NOT " + i + "." + column;
  };
  for (const char* c : {"xtream_id", "raw_name", "cleaned_name", "search_name", "live_group_key",
                        "year", "quality", "source_poster_url", "source_rating"}) {
    term(c);
  }
  s += " OR (" + i + ".tmdb_id IS NOT NULL AND " + t + ".tmdb_id IS NOT " + i + ".tmdb_id)";
  for (const char* c :
       {"tvg_id", "stream_url", "container_extension", "tv_archive", "tv_archive_duration",
        "added_at"}) {
    term(c);
  }
  s += " OR (" + i + ".content_hash IS NOT NULL AND " + i + ".content_hash != 'direct-v1' AND " +
       t + ".content_hash IS NOT " + i + ".content_hash)";
  return s;
}

std::string guardedTypeClause(const std::vector<std::string>& guarded) {
  if (guarded.empty()) return {};
  return "AND type NOT IN (" + placeholders(guarded.size()) + ") ";
}

std::map<std::string, int64_t> typeCounts(db::Connection& c, const std::string& table,
                                          const std::string& condition, const std::string& key) {
  db::ResultSet rs = c.select(
      "SELECT type, COUNT(*) AS count FROM " + table + " WHERE " + condition + " GROUP BY type",
      db::args(key));
  std::map<std::string, int64_t> out;
  for (size_t i = 0; i < rs.size(); ++i) out[rs[i][0].asText()] = rs[i][1].asInt();
  return out;
}

void deleteDerivedRows(db::Connection& c, const std::string& key) {
  c.execute("DELETE FROM _local_sync_resolved_links WHERE run_id = ?", db::args(key));
  c.execute("DELETE FROM _local_sync_changed_channels WHERE run_id = ?", db::args(key));
}

void deleteStagedRows(db::Connection& c, const std::string& runId) {
  deleteDerivedRows(c, runId);
  for (const char* table : {"_local_sync_hidden_categories", "_local_sync_links",
                            "_local_sync_categories", "_local_sync_channels"}) {
    c.execute(std::string("DELETE FROM ") + table + " WHERE run_id = ?", db::args(runId));
  }
}

// Times the steps of one reconciliation for the debug log.
class StepTimer {
 public:
  explicit StepTimer(const std::string& sourceId) : sourceId_(sourceId) {}
  void lap(const char* step) {
    const auto now = std::chrono::steady_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - last_).count();
    last_ = now;
    qDebug().noquote() << QString::fromStdString("[publishScratch] " + sourceId_ + ": " + step +
                                                 " in " + std::to_string(ms) + "ms");
  }

 private:
  std::string sourceId_;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

void detachScratch(db::Connection& c) {
  c.clearStatementCache();
  try {
    c.execute("DETACH DATABASE sync_scratch");
  } catch (...) {
  }
}

}  // namespace

LocalCatalogueSyncWriter::LocalCatalogueSyncWriter(AppDatabase& database,
                                                   std::vector<std::string> preservedTypes,
                                                   std::string sourceId, bool supportsUpdateFrom)
    : db_(database),
      sourceId_(std::move(sourceId)),
      supportsUpdateFrom_(supportsUpdateFrom),
      runId_(uuidV4()),
      tables_(stagingTables()) {
  for (auto& t : preservedTypes) {
    if (std::find(preservedTypes_.begin(), preservedTypes_.end(), t) == preservedTypes_.end()) {
      preservedTypes_.push_back(std::move(t));
    }
  }
}

LocalCatalogueSyncWriter::Tables LocalCatalogueSyncWriter::stagingTables() {
  return {"_local_sync_channels", "_local_sync_categories", "_local_sync_links"};
}

LocalCatalogueSyncWriter::Tables LocalCatalogueSyncWriter::scratchTables() {
  return {"sync_scratch.channels", "sync_scratch.categories", "sync_scratch.links"};
}

std::string LocalCatalogueSyncWriter::inputRunId() const {
  return tables_.channels == "_local_sync_channels" ? runId_ : sourceId_;
}

QCoro::Task<void> LocalCatalogueSyncWriter::begin() {
  auto job = [sourceId = sourceId_, runId = runId_](db::Connection& c) {
    for (const char* t : {"_local_sync_hidden_categories", "_local_sync_links",
                          "_local_sync_categories", "_local_sync_channels"}) {
      c.execute(std::string("DROP TABLE IF EXISTS main.") + t);
    }
    for (const char* sql : kTempTables) c.execute(sql);
    const db::SqlArgs source = db::args(sourceId);
    c.execute(
        "DELETE FROM _local_sync_hidden_categories WHERE run_id IN (SELECT run_id FROM "
        "_local_sync_channels WHERE source_id = ?)",
        source);
    c.execute(
        "DELETE FROM _local_sync_links WHERE run_id IN (SELECT run_id FROM _local_sync_channels "
        "WHERE source_id = ?)",
        source);
    c.execute("DELETE FROM _local_sync_categories WHERE source_id = ?", source);
    c.execute("DELETE FROM _local_sync_channels WHERE source_id = ?", source);
    deleteStagedRows(c, runId);
  };
  auto task = db_.batch(std::move(job));
  co_await std::move(task);
  begun_ = true;
}

QCoro::Task<void> LocalCatalogueSyncWriter::cleanup() {
  if (!begun_) co_return;
  auto job = [runId = runId_](db::Connection& c) { deleteStagedRows(c, runId); };
  auto task = db_.batch(std::move(job));
  co_await std::move(task);
  begun_ = false;
}

QCoro::Task<DiffStats> LocalCatalogueSyncWriter::publishScratch(std::string scratchPath,
                                                                PublishedCallback onPublished) {
  if (!begun_) throw StateError("begin() must be called first");
  // The writer lock is held from before the file check to after the detach,
  // and released also on failure.
  auto acquireTask = db_.catalogueWriteMutex().acquire();
  AsyncMutex::Release release = co_await std::move(acquireTask);
  std::exception_ptr failure;
  std::optional<DiffStats> stats;
  try {
    const std::string path = std::move(scratchPath);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
      throw PathNotFoundException(path, "", OsError{"Scratch catalogue was removed", -1});
    }
    auto attach = [path](db::Connection& c) {
      detachScratch(c);
      c.execute("ATTACH DATABASE ? AS sync_scratch", db::args(path));
    };
    auto attachTask = db_.write(std::move(attach));
    co_await std::move(attachTask);
    tables_ = scratchTables();

    // One transaction on the writer spans the reconciliation and the
    // callback, so that whatever the callback writes commits with the
    // catalogue (its writes reach the writer inside this transaction).
    bool opened = false;
    try {
      auto reconcileJob = [this, path](db::Connection& c) {
        c.execute("BEGIN IMMEDIATE");
        try {
          if (c.select("SELECT name FROM sync_scratch.sqlite_master LIMIT 1").empty()) {
            throw PathNotFoundException(path, "", OsError{"Scratch catalogue is empty", -1});
          }
          return reconcile(c);
        } catch (...) {
          if (c.inTransaction()) c.executeScript("ROLLBACK");
          throw;
        }
      };
      auto reconcileTask = db_.write(std::move(reconcileJob));
      DiffStats result = co_await std::move(reconcileTask);
      opened = true;
      if (onPublished) {
        auto published = onPublished();
        co_await std::move(published);
      }
      auto commit = [](db::Connection& c) { c.execute("COMMIT"); };
      auto commitTask = db_.write(std::move(commit), db::tables("local_channels", "local_categories",
                                                                "local_channel_categories",
                                                                "local_source_sync_states"));
      co_await std::move(commitTask);
      opened = false;
      stats.emplace(std::move(result));
    } catch (...) {
      failure = std::current_exception();
    }
    if (opened) {
      auto rollback = [](db::Connection& c) {
        if (c.inTransaction()) c.executeScript("ROLLBACK");
      };
      auto rollbackTask = db_.write(std::move(rollback));
      co_await std::move(rollbackTask);
    }

    const std::string key = sourceId_;  // the input run key of a scratch file
    tables_ = stagingTables();
    try {
      auto finish = [key](db::Connection& c) {
        std::exception_ptr error;
        try {
          deleteDerivedRows(c, key);
        } catch (...) {
          error = std::current_exception();
        }
        detachScratch(c);
        if (error) std::rethrow_exception(error);
      };
      auto finishTask = db_.write(std::move(finish));
      co_await std::move(finishTask);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  release();
  if (failure) std::rethrow_exception(failure);
  co_return std::move(*stats);
}

DiffStats LocalCatalogueSyncWriter::reconcile(db::Connection& c) const {
  const std::string K = inputRunId();
  const std::string& S = sourceId_;
  const std::string C = tables_.channels;
  const std::string G = tables_.categories;
  const std::string L = tables_.links;

  c.execute("SAVEPOINT reconcile");
  StepTimer timer(S);
  try {
    // 1-3. Counts per type decide the guard and whether anything may go.
    const auto staged = typeCounts(c, C, "run_id = ?", K);
    const auto stored = typeCounts(c, "local_channels", "source_id = ?", S);
    const bool firstLoad = stored.empty();
    std::vector<std::string> guarded = preservedTypes_;
    for (const auto& [type, count] : stored) {
      auto it = staged.find(type);
      const bool emptied = it == staged.end() || it->second == 0;
      if (count > 0 && emptied &&
          std::find(guarded.begin(), guarded.end(), type) == guarded.end()) {
        guarded.push_back(type);
      }
    }
    auto isGuarded = [&](const std::string& t) {
      return std::find(guarded.begin(), guarded.end(), t) != guarded.end();
    };
    bool deletionNeeded = false;
    for (const auto& [type, count] : stored) {
      auto it = staged.find(type);
      if (!isGuarded(type) && count > (it == staged.end() ? 0 : it->second)) deletionNeeded = true;
    }
    db::SqlArgs guardArgs = db::args(S);
    for (const auto& t : guarded) guardArgs.emplace_back(t);
    guardArgs.emplace_back(K);
    const std::string guard = guardedTypeClause(guarded);

    timer.lap("counts");
    // 4. The per-row triggers are replaced by the delta of step 15.
    SchemaMigrations::dropFts5Triggers(c);

    // 5. Capture the new and changed items.
    c.execute("DELETE FROM _local_sync_changed_channels WHERE run_id = ?", db::args(K));
    if (firstLoad) {
      c.execute(
          "INSERT INTO _local_sync_changed_channels(run_id,type,source_local_ref) SELECT "
          "run_id,type,source_local_ref FROM " +
              C + " WHERE run_id = ?",
          db::args(K));
    } else {
      c.execute(
          "INSERT INTO _local_sync_changed_channels(run_id,type,source_local_ref) SELECT "
          "s.run_id,s.type,s.source_local_ref FROM " +
              C +
              " s LEFT JOIN local_channels c ON c.source_id = s.source_id AND c.type = s.type AND "
              "c.source_local_ref = s.source_local_ref WHERE s.run_id = ? AND (c.id IS NULL OR " +
              channelChangedPredicate("s", "c") + ")",
          db::args(K));
    }

    timer.lap("capture");
    // 6. Upsert them, ranked films, series, then the rest. Nothing captured:
    // nothing to write. On a first load every staged item is captured.
    const int64_t captured =
        c.select("SELECT COUNT(*) AS value FROM _local_sync_changed_channels WHERE run_id = ?",
                 db::args(K))[0][0]
            .asInt();
    if (captured > 0) {
      std::string sets;
      auto assign = [&](const std::string& a) {
        if (!sets.empty()) sets += ',';
        sets += a;
      };
      for (const char* col : {"xtream_id", "raw_name", "cleaned_name", "search_name",
                              "live_group_key", "year", "quality", "source_poster_url",
                              "source_rating"}) {
        assign(std::string(col) + "=excluded." + col);
      }
      assign(
          "tmdb_validated_at=CASE WHEN excluded.tmdb_id IS NOT NULL AND excluded.tmdb_id IS NOT "
          "local_channels.tmdb_id THEN NULL ELSE local_channels.tmdb_validated_at END");
      assign("tmdb_id=COALESCE(excluded.tmdb_id,local_channels.tmdb_id)");
      for (const char* col : {"tvg_id", "stream_url", "container_extension", "tv_archive",
                              "tv_archive_duration", "added_at", "updated_at", "content_hash"}) {
        assign(std::string(col) + "=excluded." + col);
      }
      c.execute(
          "WITH ranked AS (SELECT s.*, ROW_NUMBER() OVER (ORDER BY CASE type WHEN 'movie' THEN 0 "
          "WHEN 'series' THEN 1 ELSE 2 END,category_order,wire_order)-1 AS final_order FROM " +
              C +
              " s WHERE run_id = ?) INSERT INTO local_channels(id,source_id,source_local_ref,"
              "xtream_id,type,raw_name,cleaned_name,search_name,live_group_key,year,quality,"
              "source_poster_url,source_rating,tmdb_id,source_order,tvg_id,stream_url,"
              "container_extension,tv_archive,tv_archive_duration,added_at,created_at,updated_at,"
              "content_hash) SELECT parser_id,source_id,source_local_ref,xtream_id,type,raw_name,"
              "cleaned_name,search_name,live_group_key,year,quality,source_poster_url,"
              "source_rating,tmdb_id,final_order,tvg_id,stream_url,container_extension,tv_archive,"
              "tv_archive_duration,added_at,CAST(strftime('%s','now') AS INTEGER),"
              "CAST(strftime('%s','now') AS INTEGER),content_hash FROM ranked WHERE " +
              std::string(firstLoad ? "true"
                                    : "EXISTS (SELECT 1 FROM _local_sync_changed_channels d "
                                      "WHERE d.run_id = ranked.run_id AND d.type = ranked.type "
                                      "AND d.source_local_ref = ranked.source_local_ref)") +
              " ON CONFLICT(source_id,type,source_local_ref) DO UPDATE SET " +
              sets + " WHERE " + channelChangedPredicate("excluded", "local_channels"),
          db::args(K));
    }

    timer.lap("upsert");
    // 7. Live items take their position among the staged live items.
    const std::string ranked =
        "WITH ranked AS (SELECT source_local_ref, ROW_NUMBER() OVER (ORDER BY "
        "category_order,wire_order)-1 AS final_order FROM " +
        C + " WHERE run_id = ? AND type = 'live') ";
    if (supportsUpdateFrom_) {
      c.execute(ranked +
                    "UPDATE local_channels SET source_order = ranked.final_order FROM ranked WHERE "
                    "local_channels.source_id = ? AND local_channels.type = 'live' AND "
                    "local_channels.source_local_ref = ranked.source_local_ref AND "
                    "local_channels.source_order IS NOT ranked.final_order",
                db::args(K, S));
    } else {
      c.execute(ranked +
                    "UPDATE local_channels SET source_order = (SELECT final_order FROM ranked WHERE "
                    "ranked.source_local_ref = local_channels.source_local_ref) WHERE source_id = "
                    "? AND type = 'live' AND EXISTS (SELECT 1 FROM ranked WHERE "
                    "ranked.source_local_ref = local_channels.source_local_ref AND "
                    "local_channels.source_order IS NOT ranked.final_order)",
                db::args(K, S));
    }

    timer.lap("live order");
    // 8. Categories: a stored one keeps its display order and source.
    c.execute("INSERT INTO local_categories(id,source_id,name,type,display_order) SELECT "
              "id,source_id,name,type,display_order FROM " +
                  G +
                  " WHERE run_id = ? AND true ON CONFLICT(id) DO UPDATE SET "
                  "name=excluded.name,type=excluded.type WHERE local_categories.name IS NOT "
                  "excluded.name OR local_categories.type IS NOT excluded.type",
              db::args(K));

    timer.lap("categories");
    // 9. Links resolved to stored ids.
    c.execute("DELETE FROM _local_sync_resolved_links WHERE run_id = ?", db::args(K));
    if (firstLoad) {
      c.execute(
          "INSERT OR IGNORE INTO _local_sync_resolved_links(run_id,channel_id,category_id) "
          "SELECT run_id,parser_channel_id,category_id FROM " +
              L + " WHERE run_id = ?",
          db::args(K));
    } else {
      c.execute(
          "INSERT OR IGNORE INTO _local_sync_resolved_links(run_id,channel_id,category_id) "
          "SELECT l.run_id,c.id,l.category_id FROM " +
              L + " l JOIN " + C +
              " s ON s.run_id = l.run_id AND s.parser_id = l.parser_channel_id JOIN local_channels "
              "c ON c.source_id = s.source_id AND c.type = s.type AND c.source_local_ref = "
              "s.source_local_ref WHERE l.run_id = ?",
          db::args(K));
    }

    timer.lap("resolve links");
    // 10.
    if (captured > 0) deletionNeeded = true;

    // 11. Stale links of unguarded items (also those about to be deleted).
    if (!firstLoad) {
      c.execute(
          "DELETE FROM local_channel_categories WHERE channel_id IN (SELECT id FROM "
          "local_channels WHERE source_id = ? " +
              guard +
              ") AND NOT EXISTS (SELECT 1 FROM _local_sync_resolved_links l WHERE l.run_id = ? "
              "AND l.channel_id = local_channel_categories.channel_id AND l.category_id = "
              "local_channel_categories.category_id)",
          guardArgs);
    }

    timer.lap("stale links");
    // 12. Items the source no longer lists, type by type.
    if (deletionNeeded) {
      c.execute(
          "CREATE TEMP TABLE IF NOT EXISTS _deleted_channel_rowids(rowid INTEGER PRIMARY KEY) "
          "WITHOUT ROWID");
      c.execute("DELETE FROM _deleted_channel_rowids");
      const std::string notStaged = " WHERE source_id = ? AND type = ? AND NOT EXISTS (SELECT 1 FROM " +
                                    C +
                                    " s WHERE s.run_id = ? AND s.type = local_channels.type AND "
                                    "s.source_local_ref = local_channels.source_local_ref)";
      for (const auto& [type, count] : stored) {
        if (count <= 0 || isGuarded(type)) continue;
        const db::SqlArgs a = db::args(S, type, K);
        c.execute("INSERT INTO _deleted_channel_rowids(rowid) SELECT rowid FROM local_channels" +
                      notStaged,
                  a);
        c.execute("DELETE FROM local_channels" + notStaged, a);
      }
    }

    timer.lap("delete items");
    // 13-14. Categories no longer listed; the resolved links.
    c.execute("DELETE FROM local_categories WHERE source_id = ? " + guard +
                  " AND NOT EXISTS (SELECT 1 FROM " + G +
                  " s WHERE s.run_id = ? AND s.id = local_categories.id)",
              guardArgs);
    c.execute(
        "INSERT OR IGNORE INTO local_channel_categories(channel_id,category_id) SELECT "
        "channel_id,category_id FROM _local_sync_resolved_links WHERE run_id = ?",
        db::args(K));

    timer.lap("categories and links");
    // 15-16. Full-text rows of the deleted and captured items; triggers back.
    if (deletionNeeded) {
      c.execute(
          "DELETE FROM local_channels_fts WHERE rowid IN (SELECT rowid FROM "
          "_deleted_channel_rowids)");
      c.execute(
          "DELETE FROM local_channels_fts WHERE rowid IN (SELECT c.rowid FROM local_channels c "
          "JOIN _local_sync_changed_channels d ON d.run_id = ? AND d.type = c.type AND "
          "d.source_local_ref = c.source_local_ref WHERE c.source_id = ?)",
          db::args(K, S));
      c.execute(
          "INSERT INTO local_channels_fts(rowid,channel_id,search_name) SELECT "
          "c.rowid,c.id,c.search_name FROM local_channels c JOIN _local_sync_changed_channels d "
          "ON d.run_id = ? AND d.type = c.type AND d.source_local_ref = c.source_local_ref WHERE "
          "c.source_id = ? AND c.search_name IS NOT NULL ORDER BY c.rowid",
          db::args(K, S));
    }
    SchemaMigrations::createFts5Triggers(c);

    timer.lap("full-text");
    // 17. Published by direct comparison.
    c.execute(
        "INSERT INTO local_source_sync_states(source_id, catalogue_hash) VALUES (?, ?) ON "
        "CONFLICT(source_id) DO UPDATE SET catalogue_hash = excluded.catalogue_hash",
        db::args(S, kDirectMarker));
    c.execute("RELEASE reconcile");

    DiffStats stats;
    stats.wipeGuarded = guarded;
    return stats;
  } catch (...) {
    try {
      c.executeScript("ROLLBACK TO reconcile; RELEASE reconcile;");
    } catch (...) {
    }
    throw;
  }
}

}  // namespace ombrix
