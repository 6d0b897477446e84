#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/local/db/sql_value.h"

namespace ombrix::db {

class ResultSet;

// One row of a result set, readable by column name or position.
class Row {
 public:
  Row(const ResultSet& set, size_t row) : set_(&set), row_(row) {}
  const SqlValue& operator[](size_t column) const;
  // Throws std::out_of_range naming the column when the result has no such column.
  const SqlValue& at(std::string_view column) const;
  // Null when the result has no such column.
  const SqlValue* find(std::string_view column) const;

 private:
  const ResultSet* set_;
  size_t row_;
};

// The rows of one select, stored flat (row-major) with the column names once.
class ResultSet {
 public:
  ResultSet() = default;
  explicit ResultSet(std::vector<std::string> columns) : columns_(std::move(columns)) {}

  const std::vector<std::string>& columns() const { return columns_; }
  size_t size() const { return columns_.empty() ? 0 : cells_.size() / columns_.size(); }
  bool empty() const { return size() == 0; }
  Row row(size_t i) const { return Row(*this, i); }
  Row operator[](size_t i) const { return row(i); }
  // Position of a column, or -1.
  int columnIndex(std::string_view name) const;
  // The same, looking at column `hint` first: mappers that read a table's
  // columns in their declared order find each one at once.
  int columnIndex(std::string_view name, size_t hint) const;
  const SqlValue& cell(size_t row, size_t column) const {
    return cells_[row * columns_.size() + column];
  }

  void append(SqlValue v) { cells_.push_back(std::move(v)); }
  void reserveRows(size_t n) { cells_.reserve(n * columns_.size()); }

  friend bool operator==(const ResultSet&, const ResultSet&) = default;

 private:
  std::vector<std::string> columns_;
  std::vector<SqlValue> cells_;
};

}  // namespace ombrix::db
