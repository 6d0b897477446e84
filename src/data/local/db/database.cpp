#include "data/local/db/database.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include <sqlite3.h>

#include "data/local/db/connection_memory.h"
#include "data/local/db/query_stream.h"

Q_LOGGING_CATEGORY(lcDb, "ombrix.db")

namespace ombrix::db {

namespace {
constexpr int kCheckpointAttempts = 50;
constexpr std::chrono::milliseconds kCheckpointRetryPeriod{100};
// How long emptying the log waits for readers of an older state.
constexpr int kTruncateWaitMs = 50;

// On the writer's connection, between its transactions: the log, whose
// frames are all in the file, is emptied, so that the readers and the next
// writes start from the file alone. Here no write of this database can be
// under way on another connection, so none of them is refused meanwhile.
void emptyLog(Connection* writer) {
  if (!writer || !sqlite3_get_autocommit(writer->handle())) return;
  // The connection's own wait, as its set-up chose it, comes back after.
  const ResultSet own = writer->select("PRAGMA busy_timeout");
  const int ownWaitMs = own.empty() ? 0 : static_cast<int>(own[0][0].asInt());
  sqlite3_busy_timeout(writer->handle(), kTruncateWaitMs);
  sqlite3_wal_checkpoint_v2(writer->handle(), "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  sqlite3_busy_timeout(writer->handle(), ownWaitMs);
}
}  // namespace

struct Database::Checkpointer {
  int frames = 0;
  // Set while a checkpoint waits for its turn: commits meanwhile queue none.
  std::atomic<bool> queued{false};
  std::unique_ptr<Worker> worker;
  // The writer, told to empty the log once every frame is in the file; null
  // once it is closing.
  std::mutex writerMutex;
  Worker* writer = nullptr;

  void emptyLogOnWriter() {
    const std::lock_guard lock(writerMutex);
    if (writer) writer->post(&emptyLog);
  }

