/*
 * Wraps SQLite's C interface in owning handles and turns its error codes into SqliteException. A
 * cached statement leaves the connection's map when prepared, is bound and stepped through its
 * Statement, and returns to the map when that handle ends; execute and select both follow this
 * path, while executeScript goes straight to SQLite. A Statement keeps a plain pointer to its
 * Connection, so every handle must end before the connection does.
 */
#include "data/local/db/connection.h"

#include <sqlite3.h>

#include <mutex>

#include "data/local/db/sqlite_error.h"

namespace ombrix::db {

// With code 5, message "database is locked" and no SQL, what() reads "SqliteException(5): database
// is locked"; SQL, when given, is appended after it.
SqliteException::SqliteException(int extendedCode, const std::string& message,
                                 const std::string& sql)
    : std::runtime_error("SqliteException(" + std::to_string(extendedCode) + "): " + message +
                         (sql.empty() ? std::string() : ", while running: " + sql)),
      extendedCode_(extendedCode),
      message_(message),
      sql_(sql) {}

// ---- Statement ----

Statement::Statement(Statement&& o) noexcept : conn_(o.conn_), stmt_(o.stmt_), cached_(o.cached_) {
  // A moved-from handle holds no statement, so its destructor does nothing and the statement is
  // given back or finalized once.
  o.stmt_ = nullptr;
}

Statement::~Statement() {
  if (!stmt_) return;
  if (cached_) {
    sqlite3_reset(stmt_);
    // The next borrower must not inherit these values, nor a pointer that bindTextView left to
    // memory the caller may since have freed.
    sqlite3_clear_bindings(stmt_);
    conn_->giveBack(stmt_);
  } else {
    sqlite3_finalize(stmt_);
  }
}

Statement& Statement::bind(int index, const SqlValue& value) {
  int rc = SQLITE_OK;
  // The cases follow the order of the alternatives in SqlValue's variant: null, integer, double,
  // text, blob. A change of that order must be repeated here.
  switch (value.storage().index()) {
    case 0:
      rc = sqlite3_bind_null(stmt_, index);
      break;
    case 1:
      rc = sqlite3_bind_int64(stmt_, index, std::get<int64_t>(value.storage()));
      break;
    case 2:
      rc = sqlite3_bind_double(stmt_, index, std::get<double>(value.storage()));
      break;
    case 3: {
      const auto& s = std::get<std::string>(value.storage());
      rc = sqlite3_bind_text64(stmt_, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      break;
    }
    case 4: {
      const auto& b = std::get<Blob>(value.storage());
      rc = sqlite3_bind_blob64(stmt_, index, b.data(), b.size(), SQLITE_TRANSIENT);
      break;
    }
  }
  // SQLite refuses a position outside the statement's parameters, and also any binding after a
  // step without a reset in between.
  if (rc != SQLITE_OK) conn_->fail(rc, sqlite3_sql(stmt_));
  return *this;
}

Statement& Statement::bindInt(int index, int64_t v) {
  if (int rc = sqlite3_bind_int64(stmt_, index, v); rc != SQLITE_OK)
    conn_->fail(rc, sqlite3_sql(stmt_));
  return *this;
}
Statement& Statement::bindDouble(int index, double v) {
  if (int rc = sqlite3_bind_double(stmt_, index, v); rc != SQLITE_OK)
    conn_->fail(rc, sqlite3_sql(stmt_));
  return *this;
}
Statement& Statement::bindText(int index, std::string_view v) {
  if (int rc = sqlite3_bind_text64(stmt_, index, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      rc != SQLITE_OK)
    conn_->fail(rc, sqlite3_sql(stmt_));
  return *this;
}
Statement& Statement::bindTextView(int index, std::string_view v) {
  if (int rc = sqlite3_bind_text64(stmt_, index, v.data(), v.size(), SQLITE_STATIC, SQLITE_UTF8);
      rc != SQLITE_OK)
    conn_->fail(rc, sqlite3_sql(stmt_));
  return *this;
}
Statement& Statement::bindNull(int index) {
  if (int rc = sqlite3_bind_null(stmt_, index); rc != SQLITE_OK)
    conn_->fail(rc, sqlite3_sql(stmt_));
  return *this;
}
Statement& Statement::bindAll(std::span<const SqlValue> args) {
  // args[0] goes to position 1. Too many arguments throw; with too few, the remaining parameters
  // keep what they had, which is NULL on a fresh or reset statement.
  for (size_t i = 0; i < args.size(); ++i) bind(static_cast<int>(i + 1), args[i]);
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The code and texts are copied before the reset, because SQLite owns the message and a later
  // call may overwrite it.
  const int code = sqlite3_extended_errcode(conn_->handle());
  const std::string msg = sqlite3_errmsg(conn_->handle());
  const std::string sql = sqlite3_sql(stmt_);
  sqlite3_reset(stmt_);
  throw SqliteException(code, msg, sql);
}

void Statement::run() {
  while (step()) {
  }
  reset();
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  // A loop that reuses the statement must bind every parameter again for each row; one left out is
  // written as NULL.
  sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }
std::string_view Statement::columnName(int i) const { return sqlite3_column_name(stmt_, i); }
bool Statement::columnIsNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }
int64_t Statement::columnInt(int i) const { return sqlite3_column_int64(stmt_, i); }
double Statement::columnDouble(int i) const { return sqlite3_column_double(stmt_, i); }
std::string_view Statement::columnText(int i) const {
  // The text is fetched before its length, since fetching may convert the value and the byte count
  // must be that of the UTF-8 form. The view lasts only until the next step, reset or conversion
  // of this column.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
  return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, i)))
           : std::string_view();
}

