/*
 * Collects the guide rows of one source in a private SQLite file and then copies them into the
 * main database in a single transaction. `create` sets up the directory, file and table,
 * stageBatch appends rows, and publish closes the file, attaches it to the main writer connection,
 * copies, applies the time window and detaches. `open_` tells whether the file still takes rows,
 * `closed_` whether close has run. Publishing clears `open_` for good, so it works once per
 * writer, and close is still due afterwards to give up the directory.
 */
#include "data/local/repositories/local_epg_scratch_writer.h"

#include <sqlite3.h>

#include <QDebug>
#include <algorithm>
#include <atomic>
#include <optional>
#include <stdexcept>

#include "base/errors/errors.h"
#include "base/logging/log_categories.h"
#include "data/local/app_database.h"
#include "data/local/db/database.h"
#include "data/local/repositories/local_epg_refresh_writer.h"
#include "data/local/repositories/local_epg_repository.h"
#include "runtime/platform/sync_temp_workspace.h"

namespace ombrix {

namespace {

// Staged rows are only appended (no key, no index): a later row with the
// same id wins when the rows are published in staging order.
constexpr const char* kCreateProgrammes =
    "CREATE TABLE programmes(\n"
    "id TEXT NOT NULL, source_id TEXT NOT NULL, tvg_id TEXT NOT NULL,\n"
    "title TEXT NOT NULL, description TEXT, start_time INTEGER NOT NULL,\n"
    "end_time INTEGER NOT NULL, category TEXT, icon_url TEXT, catchup_id TEXT,\n"
    "star_rating REAL, is_premiere INTEGER\n"
    ")";

// Values are bound by position, so this order must stay that of the binds in bindRow.
constexpr const char* kColumns =
    "id,source_id,tvg_id,title,description,start_time,end_time,category,icon_url,catchup_id,"
    "star_rating,is_premiere";

// ORDER BY rowid replays the staging order. WHERE 1 is there for SQLite's parser, which could
// otherwise take ON CONFLICT for a join condition of the SELECT. The closing conditions skip rows
// that would not change, sparing their writes. They use IS NOT because <> yields null when one
// side is null, so a description going from null to a text would be missed.
constexpr const char* kPublish =
    "INSERT INTO local_epg_programs(id,source_id,tvg_id,title,description,start_time,end_time,"
    "category,icon_url,catchup_id,star_rating,is_premiere) SELECT id,source_id,tvg_id,title,"
    "description,start_time,end_time,category,icon_url,catchup_id,star_rating,is_premiere FROM "
    "epg_scratch.programmes WHERE 1 ORDER BY rowid ON CONFLICT(id) DO UPDATE SET "
    "source_id=excluded.source_id,tvg_id=excluded.tvg_id,title=excluded.title,"
    "description=excluded.description,start_time=excluded.start_time,end_time=excluded.end_time,"
    "category=excluded.category,icon_url=excluded.icon_url,catchup_id=excluded.catchup_id,"
    "star_rating=excluded.star_rating,is_premiere=excluded.is_premiere WHERE "
    "local_epg_programs.source_id IS NOT excluded.source_id OR "
    "local_epg_programs.tvg_id IS NOT excluded.tvg_id OR "
    "local_epg_programs.title IS NOT excluded.title OR "
    "local_epg_programs.description IS NOT excluded.description OR "
    "local_epg_programs.start_time IS NOT excluded.start_time OR "
    "local_epg_programs.end_time IS NOT excluded.end_time OR "
    "local_epg_programs.category IS NOT excluded.category OR "
    "local_epg_programs.icon_url IS NOT excluded.icon_url OR "
    "local_epg_programs.catchup_id IS NOT excluded.catchup_id OR "
    "local_epg_programs.star_rating IS NOT excluded.star_rating OR "
    "local_epg_programs.is_premiere IS NOT excluded.is_premiere";

// Needs at least one row, since VALUES with nothing after it is not valid SQL; stageBatch never
// asks for zero.
std::string insertSql(size_t rows) {
  std::string sql = std::string("INSERT INTO programmes(") + kColumns + ") VALUES ";
  // A row takes 25 characters (12 marks, 11 commas, 2 brackets) plus the comma before the next,
  // hence 26.
  sql.reserve(sql.size() + rows * 26);
  for (size_t i = 0; i < rows; ++i) {
    if (i > 0) sql += ',';
    sql += "(?,?,?,?,?,?,?,?,?,?,?,?)";
  }
  return sql;
}

// Counts the top-level statements SQLite starts (trigger programs report
// themselves as "--" comments and are left out).
int countStatement(unsigned kind, void* context, void*, void* text) {
  if (kind == SQLITE_TRACE_STMT) {
    const char* sql = static_cast<const char*>(text);
    if (!(sql && sql[0] == '-' && sql[1] == '-')) {
      // The count may be read from another thread than the one running statements, so it is
      // atomic; relaxed order is enough because no other data depends on it.
      static_cast<std::atomic<int64_t>*>(context)->fetch_add(1, std::memory_order_relaxed);
    }
  }
  return 0;
}

// Binds one row's twelve values after `offset` without copying its texts:
// the rows outlive the statement's run.
void bindRow(db::Statement& st, int offset, const LocalEpgProgramsRowPatch& row) {
  sqlite3_stmt* h = st.handle();
  // SQLite parameters start at 1 and `at` is raised before each bind: offset 0 fills 1 to 12,
  // offset 12 fills 13 to 24.
  int at = offset;
  const auto text = [&](const std::string& v) {
    sqlite3_bind_text64(h, ++at, v.data(), v.size(), SQLITE_STATIC, SQLITE_UTF8);
  };
  // A missing value still uses up its position, as null. Skipping it would shift all later columns
  // of the row by one.
  const auto optionalText = [&](const Field<std::string>& v) {
    if (v.hasValue())
      text(v.value());
    else
      sqlite3_bind_null(h, ++at);
  };
  text(LocalEpgRefreshWriter::requiredValue(row.id, "id"));
  text(LocalEpgRefreshWriter::requiredValue(row.sourceId, "source_id"));
  text(LocalEpgRefreshWriter::requiredValue(row.tvgId, "tvg_id"));
  text(LocalEpgRefreshWriter::requiredValue(row.title, "title"));
  optionalText(row.description);
  sqlite3_bind_int64(
      h, ++at,
      db::SqlValue::secondsOf(LocalEpgRefreshWriter::requiredValue(row.startTime, "start_time")));
  sqlite3_bind_int64(
      h, ++at,
      db::SqlValue::secondsOf(LocalEpgRefreshWriter::requiredValue(row.endTime, "end_time")));
  optionalText(row.category);
  optionalText(row.iconUrl);
  optionalText(row.catchupId);
  if (row.starRating.hasValue())
    sqlite3_bind_double(h, ++at, row.starRating.value());
  else
    sqlite3_bind_null(h, ++at);
  if (row.isPremiere.hasValue())
    sqlite3_bind_int64(h, ++at, row.isPremiere.value() ? 1 : 0);
  else
    sqlite3_bind_null(h, ++at);
}

// Statements on the writer connection are cached; the cache holds statements
// over the attached file, so it is emptied before every DETACH.
void detachEpgScratch(db::Connection& c) {
  // Serves both as clean-up after a publish and as preparation before an attach, where usually
  // nothing is attached; that is why a failing DETACH is not an error.
  c.clearStatementCache();
  try {
    c.execute("DETACH DATABASE epg_scratch");
  } catch (...) {
    // nothing was attached
  }
}

}  // namespace

// The scratch file's own database: one background connection (no readers),
// journal and syncs off, schema version 1 without declared tables.
class LocalEpgScratchWriter::ScratchDatabase : public db::Database {
 public:
  // The counter is made before the base class is built, because the options given to the base
  // already refer to it while the member `statements_` is not yet initialised.
  explicit ScratchDatabase(const std::string& file)
      : ScratchDatabase(file, std::make_shared<std::atomic<int64_t>>(0)) {}
  int64_t statementCount() const { return statements_->load(); }

