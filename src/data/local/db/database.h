#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QObject>

#include "base/async/async_mutex.h"
#include "base/errors/errors.h"
#include "data/local/db/connection.h"
#include "data/local/db/result_set.h"
#include "data/local/db/scoped_transaction.h"
#include "data/local/db/sqlite_error.h"
#include "data/local/db/worker.h"

Q_DECLARE_LOGGING_CATEGORY(lcDb)

namespace ombrix::db {

using TableSet = std::vector<std::string>;

// Builders for argument and table lists. GCC 12 rejects braced lists inside a
// co_await expression ("array used as initializer"): write
// `co_await db.execute(sql, db::args(a, b), db::tables("t"))`.
template <typename... A>
SqlArgs args(A&&... a) {
  SqlArgs out;
  out.reserve(sizeof...(A));
  (out.emplace_back(std::forward<A>(a)), ...);
  return out;
}
template <typename... A>
TableSet tables(A&&... a) {
  TableSet out;
  out.reserve(sizeof...(A));
  (out.emplace_back(std::forward<A>(a)), ...);
  return out;
}
class QueryStream;
class Database;

struct DatabaseOptions {
  std::string path;
  int readers = 2;
  // Runs once on every connection, on its worker thread, right after it opens.
  std::function<void(Connection&)> setup;
  // Runs once on the writer after its set-up and before any reader opens.
  std::function<void(Connection&)> migrate;
  // Runs on the writer's thread before it opens the file (directories, process settings).
  std::function<void()> beforeOpen;
  // From this many frames in the log after a commit on, a connection of its
  // own, on its own thread, copies the log back into the file (a passive
  // checkpoint that neither readers nor the writer wait for), so that a large
  // commit returns without copying it. 0: SQLite's automatic checkpoint, run
  // by the committing writer inside its commit.
  int checkpointFrames = 0;
  // How far below the opening thread (the UI thread) the readers run, in
  // nice steps: while both want one processor a read gets about a quarter
  // of it and the frames being drawn the rest, and a read takes the whole
  // processor while the UI waits. Kept moderate so that reads still make
  // headway beside other busy programs. The writer and the checkpointer keep
  // the opening thread's priority.
  int readerNiceness = 5;
};

namespace detail {
// One call on a worker: the job and what it hands back. Lives in the awaiting
// coroutine's frame, which stays suspended until the job has finished.
template <typename R>
struct WorkerCall {
  std::function<R(Connection&)> fn;
  std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> value;
  std::exception_ptr error;
};

// Suspends the caller, runs the call on a worker's connection and resumes the
// caller on its own thread (through `anchor`). Trivially copyable on purpose:
// GCC 12 destroys non-trivial awaiters twice when the coroutine later throws.
template <typename R>
struct WorkerAwaiter {
  Worker* worker;
  QObject* anchor;
  WorkerCall<R>* call;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    worker->post([call = call, h, w = worker, a = anchor](Connection* c) {
      try {
        if (!c) std::rethrow_exception(w->openError());
        if constexpr (std::is_void_v<R>) {
          call->fn(*c);
          call->value.emplace(true);
        } else {
          call->value.emplace(call->fn(*c));
        }
      } catch (...) {
        call->error = std::current_exception();
      }
      QMetaObject::invokeMethod(
          a, [h] { h.resume(); }, Qt::QueuedConnection);
    });
  }
  // Never throws: the caller rethrows the call's error after the co_await.
  void await_resume() const noexcept {}
};
}  // namespace detail

// Statements of one transaction; all of them run on the writer connection.
class Transaction {
 public:
  QCoro::Task<ResultSet> select(std::string sql, SqlArgs args = {});
  // Returns the number of changed rows; `updates` names the tables whose
  // streams re-run after the commit.
  QCoro::Task<int64_t> execute(std::string sql, SqlArgs args = {}, TableSet updates = {});
  // Runs `fn(Connection&)` on the writer inside this transaction (bulk work with
  // prepared statements).
  template <typename F, typename R = std::invoke_result_t<F&, Connection&>>
  QCoro::Task<R> run(F fn, const TableSet& updates = {}) {
    declareUpdates(updates);
    return runJob<R>(std::function<R(Connection&)>(std::move(fn)));
  }
  void declareUpdates(const TableSet& tables);

 private:
  friend class Database;
  explicit Transaction(Database& db) : db_(db) {}
  template <typename R>
  QCoro::Task<R> runJob(std::function<R(Connection&)> fn);
  Database& db_;
  TableSet updates_;
};