SqlValue Statement::columnValue(int i) const {
  switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER:
      return SqlValue(static_cast<int64_t>(sqlite3_column_int64(stmt_, i)));
    case SQLITE_FLOAT:
      return SqlValue(sqlite3_column_double(stmt_, i));
    case SQLITE_TEXT:
      return SqlValue(std::string(columnText(i)));
    case SQLITE_BLOB: {
      const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, i));
      // A zero-length blob comes as a null pointer with a count of 0, which makes an empty Blob,
      // distinct from the NULL of the default case.
      return SqlValue(Blob(p, p + sqlite3_column_bytes(stmt_, i)));
    }
    default:
      return SqlValue();
  }
}

// ---- Connection ----

// Once per process, before SQLite starts: no counting of SQLite's memory,
// which takes one process-wide lock on every allocation of every
// connection and so serialises the readers' threads.
void configureSqliteOnce() {
  static std::once_flag once;
  std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

Connection::Connection(const std::string& path) {
  configureSqliteOnce();
  // NOMUTEX drops SQLite's own lock on the connection, which holds only while one thread at a time
  // uses it.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    const std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    const int code = db_ ? sqlite3_extended_errcode(db_) : rc;
    // SQLite usually hands out a handle even when opening fails, and the destructor does not run
    // after a throwing constructor, so it is closed here, once its message has been copied.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw SqliteException(code, msg);
  }
  sqlite3_extended_result_codes(db_, 1);
}

Connection::~Connection() {
  // Statements still alive would make sqlite3_close_v2 put off the real close and keep the file
  // open.
  clearStatementCache();
  sqlite3_close_v2(db_);
}

// Reaches only statements at rest in the cache. One still lent out survives this call and enters
// the cache again when its handle ends.
void Connection::clearStatementCache() {
  for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
  cache_.clear();
}

void Connection::fail(int rc, std::string_view sql) const {
  const int code = db_ ? sqlite3_extended_errcode(db_) : rc;
  // If the connection has recorded 0 but the call returned 21, the exception carries 21 instead of
  // a success code.
  throw SqliteException(code ? code : rc, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc),
                        std::string(sql));
}

Statement Connection::prepare(std::string_view sql) {
  // The statement is borrowed out of the cache and given back when its handle
  // ends; a nested use of the same SQL meanwhile prepares a second one.
  if (auto it = cache_.find(sql); it != cache_.end()) {
    sqlite3_stmt* s = it->second;
    cache_.erase(it);
    return Statement(*this, s, true);
  }
  sqlite3_stmt* s = nullptr;
  const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &s, nullptr);
  if (rc != SQLITE_OK) fail(rc, sql);
  return Statement(*this, s, true);
}

// Finalized when its handle ends, so SQL that differs from call to call does not pile up in the
// cache, which has no size limit.
Statement Connection::prepareUncached(std::string_view sql) {
  sqlite3_stmt* s = nullptr;
  const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &s, nullptr);
  if (rc != SQLITE_OK) fail(rc, sql);
  return Statement(*this, s, false);
}

int64_t Connection::execute(std::string_view sql, std::span<const SqlValue> args) {
  Statement st = prepare(sql);
  st.bindAll(args);
  st.run();
  // SQLite counts the latest INSERT, UPDATE or DELETE, so after another kind of statement, such as
  // CREATE TABLE, this is still the earlier count.
  return changes();
}

void Connection::executeScript(const std::string& sql) {
  char* err = nullptr;
  // Stops at the first statement that fails; those before it keep their effect unless a
  // surrounding transaction is rolled back.
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string msg = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    throw SqliteException(sqlite3_extended_errcode(db_), msg, sql);
  }
}

ResultSet Connection::select(std::string_view sql, std::span<const SqlValue> args) {
  Statement st = prepare(sql);
  st.bindAll(args);
  const int n = st.columnCount();
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(n));
  // Names are read before the first step, so a result without rows still has its columns.
  for (int i = 0; i < n; ++i) names.emplace_back(st.columnName(i));
  ResultSet rs(std::move(names));
  while (st.step()) {
    for (int i = 0; i < n; ++i) rs.append(st.columnValue(i));
  }
  return rs;
}

int64_t Connection::changes() const { return sqlite3_changes64(db_); }
int64_t Connection::lastInsertRowid() const { return sqlite3_last_insert_rowid(db_); }
// Autocommit is off between BEGIN and the end of the transaction. Some errors make SQLite roll
// back by itself, after which this is false without a ROLLBACK having been run.
bool Connection::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

void Connection::giveBack(sqlite3_stmt* stmt) {
  // When two handles of the same SQL were open, the first to end is cached and the second finds
  // the key taken and is finalized, so the cache holds at most one statement per text.
  if (!cache_.emplace(sqlite3_sql(stmt), stmt).second) sqlite3_finalize(stmt);
}

}  // namespace ombrix::db
