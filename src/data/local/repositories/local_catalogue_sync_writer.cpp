#include "data/local/repositories/local_catalogue_sync_writer.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include <QDebug>
#include <QLoggingCategory>

#include "base/crypto/digest.h"
#include "base/errors/errors.h"
#include "base/io/path_not_found_exception.h"
#include "base/logging/log_categories.h"
#include "data/local/app_database.h"
#include "data/local/catalogue_side_build.h"
#include "data/local/database_pragmas.h"
#include "data/local/db/connection_memory.h"
#include "data/local/db/database.h"
#include "data/local/db/scoped_transaction.h"
#include "data/local/db/work_progress.h"
#include "data/local/repositories/catalogue_scratch_file.h"
#include "data/local/tables/staged_catalogue.h"

namespace ombrix {

namespace {

// After the staged items' table (`stagedChannelsTableSql`).
constexpr const char* kTempTables[] = {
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
};

// What the reconciliation derives (the changed items' keys, the links
// resolved to stored ids), by name and definition.
constexpr std::pair<const char*, const char*> kDerivedTables[] = {
    {"_local_sync_changed_channels",
     "(run_id TEXT NOT NULL, type TEXT NOT NULL, source_local_ref TEXT NOT NULL, PRIMARY "
     "KEY(run_id,type,source_local_ref)) WITHOUT ROWID"},
    {"_local_sync_resolved_links",
     "(run_id TEXT NOT NULL, channel_id TEXT NOT NULL, category_id TEXT NOT NULL, PRIMARY "
     "KEY(run_id,channel_id,category_id)) WITHOUT ROWID"},
};

void createDerivedTables(db::Connection& c, const std::string& schema) {
  for (const auto& [name, definition] : kDerivedTables) {
    c.execute("CREATE TABLE IF NOT EXISTS " + schema + "." + name + definition);
  }
}

// The page cache of the work file (`attachWorkFile`), in KiB.
constexpr int64_t kWorkFileCacheKib = 8192;

std::string stagedChannelsTableSql() {
  return "CREATE TEMP TABLE IF NOT EXISTS _local_sync_channels(" +
         stagedChannelColumnDefinitions() + ", PRIMARY KEY(run_id, parser_id)) WITHOUT ROWID";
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

void detachCatalogueScratch(db::Connection& c) {
  c.clearStatementCache();
  for (const char* schema : {"sync_derived", "sync_work", "sync_scratch"}) {
    try {
      c.execute(std::string("DETACH DATABASE ") + schema);
    } catch (...) {
    }
  }
}

// The publication reads the catalogue and the scratch file through the page
// cache, not through mappings of the files: every page read through a mapping
// stays resident, up to the whole mapped size, and the publication rewrites
// most of what it reads of the catalogue anyway. Returns the mapping's size
// limit to restore. Before the scratch file is attached, which takes the
// connection's limit.
int64_t stopMappingFiles(db::Connection& c) {
  const db::ResultSet mapped = c.select("PRAGMA main.mmap_size");
  const int64_t limit = mapped.empty() ? 0 : mapped[0][0].asInt();
  if (limit > 0) c.select("PRAGMA mmap_size = 0");
  return limit;
}

// The reconciliation's work tables are emptied by now, but an in-memory
// temporary database keeps the pages they took, and the connection's page
// cache what the publication read: both are handed back, so that a large
// publication leaves the memory it needed, and the file's mapping returns
// (`mappedLimit`, mapped anew: no page of it resident). Best effort: a
// failure keeps them.
void releaseWorkMemory(db::Connection& c, int64_t mappedLimit) {
  if (c.inTransaction()) return;
  try {
    db::releaseConnectionMemory(c);
    if (mappedLimit > 0) c.select("PRAGMA mmap_size = " + std::to_string(mappedLimit));
  } catch (...) {
  }
}

// Whether the attached scratch file holds the staged items' table (an empty
// or broken file does not; the publication itself refuses it).
bool scratchHasItems(db::Connection& c) {
  return !c.select(
               "SELECT 1 FROM sync_scratch.sqlite_master WHERE type = 'table' AND name = "
               "'channels'")
              .empty();
}

// Whether the attached scratch file re-syncs a source that has stored items.
bool isResync(db::Connection& c, const std::string& sourceId) {
  return scratchHasItems(c) &&
         !c.select("SELECT 1 FROM main.local_channels WHERE source_id = ? LIMIT 1",
                   db::args(sourceId))
              .empty();
}

void removeWorkFile(const std::string& path) {
  std::error_code ec;
  for (const char* suffix : {"", "-journal"}) std::filesystem::remove(path + suffix, ec);
}

// A re-sync keeps its work tables (every staged item paired with its stored
// one, the resolved links) in a file of its own beside the scratch file,
// attached as "sync_work" and read and written through a small page cache:
// in the connection's in-memory temporary database they took more than
// 100 MiB at 500,000 items, resident until the publication's end. The file
// is made anew for each publication and removed after it (after a kill, with
// the scratch file's folder); it is never published. Should it fail to
// attach, the work tables stay in the temporary database.
//
// The file takes the database's page size and a page cache of
// kWorkFileCacheKib; it needs no syncs nor mapping, and its rollback journal
// is kept in memory: only pages the file had before a transaction go there,
// next to none in a file that starts empty.
void attachWorkFile(db::Connection& c, const std::string& path) {
  removeWorkFile(path);
  try {
    c.execute("ATTACH DATABASE ? AS sync_work", db::args(path));
    c.executeScript("PRAGMA sync_work.page_size = " + std::to_string(kDatabasePageSize));
    c.select("PRAGMA sync_work.journal_mode = MEMORY");
    c.executeScript("PRAGMA sync_work.synchronous = OFF");
    c.executeScript("PRAGMA sync_work.cache_size = -" + std::to_string(kWorkFileCacheKib));
    c.select("PRAGMA sync_work.mmap_size = 0");
    createDerivedTables(c, "sync_work");
  } catch (const std::exception& e) {
    qCWarning(lcDb).noquote() << QString::fromStdString(
        std::string("[publishScratch] work file not attached: ") + e.what());
    c.clearStatementCache();
    try {
      c.execute("DETACH DATABASE sync_work");
    } catch (...) {
    }
    removeWorkFile(path);
  }
}

// The time a step after the reconciliation took, for the debug log.
void logLap(const std::string& sourceId, const char* step,
            std::chrono::steady_clock::time_point started) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - started)
                      .count();
  qCDebug(lcCatalogue).noquote() << QString::fromStdString(
      "[publishScratch] " + sourceId + ": " + step + " in " + std::to_string(ms) + "ms");
}

}  // namespace

