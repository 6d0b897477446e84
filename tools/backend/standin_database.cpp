/*
 * Wraps one SQLite connection and turns its errors into exceptions. Callers pass SQL with bound
 * values and get rows back, or a count of changes; query and run take mutex_ and share
 * queryLocked, which prepares, binds and steps. The lock covers a single call, so a transaction
 * spread over several calls also takes in statements from other threads.
 */
#include "backend/standin_database.h"

#include <stdexcept>

#include <sqlite3.h>

namespace ombrix::standin {

namespace {
struct Statement {
  // Finalizing in the destructor also covers the throws in queryLocked; finalizing a null
  // statement does nothing.
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};
}  // namespace

Database::Database(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    // SQLite may hand out a handle even when opening fails, and the destructor does not run after
    // a throwing constructor.
    sqlite3_close(db_);
    throw std::runtime_error("cannot open the database: " + message);
  }
  sqlite3_busy_timeout(db_, 5000);
  // Foreign keys are a setting of the connection, not of the file.
  exec("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;");
}

Database::~Database() { sqlite3_close(db_); }

void Database::exec(const std::string& sql) {
  std::lock_guard lock(mutex_);
  char* error = nullptr;
  // Statements before the failing one stay applied unless a transaction surrounds them.
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("sql failed: " + message);
  }
}

std::vector<SqlRow> Database::query(const std::string& sql, const std::vector<SqlValue>& params) {
  std::lock_guard lock(mutex_);
  return queryLocked(sql, params);
}

// Expects mutex_ to be held already.
std::vector<SqlRow> Database::queryLocked(const std::string& sql,
                                          const std::vector<SqlValue>& params) {
  Statement s;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s.stmt, nullptr) != SQLITE_OK) {
    throw std::runtime_error(std::string("sql failed: ") + sqlite3_errmsg(db_));
  }
  for (size_t i = 0; i < params.size(); ++i) {
    // SQLite numbers parameters from 1.
    const int index = static_cast<int>(i) + 1;
    const auto& p = params[i];
    switch (p.kind) {
      case SqlValue::Kind::null:
        sqlite3_bind_null(s.stmt, index);
        break;
      case SqlValue::Kind::integer:
        sqlite3_bind_int64(s.stmt, index, p.integer);
        break;
      case SqlValue::Kind::text:
        sqlite3_bind_text(s.stmt, index, p.text.data(), static_cast<int>(p.text.size()),
                          SQLITE_TRANSIENT);
        break;
    }
  }
  std::vector<SqlRow> rows;
  while (true) {
    const int rc = sqlite3_step(s.stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW)
      throw std::runtime_error(std::string("sql failed: ") + sqlite3_errmsg(db_));
    SqlRow row;
    const int columns = sqlite3_column_count(s.stmt);
    for (int c = 0; c < columns; ++c) {
      switch (sqlite3_column_type(s.stmt, c)) {
        case SQLITE_NULL:
          row.emplace_back();
          break;
        case SQLITE_INTEGER:
          row.emplace_back(static_cast<int64_t>(sqlite3_column_int64(s.stmt, c)));
          break;
        default: {
          // Also takes in reals and blobs, as text. The text is fetched before its byte count, so
          // that the count is that of the converted value.
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, c));
          row.emplace_back(std::string(text ? text : "", sqlite3_column_bytes(s.stmt, c)));
        }
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

int Database::run(const std::string& sql, const std::vector<SqlValue>& params) {
  std::lock_guard lock(mutex_);
  // Not query, which would lock mutex_ a second time. The count is read under the same lock,
  // before another thread's statement can change it.
  queryLocked(sql, params);
  return sqlite3_changes(db_);
}

}  // namespace ombrix::standin