 private:
  // The base is initialised before the member, so optionsFor sees the pointer before it is moved
  // away.
  ScratchDatabase(const std::string& file, std::shared_ptr<std::atomic<int64_t>> statements)
      : db::Database(optionsFor(file, statements)), statements_(std::move(statements)) {}

  static db::DatabaseOptions optionsFor(const std::string& file,
                                        const std::shared_ptr<std::atomic<int64_t>>& statements) {
    db::DatabaseOptions o;
    o.path = file;
    o.readers = 0;
    o.setup = [statements](db::Connection& c) {
      c.execute("PRAGMA journal_mode = OFF");
      c.execute("PRAGMA synchronous = OFF");
      sqlite3_trace_v2(c.handle(), SQLITE_TRACE_STMT, countStatement, statements.get());
    };
    o.migrate = [](db::Connection& c) {
      // A newly created SQLite file reports user_version 0.
      if (c.select("PRAGMA user_version")[0][0].asInt() == 0) c.execute("PRAGMA user_version = 1");
    };
    return o;
  }

  std::shared_ptr<std::atomic<int64_t>> statements_;
};

LocalEpgScratchWriter::LocalEpgScratchWriter(AppDatabase& database, std::string sourceId,
                                             std::unique_ptr<SyncTempWorkspace> workspace,
                                             std::unique_ptr<ScratchDatabase> scratch)
    : db_(database),
      sourceId_(std::move(sourceId)),
      workspace_(std::move(workspace)),
      scratch_(std::move(scratch)) {}

LocalEpgScratchWriter::~LocalEpgScratchWriter() {
  // A writer dropped without `close` still leaves nothing on disk.
  if (closed_) return;
  // The connection goes first, since it holds a file inside the directory that is removed next.
  scratch_.reset();
  try {
    // A destructor cannot wait for a coroutine, hence the synchronous variant. The error is logged
    // and not passed on, because an exception leaving a destructor ends the program.
    workspace_->closeNow();
  } catch (const std::exception& e) {
    qCDebug(lcCatalogue).noquote() << "[epgScratch] workspace clean-up failed:" << e.what();
  }
}

QCoro::Task<std::unique_ptr<LocalEpgScratchWriter>> LocalEpgScratchWriter::create(
    AppDatabase& database, std::string sourceId) {
  const std::string defaultRoot;
  auto workspaceTask = SyncTempWorkspace::create(defaultRoot);
  std::unique_ptr<SyncTempWorkspace> workspace = co_await std::move(workspaceTask);

  std::unique_ptr<ScratchDatabase> scratch;
  std::exception_ptr failure;
  try {
    const std::string file = workspace->directory() + "/" + kFileName;
    scratch = std::make_unique<ScratchDatabase>(file);
    std::string sql = kCreateProgrammes;
    auto createTask = scratch->execute(std::move(sql));
    co_await std::move(createTask);
  } catch (...) {
    // co_await is not allowed inside a catch block, so the error is kept and the clean-up happens
    // after it.
    failure = std::current_exception();
  }
  if (failure) {
    // Clean-up runs in reverse order of creation, database and then directory. Its own errors are
    // dropped so that the caller sees the one that made the creation fail.
    if (scratch) {
      try {
        auto closeTask = scratch->close();
        co_await std::move(closeTask);
      } catch (...) {
      }
    }
    try {
      auto closeTask = workspace->close();
      co_await std::move(closeTask);
    } catch (...) {
    }
    std::rethrow_exception(failure);
  }
  // From here on the writer owns both, and its close or destructor disposes of them.
  co_return std::unique_ptr<LocalEpgScratchWriter>(new LocalEpgScratchWriter(
      database, std::move(sourceId), std::move(workspace), std::move(scratch)));
}

std::string LocalEpgScratchWriter::workspaceDirectory() const { return workspace_->directory(); }

// Includes the CREATE TABLE from `create`, not just the inserts.
int64_t LocalEpgScratchWriter::scratchStatementCount() const {
  return scratch_ ? scratch_->statementCount() : 0;
}

QCoro::Task<void> LocalEpgScratchWriter::stageBatch(std::vector<LocalEpgProgramsRowPatch> rows) {
  // Comes before the test for an empty batch, so even an empty one is refused after publish or
  // close.
  if (closed_ || !open_) throw StateError("EPG scratch is closed");
  if (rows.empty()) co_return;
  // Slices are written one statement each, without a transaction: a row of
  // another source stops the batch before its own slice, earlier slices stay.
  auto staged = std::make_shared<const std::vector<LocalEpgProgramsRowPatch>>(std::move(rows));
  // Sharing the rows keeps the closure cheap to copy and keeps alive the texts that bindRow hands
  // to SQLite without copying. The source id is copied, so the job does not depend on the writer
  // object.
  auto job = [staged, sourceId = sourceId_](db::Connection& c) {
    const auto& all = *staged;
    for (size_t begin = 0; begin < all.size(); begin += kSliceRows) {
      const size_t end = std::min(all.size(), begin + kSliceRows);
      for (size_t i = begin; i < end; ++i) {
        const auto& row = all[i];
        if (!row.sourceId.hasValue() || row.sourceId.value() != sourceId) {
          throw std::invalid_argument("EPG batch contains a different source");
        }
      }
      const size_t count = end - begin;
      static const std::string full = insertSql(kSliceRows);
      // Full slices share one SQL text and profit from the statement cache. A shorter last slice
      // has a text of its own length, which would take up a cache place for little reuse.
      db::Statement st =
          count == kSliceRows ? c.prepare(full) : c.prepareUncached(insertSql(count));
      // The third row of a slice gets offset 24 and so fills parameters 25 to 36.
      for (size_t i = begin; i < end; ++i) bindRow(st, static_cast<int>((i - begin) * 12), all[i]);
      st.run();
    }
  };
  auto task = scratch_->write(std::move(job));
  co_await std::move(task);
}

// The guard is called twice, before any work on the main database and again at the end of the
// transaction; it refuses by throwing. The result is the count from the window commit, not the
// number of rows copied or deleted by `replace`.
QCoro::Task<int64_t> LocalEpgScratchWriter::publish(Guard guard, DateTime windowStart,
                                                    DateTime windowEnd, bool replace) {
  if (closed_ || !open_) throw StateError("EPG scratch is closed");
  // The file must be complete and closed before the main connection reads it;
  // from here on the writer is published, whatever happens below.
  open_ = false;
  auto closeTask = scratch_->close();
  co_await std::move(closeTask);

  // Held from before the attach until after the detach: the attached name and the cache size
  // belong to the shared writer connection, and the guide's write methods take no lock themselves.
  auto acquireTask = db_.catalogueWriteMutex().acquire();
  AsyncMutex::Release release = co_await std::move(acquireTask);
  std::exception_ptr failure;
  std::optional<int64_t> removedByWindow;
  try {
    if (guard) guard();
    const std::string path = scratchFile();
    // A large guide touches the id index all over: a larger page cache for
    // the copy keeps most of it from being written out and read back.
    auto cacheBefore = std::make_shared<std::optional<int64_t>>();
    // Attach and detach are writes of their own around the transaction, so the attached name lasts
    // for the whole copy. They share cacheBefore, which the first fills and the second reads.
    auto attach = [path, cacheBefore](db::Connection& c) {
      // An attachment left behind by an earlier publish would make the ATTACH below fail, as the
      // name would be in use.
      detachEpgScratch(c);
      c.execute("ATTACH DATABASE ? AS epg_scratch", db::args(path));
      // The scratch file is read once, front to back: through the page
      // cache rather than memory-mapped, so it does not count as resident.
      c.select("PRAGMA epg_scratch.mmap_size = 0");
      *cacheBefore = c.select("PRAGMA main.cache_size")[0][0].asInt();
      // A negative cache_size is in KiB, a positive one in pages. The old value is restored as it
      // was read, sign included.
      c.execute("PRAGMA main.cache_size = -" + std::to_string(kPublishCacheKib));
    };
    auto attachTask = db_.write(std::move(attach));
    co_await std::move(attachTask);

    try {
      AppDatabase& database = db_;
      const std::string sourceId = sourceId_;
      // The references are valid because publish stays suspended, with both in its frame, until
      // the transaction has finished.
      auto action = [&database, &guard, sourceId, windowStart, windowEnd,
                     replace](db::Transaction& tx) -> QCoro::Task<int64_t> {
        // Deleting in the same transaction as the copy means the source is never seen with its old
        // guide gone and the new one not yet there. Without `replace`, stored rows whose id is not
        // staged are left for the window commit to judge.
        if (replace) {
          LocalEpgRepository guide(database);
          auto deleteTask = guide.deleteBySource(sourceId, &tx);
          co_await std::move(deleteTask);
        }
        std::string sql = kPublish;
        db::SqlArgs none;
        db::TableSet changed = db::tables("local_epg_programs");
        auto copyTask = tx.execute(std::move(sql), std::move(none), std::move(changed));
        co_await std::move(copyTask);
        LocalEpgRefreshWriter window(database, sourceId);
        auto commitTask = window.commit(windowStart, windowEnd, &tx);
        const int64_t removed = co_await std::move(commitTask);
        // Time has passed since the first check. A throw here leaves the action before the
        // transaction can commit.
        if (guard) guard();
        co_return removed;
      };
      auto transactionTask = db_.transaction(std::move(action));
      removedByWindow = co_await std::move(transactionTask);
    } catch (...) {
      // Kept instead of passed on at once, because the file has to be detached and the cache size
      // restored after a failure too.
      failure = std::current_exception();
    }
    auto detach = [cacheBefore](db::Connection& c) {
      if (*cacheBefore) c.execute("PRAGMA main.cache_size = " + std::to_string(**cacheBefore));
      detachEpgScratch(c);
    };
    auto detachTask = db_.write(std::move(detach));
    co_await std::move(detachTask);
  } catch (...) {
    // An error from the transaction takes precedence over one from detaching. If only the detach
    // fails, publish throws although the rows are already committed.
    if (!failure) failure = std::current_exception();
  }
  release();
  if (failure) std::rethrow_exception(failure);
  // Filled for certain here: without a failure the transaction has returned its count.
  const int64_t result = *removedByWindow;
  co_return result;
}

QCoro::Task<void> LocalEpgScratchWriter::close() {
  if (closed_) co_return;
  // Set before the first wait, so a second call returns at once and the destructor leaves the
  // clean-up alone. It stays set after a failure, which means that calling close again does not
  // retry.
  closed_ = true;
  std::exception_ptr failure;
  // After publish the scratch database is closed already and only the directory remains.
  if (open_) {
    try {
      auto closeTask = scratch_->close();
      co_await std::move(closeTask);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  open_ = false;
  // Tried even if closing the database failed, so that one error does not keep the directory
  // alive; the first error is the one reported.
  try {
    auto closeTask = workspace_->close();
    co_await std::move(closeTask);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace ombrix
