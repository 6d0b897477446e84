#pragma once

#include <stdexcept>
#include <string>

namespace ombrix::db {

// A failure reported by SQLite. `extendedCode` is SQLite's extended result code;
// its low byte is the primary code (5 = SQLITE_BUSY, 19 = SQLITE_CONSTRAINT).
// The text carries SQLite's message and the statement, never bound values.
class SqliteException : public std::runtime_error {
 public:
  SqliteException(int extendedCode, const std::string& message, const std::string& sql = {});

  int extendedCode() const { return extendedCode_; }
  int primaryCode() const { return extendedCode_ & 0xFF; }
  const std::string& sqliteMessage() const { return message_; }
  const std::string& sql() const { return sql_; }

 private:
  int extendedCode_;
  std::string message_;
  std::string sql_;
};

// A typed write refused before it reached SQLite (missing or null required values).
class InvalidDataException : public std::runtime_error {
 public:
  explicit InvalidDataException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace ombrix::db