LocalCatalogueSyncWriter::LocalCatalogueSyncWriter(AppDatabase& database,
                                                   std::vector<std::string> preservedTypes,
                                                   std::string sourceId, bool supportsUpdateFrom)
    : db_(database),
      sourceId_(std::move(sourceId)),
      supportsUpdateFrom_(supportsUpdateFrom),
      runId_(uuidV4()),
      tables_(stagingTables()),
      sideBuildMinimum_(CatalogueSideBuild::kMinimumItems) {
  for (auto& t : preservedTypes) {
    if (std::find(preservedTypes_.begin(), preservedTypes_.end(), t) == preservedTypes_.end()) {
      preservedTypes_.push_back(std::move(t));
    }
  }
}

LocalCatalogueSyncWriter::~LocalCatalogueSyncWriter() = default;

void LocalCatalogueSyncWriter::startSideBuild(db::Connection& c, const std::string& scratchPath) {
  sideBuild_.reset();
  if (!c.select("SELECT 1 FROM main.local_channels LIMIT 1").empty() ||
      !c.select("SELECT 1 FROM main.local_channel_categories LIMIT 1").empty()) {
    return;
  }
  if (!scratchHasItems(c)) return;
  // The staged rows of a scratch file carry the source id as their run id.
  const db::ResultSet staged =
      c.select("SELECT COUNT(*) FROM sync_scratch.channels WHERE run_id = ?", db::args(sourceId_));
  if (staged.empty() || staged[0][0].asInt() < sideBuildMinimum_) return;
  // Without a core of its own the build would only slow the publication.
  if (sideBuildNeedsSpareCore_ && !CatalogueSideBuild::spareCoreLikely()) return;
  const std::string sidePath = scratchPath + "-derived";
  std::error_code ec;
  std::filesystem::remove(sidePath, ec);
  try {
    // Attached while still empty, before the build writes it: the writer
    // reads it only once the build has ended.
    c.execute("ATTACH DATABASE ? AS sync_derived", db::args(sidePath));
    // Read through the page cache: mapped, every page copied would stay
    // resident with the publication's own.
    c.executeScript("PRAGMA sync_derived.mmap_size = 0");
    sideBuild_ =
        std::make_unique<CatalogueSideBuild>(scratchPath, sidePath, sourceId_, sourceId_, order_);
  } catch (const std::exception& e) {
    // The publication builds everything itself.
    qCWarning(lcDb).noquote() << QString::fromStdString(
        std::string("[publishScratch] side build not started: ") + e.what());
    sideBuild_.reset();
    c.clearStatementCache();
    try {
      c.execute("DETACH DATABASE sync_derived");
    } catch (...) {
    }
    std::filesystem::remove(sidePath, ec);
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
    c.execute(stagedChannelsTableSql());
    for (const char* sql : kTempTables) c.execute(sql);
    createDerivedTables(c, "temp");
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
    tookSideBuild_ = false;
    auto attachTask = attachScratch(path);
    const int64_t mappedLimit = co_await std::move(attachTask);
    tables_ = scratchTables();
    try {
      auto publishTask = reconcileAndCommit(path, std::move(onPublished));
      stats.emplace(co_await std::move(publishTask));
    } catch (...) {
      failure = std::current_exception();
    }
    tables_ = stagingTables();
    try {
      auto detachTask = detachScratch(path, mappedLimit);
      co_await std::move(detachTask);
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

QCoro::Task<int64_t> LocalCatalogueSyncWriter::attachScratch(std::string path) {
  int64_t mappedLimit = 0;  // set and read on the database's thread
  auto attach = [this, path, &mappedLimit](db::Connection& c) {
    detachCatalogueScratch(c);
    sideBuild_.reset();
    mappedLimit = stopMappingFiles(c);
    try {
      c.execute("ATTACH DATABASE ? AS sync_scratch", db::args(path));
    } catch (...) {
      releaseWorkMemory(c, mappedLimit);
      throw;
    }
    if (isResync(c, sourceId_)) {
      // A scratch file staged for a first load comes without the indexes
      // of its items that a re-sync's steps look them up by: built now
      // should the source have stored items after all.
      c.executeScript(CatalogueScratchFile::resyncIndexesSql("sync_scratch"));
      attachWorkFile(c, path + "-work");
    }
    startSideBuild(c, path);
    // The writer's work tells the progress until the file is detached
    // again: the reconciliation's, the publication callback's and the commit's.
    db::WorkProgress::watch(c, progress_);
  };
  auto attachTask = db_.write(std::move(attach));
  co_await std::move(attachTask);
  co_return mappedLimit;
}

QCoro::Task<DiffStats> LocalCatalogueSyncWriter::reconcileAndCommit(std::string path,
                                                                    PublishedCallback onPublished) {
  // One transaction on the writer spans the reconciliation and the
  // callback, so that whatever the callback writes commits with the
  // catalogue (its writes reach the writer inside this transaction).
  bool opened = false;
  std::exception_ptr failure;
  std::optional<DiffStats> stats;
  try {
    auto reconcileJob = [this, path](db::Connection& c) {
      // BEGIN IMMEDIATE would take the write lock of every attached file,
      // the one being built beside too: with a side build, the lock of the
      // catalogue's own file is taken by its first write, at once.
      const bool beside = sideBuild_ != nullptr;
      auto transaction =
          db::ScopedTransaction::begin(c, beside ? db::ScopedTransaction::Mode::deferred
                                                 : db::ScopedTransaction::Mode::immediate);
      if (beside) c.execute("DELETE FROM main.local_source_sync_states WHERE 0");
      if (c.select("SELECT name FROM sync_scratch.sqlite_master LIMIT 1").empty()) {
        throw PathNotFoundException(path, "", OsError{"Scratch catalogue is empty", -1});
      }
      DiffStats reconciled = reconcile(c);
      // Committed by a later job, after the publication callback.
      transaction.keepOpen();
      return reconciled;
    };
    auto reconcileTask = db_.write(std::move(reconcileJob));
    DiffStats result = co_await std::move(reconcileTask);
    opened = true;
    if (onPublished) {
      auto published = onPublished();
      co_await std::move(published);
    }
    auto commit = [this](db::Connection& c) {
      const auto started = std::chrono::steady_clock::now();
      c.execute("COMMIT");
      logLap(sourceId_, "commit", started);
    };
    auto commitTask = db_.write(std::move(commit),
                                db::tables("local_channels", "local_categories",
                                           "local_channel_categories", "local_source_sync_states"));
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
  if (failure) std::rethrow_exception(failure);
  co_return std::move(*stats);
}

QCoro::Task<void> LocalCatalogueSyncWriter::detachScratch(std::string path, int64_t mappedLimit) {
  const std::string key = sourceId_;  // the input run key of a scratch file
  auto finish = [this, key, mappedLimit, workPath = path + "-work"](db::Connection& c) {
    const db::WorkProgress::Watch watch(c, progress_);  // to its end, then none
    const auto started = std::chrono::steady_clock::now();
    struct LogOnReturn {
      const std::string& sourceId;
      std::chrono::steady_clock::time_point started;
      ~LogOnReturn() { logLap(sourceId, "work memory released", started); }
    } logged{sourceId_, started};
    std::exception_ptr error;
    try {
      deleteDerivedRows(c, key);
    } catch (...) {
      error = std::current_exception();
    }
    detachCatalogueScratch(c);
    removeWorkFile(workPath);
    sideBuild_.reset();
    releaseWorkMemory(c, mappedLimit);
    if (error) std::rethrow_exception(error);
  };
  auto finishTask = db_.write(std::move(finish));
  co_await std::move(finishTask);
}

}  // namespace ombrix
