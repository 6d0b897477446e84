/*
 * Finds cells by exact, case-sensitive column name; a Row only points at its set, so the set must
 * outlive it.
 */
#include "data/local/db/result_set.h"

#include <stdexcept>

namespace ombrix::db {

int ResultSet::columnIndex(std::string_view name) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i] == name) return static_cast<int>(i);
  }
  return -1;
}

int ResultSet::columnIndex(std::string_view name, size_t hint) const {
  // With columns id, name, id, hint 2 finds "id" at 2, where the plain scan gives 0; a hint that
  // misses falls back to that scan.
  if (hint < columns_.size() && columns_[hint] == name) return static_cast<int>(hint);
  return columnIndex(name);
}

const SqlValue& Row::operator[](size_t column) const { return set_->cell(row_, column); }

const SqlValue* Row::find(std::string_view column) const {
  const int i = set_->columnIndex(column);
  return i < 0 ? nullptr : &set_->cell(row_, static_cast<size_t>(i));
}

const SqlValue& Row::at(std::string_view column) const {
  if (const SqlValue* v = find(column)) return *v;
  throw std::out_of_range("no column named " + std::string(column) + " in the result");
}

}  // namespace ombrix::db
