#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ombrix::standin {

// One bound value of a statement.
struct SqlValue {
  enum class Kind { null, integer, text } kind = Kind::null;
  int64_t integer = 0;
  std::string text;
  SqlValue() = default;
  SqlValue(int64_t v) : kind(Kind::integer), integer(v) {}
  SqlValue(int v) : kind(Kind::integer), integer(v) {}
  SqlValue(std::string v) : kind(Kind::text), text(std::move(v)) {}
  SqlValue(const char* v) : kind(Kind::text), text(v) {}
};

using SqlRow = std::vector<SqlValue>;

// The stand-in backend's SQLite database. Every statement binds its values
// (never spliced into the SQL). Thread-safe: one connection behind a mutex.
class Database {
 public:
  explicit Database(const std::string& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs one or more statements without parameters (schema).
  void exec(const std::string& sql);
  // Runs one statement; returns its rows (integers and texts).
  std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlValue>& params = {});
  // Runs one statement; returns the number of changed rows.
  int run(const std::string& sql, const std::vector<SqlValue>& params = {});

 private:
  std::vector<SqlRow> queryLocked(const std::string& sql, const std::vector<SqlValue>& params);
  sqlite3* db_ = nullptr;
  std::mutex mutex_;
};

}  // namespace ombrix::standin