// The typed SQL layer's connection pool: one writer and `readers` reader
// connections on one file, each served by its own worker thread.
//
// Thread affinity: every method is called on the thread that constructed the
// object; results resume there. Writes, transactions and batches run on the
// writer, one at a time and in the order they were issued; selects outside a
// transaction run on the readers and see the last committed state (WAL).
// The file is opened on the first statement: the writer opens it, runs the
// set-up callback and the migration; then the readers open, each with the set-up.
class Database {
 public:
  explicit Database(DatabaseOptions options);
  // Closes when not yet closed (runs every queued statement first).
  virtual ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // A select on a reader (on the writer when the SQL contains "RETURNING").
  QCoro::Task<ResultSet> select(std::string sql, SqlArgs args = {});
  // A statement on the writer; returns the number of changed rows. Streams over
  // `updates` re-run afterwards (raw statements name none).
  QCoro::Task<int64_t> execute(std::string sql, SqlArgs args = {}, TableSet updates = {});

  // Runs `fn(Connection&)` on the writer (outside any transaction).
  template <typename F, typename R = std::invoke_result_t<F&, Connection&>>
  QCoro::Task<R> write(F fn, TableSet updates = {}) {
    return writeJob<R>(std::function<R(Connection&)>(std::move(fn)), std::move(updates));
  }
  // Runs `fn(Connection&)` on the writer inside BEGIN IMMEDIATE … COMMIT (a
  // savepoint when the writer is already inside a transaction); rolls back
  // and rethrows when `fn` throws.
  template <typename F, typename R = std::invoke_result_t<F&, Connection&>>
  QCoro::Task<R> batch(F fn, TableSet updates = {});  // not a coroutine itself
  // Runs `fn(Connection&)` on a reader.
  template <typename F, typename R = std::invoke_result_t<F&, Connection&>>
  QCoro::Task<R> read(F fn) {
    return onWorker<R>(reader(), std::function<R(Connection&)>(std::move(fn)));
  }

  // Runs the asynchronous `action(Transaction&)` (returning QCoro::Task<R>) in
  // one transaction on the writer: it commits when the action completes and
  // rolls back when it throws. Other writes wait until it ends; reads do not.
  template <typename F>
  std::invoke_result_t<F&, Transaction&> transaction(F action) {
    using T = typename ombrix::detail::TaskResult<std::invoke_result_t<F&, Transaction&>>::type;
    return transactionJob<T>(std::function<QCoro::Task<T>(Transaction&)>(std::move(action)));
  }

  // Hands back what the connections hold of pages they are not using: their
  // page caches and the resident pages of their file mappings (see
  // releaseConnectionMemory). The writer's in its turn after the queued
  // writes; each reader's on its own thread, after the reads queued before.
  // For after large work (a catalogue's publication), whose pages would
  // otherwise stay resident until read again. Throws the first failure, once
  // every connection was asked.
  QCoro::Task<void> releaseMemory();

  // While a returned hold lives, the connections keep little of the file
  // resident: none maps it (every connection maps the pages it reads on its
  // own, so that a large write beside the reads of its deferred work and the
  // views held the catalogue several times over) and the readers' page
  // caches shrink to `readerCacheKib`; the writer keeps its cache, which
  // large writes work in. Each connection changes in its turn after the work
  // queued on it. The first hold lowers the limits, the last one released
  // gives every connection back its own. Reads meanwhile take their pages
  // from the system's file cache. Taken and released on the database's
  // thread; a hold may outlive the database.
  std::shared_ptr<void> holdPagesLow(int64_t readerCacheKib = kLowReaderCacheKib);
  static constexpr int64_t kLowReaderCacheKib = 2048;

  // A stream of the rows of `sql`, re-run whenever a write declares one of `tables`.
  std::shared_ptr<QueryStream> watch(std::string sql, SqlArgs args, TableSet tables);
  // Re-runs the streams over any of `tables`.
  void notifyUpdates(const TableSet& tables);

  // Runs the queued statements, then closes every connection. Idempotent.
  QCoro::Task<void> close();
  bool isClosed() const { return closed_; }

