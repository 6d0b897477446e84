#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "data/local/db/result_set.h"
#include "data/local/db/sql_value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ombrix::db {

class Connection;

// A prepared statement borrowed from a connection's cache. Reset, with its
// bindings cleared, when the handle ends, so that a reader never keeps a read
// snapshot open. Move-only; used on the connection's own thread.
class Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  ~Statement();

  // Binds by 1-based position.
  Statement& bind(int index, const SqlValue& value);
  Statement& bindInt(int index, int64_t v);
  Statement& bindDouble(int index, double v);
  Statement& bindText(int index, std::string_view v);
  // The same without a copy: `v` must stay valid until the statement is
  // reset (run, reset or the handle's end), as for a bulk write's rows.
  Statement& bindTextView(int index, std::string_view v);
  Statement& bindNull(int index);
  Statement& bindAll(std::span<const SqlValue> args);

  // Runs one step: true when a row is ready, false when done. Throws SqliteException.
  bool step();
  // Runs to completion (for writes); resets so the statement can be bound again.
  void run();
  void reset();

  int columnCount() const;
  std::string_view columnName(int i) const;
  bool columnIsNull(int i) const;
  int64_t columnInt(int i) const;
  double columnDouble(int i) const;
  std::string_view columnText(int i) const;
  SqlValue columnValue(int i) const;

  sqlite3_stmt* handle() const { return stmt_; }

 private:
  friend class Connection;
  Statement(Connection& c, sqlite3_stmt* s, bool cached) : conn_(&c), stmt_(s), cached_(cached) {}
  Connection* conn_;
  sqlite3_stmt* stmt_;
  bool cached_;
};

// Sets SQLite's process-wide options (no counting of its memory, which takes
// one process-wide lock on every allocation of every connection) once, before
// SQLite starts: every call that may start it (opening a connection,
// sqlite3_mprintf, ...) comes after this one, or the options are refused.
// Opening a Connection calls it.
void configureSqliteOnce();

// One SQLite connection with its prepared-statement cache. Not thread-safe:
// a connection is used only by the worker thread that opened it.
class Connection {
 public:
  // Opens (and creates when missing) the file; extended result codes on.
  explicit Connection(const std::string& path);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // A statement from the cache (prepared on first use). One SQL statement only.
  Statement prepare(std::string_view sql);
  // A statement that is not cached (one-off SQL built at run time).
  Statement prepareUncached(std::string_view sql);

  // Runs one statement with bound arguments; returns the number of changed rows.
  int64_t execute(std::string_view sql, std::span<const SqlValue> args = {});
  // Runs a script of several statements without arguments.
  void executeScript(const std::string& sql);
  // Runs a select and collects every row.
  ResultSet select(std::string_view sql, std::span<const SqlValue> args = {});

  int64_t changes() const;
  int64_t lastInsertRowid() const;
  bool inTransaction() const;
  // Marks the open transaction as one that any failure of its writes rolls
  // back whole (its owner sets it after BEGIN and clears it at the end):
  // its own bulk steps then open no savepoint (ScopedTransaction::step).
  void setWholeTransaction(bool whole) { wholeTransaction_ = whole; }
  bool inWholeTransaction() const { return wholeTransaction_ && inTransaction(); }
  sqlite3* handle() const { return db_; }

  [[noreturn]] void fail(int rc, std::string_view sql) const;
  // Drops every cached statement (before DETACH, schema rebuilds or closing).
  void clearStatementCache();

 private:
  friend class Statement;
  void giveBack(sqlite3_stmt* stmt);
  sqlite3* db_ = nullptr;
  bool wholeTransaction_ = false;
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, sqlite3_stmt*, Hash, std::equal_to<>> cache_;
};

}  // namespace ombrix::db