  // The writer's commit hook (on the writer's thread): the log's frames.
  static int onCommit(void* self, sqlite3*, const char*, int logFrames) {
    auto* c = static_cast<Checkpointer*>(self);
    if (logFrames < c->frames || c->queued.exchange(true)) return SQLITE_OK;
    c->worker->post([c](Connection* connection) {
      c->queued = false;
      if (!connection) return;
      // A reader of an older state holds back the frames after it: tried
      // again shortly, until every frame is in the file (readers then read
      // the file alone, through its shared mapping) or a later commit takes
      // over.
      for (int attempt = 0; attempt < kCheckpointAttempts && !c->queued; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(kCheckpointRetryPeriod);
        int log = 0;
        int copied = 0;
        const int rc = sqlite3_wal_checkpoint_v2(connection->handle(), "main",
                                                 SQLITE_CHECKPOINT_PASSIVE, &log, &copied);
        if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
          qCWarning(lcDb) << "checkpoint failed:" << sqlite3_errstr(rc);
          return;
        }
        // Every frame is in the file: the writer empties the log between its
        // transactions. Not here: a truncating checkpoint takes the write
        // lock, and a writer upgrading its read to a write meanwhile fails at
        // once with "database is locked".
        if (rc == SQLITE_OK && copied >= log) {
          c->emptyLogOnWriter();
          return;
        }
      }
    });
    return SQLITE_OK;
  }
};

QCoro::Task<ResultSet> Transaction::select(std::string sql, SqlArgs args) {
  std::function<ResultSet(Connection&)> job =
      [sql = std::move(sql), args = std::move(args)](Connection& c) { return c.select(sql, args); };
  co_return co_await db_.onWorker<ResultSet>(db_.writer(), std::move(job));
}

QCoro::Task<int64_t> Transaction::execute(std::string sql, SqlArgs args, TableSet updates) {
  declareUpdates(updates);
  std::function<int64_t(Connection&)> job = [sql = std::move(sql), args = std::move(args)](
                                                Connection& c) { return c.execute(sql, args); };
  co_return co_await db_.onWorker<int64_t>(db_.writer(), std::move(job));
}

void Transaction::declareUpdates(const TableSet& tables) {
  for (const auto& t : tables) {
    if (std::find(updates_.begin(), updates_.end(), t) == updates_.end()) updates_.push_back(t);
  }
}

struct Database::LowPages {
  using Limits = std::vector<std::optional<ConnectionPageLimits>>;
  Database* db = nullptr;  // null once the database is gone
  int holds = 0;
  // One per lowering, shared by its jobs and those that restore it; a slot
  // is read and written on its connection's thread only.
  std::shared_ptr<Limits> own;
};

Database::Database(DatabaseOptions options)
    : options_(std::move(options)),
      anchor_(std::make_unique<QObject>()),
      lowPages_(std::make_shared<LowPages>()) {
  lowPages_->db = this;
}

Database::~Database() {
  lowPages_->db = nullptr;
  closeNow();
}

void Database::ensureStarted() {
  if (closed_) throw StateError("the database is closed");
  if (writer_) return;
  writerReady_ = std::make_shared<std::promise<void>>();
  std::shared_future<void> ready = writerReady_->get_future().share();
  auto readyPromise = writerReady_;
  const auto options = options_;
  if (options_.checkpointFrames > 0) {
    checkpointer_ = std::make_shared<Checkpointer>();
    checkpointer_->frames = options_.checkpointFrames;
    checkpointer_->worker = std::make_unique<Worker>("db-checkpoint", [options, ready] {
      ready.get();
      auto c = std::make_unique<Connection>(options.path);
      if (options.setup) options.setup(*c);
      // It copies frames from the log into the file: no pages of its own to
      // keep, and no mapping of the file that would count as resident.
      c->executeScript("PRAGMA mmap_size = 0");
      c->executeScript("PRAGMA cache_size = -1024");
      return c;
    });
  }
  writer_ = std::make_unique<Worker>(
      "db-writer", [options, readyPromise, checkpointer = checkpointer_.get()] {
        try {
          if (options.beforeOpen) options.beforeOpen();
          auto c = std::make_unique<Connection>(options.path);
          if (options.setup) options.setup(*c);
          if (options.migrate) options.migrate(*c);
          // Replaces the automatic checkpoint: the commit only wakes the checkpointer.
          if (checkpointer) sqlite3_wal_hook(c->handle(), &Checkpointer::onCommit, checkpointer);
          readyPromise->set_value();
          return c;
        } catch (...) {
          readyPromise->set_exception(std::current_exception());
          throw;
        }
      });
  if (checkpointer_) {
    const std::lock_guard lock(checkpointer_->writerMutex);
    checkpointer_->writer = writer_.get();
  }
  for (int i = 0; i < options_.readers; ++i) {
    readers_.push_back(std::make_unique<Worker>(
        "db-reader-" + std::to_string(i),
        [options, ready] {
          ready.get();  // readers open only after the writer has set up the schema
          auto c = std::make_unique<Connection>(options.path);
          if (options.setup) options.setup(*c);
          return c;
        },
        options_.readerNiceness));
  }
}

Worker& Database::writer() {
  ensureStarted();
  return *writer_;
}

Worker& Database::reader() {
  ensureStarted();
  if (readers_.empty()) return *writer_;
  // The reader with the least work, running job included; ties go to the
  // first, so that reads one after another share one connection's warm cache
  // and memory map.
  size_t best = 0;
  for (size_t i = 1; i < readers_.size(); ++i) {
    if (readers_[i]->pending() < readers_[best]->pending()) best = i;
  }
  return *readers_[best];
}

QCoro::Task<void> Database::waitForWriterTurn() {
  if (!transactionLock_.isLocked()) co_return;
  auto release = co_await transactionLock_.acquire();
  release();
}

QCoro::Task<ResultSet> Database::select(std::string sql, SqlArgs args) {
  const bool returning = sql.find("RETURNING") != std::string::npos;
  std::function<ResultSet(Connection&)> fn =
      [sql = std::move(sql), args = std::move(args)](Connection& c) { return c.select(sql, args); };
  if (returning) {
    co_await waitForWriterTurn();
    co_return co_await onWorker<ResultSet>(writer(), std::move(fn));
  }
  co_return co_await onWorker<ResultSet>(reader(), std::move(fn));
}

QCoro::Task<int64_t> Database::execute(std::string sql, SqlArgs args, TableSet updates) {
  co_await waitForWriterTurn();
  std::function<int64_t(Connection&)> job = [sql = std::move(sql), args = std::move(args)](
                                                Connection& c) { return c.execute(sql, args); };
  const int64_t changed = co_await onWorker<int64_t>(writer(), std::move(job));
  notifyUpdates(updates);
  co_return changed;
}

QCoro::Task<void> Database::releaseMemory() {
  if (closed_ || !writer_) co_return;  // nothing opened, nothing held
  const std::function<void(Connection&)> release = [](Connection& c) {
    releaseConnectionMemory(c);
  };
  std::exception_ptr failure;
  try {
    co_await writeJob<void>(release, {});
  } catch (...) {
    failure = std::current_exception();
  }
  // By index: the readers go when the database closes meanwhile.
  for (size_t i = 0; i < readers_.size() && !closed_; ++i) {
    try {
      co_await onWorker<void>(*readers_[i], release);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

std::shared_ptr<void> Database::holdPagesLow(int64_t readerCacheKib) {
  std::shared_ptr<LowPages> low = lowPages_;
  if (low->holds++ == 0) lowerPages(low, readerCacheKib);
  return std::shared_ptr<void>(nullptr, [low](void*) {
    if (--low->holds == 0 && low->db) low->db->restorePages(low);
  });
}

void Database::lowerPages(const std::shared_ptr<LowPages>& low, int64_t readerCacheKib) {
  // Not yet open: the connections open with their own limits and nothing resident.
  if (closed_ || !writer_) return;
  auto own = std::make_shared<LowPages::Limits>(readers_.size() + 1);
  low->own = own;
  auto lower = [own](size_t slot, std::optional<int64_t> cacheKib) {
    return [own, slot, cacheKib](Connection* c) {
      if (!c) return;
      try {
        (*own)[slot] = lowerPageLimits(*c, cacheKib);
      } catch (const SqliteException& e) {
        qCWarning(lcDb) << "page limits kept:" << e.what();
      }
    };
  };
  writer_->post(lower(0, std::nullopt));
  for (size_t i = 0; i < readers_.size(); ++i) readers_[i]->post(lower(i + 1, readerCacheKib));
}

void Database::restorePages(const std::shared_ptr<LowPages>& low) {
  std::shared_ptr<LowPages::Limits> own = std::move(low->own);
  if (closed_ || !writer_ || !own) return;
  auto restore = [own](size_t slot) {
    return [own, slot](Connection* c) {
      if (!c || !(*own)[slot]) return;
      try {
        restorePageLimits(*c, *(*own)[slot]);
      } catch (const SqliteException& e) {
        qCWarning(lcDb) << "page limits not restored:" << e.what();
      }
    };
  };
  writer_->post(restore(0));
  for (size_t i = 0; i < readers_.size(); ++i) readers_[i]->post(restore(i + 1));
}

std::shared_ptr<QueryStream> Database::watch(std::string sql, SqlArgs args, TableSet tables) {
  auto stream =
      std::make_shared<QueryStream>(*this, std::move(sql), std::move(args), std::move(tables));
  std::erase_if(streams_, [](const auto& w) { return w.expired(); });
  streams_.push_back(stream);
  return stream;
}

void Database::notifyUpdates(const TableSet& tables) {
  if (tables.empty()) return;
  for (const auto& weak : streams_) {
    auto stream = weak.lock();
    if (!stream) continue;
    const bool hit = std::any_of(tables.begin(), tables.end(), [&](const std::string& t) {
      return std::find(stream->tables().begin(), stream->tables().end(), t) !=
             stream->tables().end();
    });
    if (hit) stream->invalidate();
  }
}

QCoro::Task<void> Database::close() {
  if (closed_) co_return;
  if (writer_) {
    // Let every queued write finish before the workers stop.
    co_await waitForWriterTurn();
    try {
      std::function<void(Connection&)> flush = [](Connection&) {};
      co_await onWorker<void>(*writer_, std::move(flush));
    } catch (...) {
      // an opening failure: nothing to flush
    }
  }
  closeNow();
}

void Database::closeNow() {
  if (closed_) return;
  closed_ = true;
  for (const auto& weak : streams_) {
    if (auto s = weak.lock()) s->detachFromDatabase();
  }
  readers_.clear();  // joins: queued reads run first
  if (checkpointer_) {
    const std::lock_guard lock(checkpointer_->writerMutex);
    checkpointer_->writer = nullptr;
  }
  writer_.reset();
  // Last: it runs the checkpoint the writer's last commit queued, and its
  // connection, the last to close, copies back what remains of the log.
  checkpointer_.reset();
}

}  // namespace ombrix::db