 private:
  friend class Transaction;
  friend class QueryStream;
  Worker& writer();
  Worker& reader();
  // The checkpoint connection's thread and the writer's hook that wakes it.
  struct Checkpointer;
  // The holds of holdPagesLow and, while any lives, each connection's own
  // limits (the writer's first, then the readers'), set and read on that
  // connection's thread only.
  struct LowPages;
  void lowerPages(const std::shared_ptr<LowPages>& low, int64_t readerCacheKib);
  void restorePages(const std::shared_ptr<LowPages>& low);
  void ensureStarted();
  void closeNow();
  // Coroutines here take jobs as std::function built by a non-coroutine
  // caller: GCC 12 bit-copies closures passed by value as coroutine parameters.
  template <typename R>
  QCoro::Task<R> onWorker(Worker& w, std::function<R(Connection&)> fn) {
    detail::WorkerCall<R> call{std::move(fn), {}, {}};
    co_await detail::WorkerAwaiter<R>{&w, anchor_.get(), &call};
    if (call.error) std::rethrow_exception(call.error);
    if constexpr (!std::is_void_v<R>) co_return std::move(*call.value);
  }
  template <typename R>
  QCoro::Task<R> writeJob(std::function<R(Connection&)> fn, TableSet updates);
  template <typename T>
  QCoro::Task<T> transactionJob(std::function<QCoro::Task<T>(Transaction&)> action);
  // Waits while a transaction holds the writer, so that writes keep their order.
  QCoro::Task<void> waitForWriterTurn();

  DatabaseOptions options_;
  std::unique_ptr<QObject> anchor_;
  std::shared_ptr<std::promise<void>> writerReady_;
  std::shared_ptr<Checkpointer> checkpointer_;
  std::shared_ptr<LowPages> lowPages_;
  std::unique_ptr<Worker> writer_;
  std::vector<std::unique_ptr<Worker>> readers_;
  AsyncMutex transactionLock_;
  std::vector<std::weak_ptr<QueryStream>> streams_;
  bool closed_ = false;
};

// ---- templates ----

template <typename R>
QCoro::Task<R> Transaction::runJob(std::function<R(Connection&)> fn) {
  co_return co_await db_.onWorker<R>(db_.writer(), std::move(fn));
}

template <typename R>
QCoro::Task<R> Database::writeJob(std::function<R(Connection&)> fn, TableSet updates) {
  co_await waitForWriterTurn();
  if constexpr (std::is_void_v<R>) {
    co_await onWorker<R>(writer(), std::move(fn));
    notifyUpdates(updates);
  } else {
    R r = co_await onWorker<R>(writer(), std::move(fn));
    notifyUpdates(updates);
    co_return r;
  }
}

template <typename F, typename R>
QCoro::Task<R> Database::batch(F fn, TableSet updates) {
  std::function<R(Connection&)> wrapped = [fn = std::move(fn)](Connection& c) mutable -> R {
    // Inside a transaction the writer already holds (a publication), the
    // batch nests as a savepoint and commits with that transaction.
    auto transaction = c.inTransaction() ? ScopedTransaction::savepoint(c, "batch_nested")
                                         : ScopedTransaction::begin(c);
    if constexpr (std::is_void_v<R>) {
      fn(c);
      transaction.commit();
    } else {
      R r = fn(c);
      transaction.commit();
      return r;
    }
  };
  return writeJob<R>(std::move(wrapped), std::move(updates));
}

template <typename T>
QCoro::Task<T> Database::transactionJob(std::function<QCoro::Task<T>(Transaction&)> action) {
  auto release = co_await transactionLock_.acquire();
  Transaction tx(*this);
  std::exception_ptr error;
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
  std::function<void(Connection&)> begin = [](Connection& c) { c.execute("BEGIN IMMEDIATE"); };
  std::function<void(Connection&)> commit = [](Connection& c) { c.execute("COMMIT"); };
  std::function<void(Connection&)> rollback = [](Connection& c) {
    if (c.inTransaction()) c.executeScript("ROLLBACK");
  };
  try {
    co_await onWorker<void>(writer(), std::move(begin));
    if constexpr (std::is_void_v<T>) {
      co_await action(tx);
      result.emplace(true);
    } else {
      result.emplace(co_await action(tx));
    }
    co_await onWorker<void>(writer(), std::move(commit));
  } catch (...) {
    error = std::current_exception();
  }
  if (error) {
    try {
      co_await onWorker<void>(writer(), std::move(rollback));
    } catch (...) {
    }
    release();
    std::rethrow_exception(error);
  }
  release();
  notifyUpdates(tx.updates_);
  if constexpr (!std::is_void_v<T>) co_return std::move(*result);
}

}  // namespace ombrix::db
