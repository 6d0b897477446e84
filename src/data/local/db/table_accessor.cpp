/*
 * Builds INSERT and UPDATE text with one "?" for each column value, in the order of the values
 * list. TableAccessor binds that same list by position, so both must keep one order. In an update,
 * placeholders in the where text come after those of SET, matching the tail arguments.
 */
#include "data/local/db/table_accessor.h"

namespace ombrix::db {

std::string insertSql(std::string_view table, const ColumnValues& values, InsertMode mode,
                      const std::vector<std::string_view>& upsertKey) {
  std::string sql = "INSERT ";
  if (mode == InsertMode::insertOrIgnore) sql += "OR IGNORE ";
  if (mode == InsertMode::insertOrReplace) sql += "OR REPLACE ";
  sql += "INTO " + quoted(table);
  // Returns before the conflict clause, so a key has no effect when there are no columns.
  if (values.empty()) return sql + " DEFAULT VALUES";
  std::string names;
  std::string marks;
  for (const auto& [name, value] : values) {
    if (!names.empty()) {
      names += ", ";
      marks += ", ";
    }
    names += quoted(name);
    marks += "?";
  }
  sql += " (" + names + ") VALUES (" + marks + ")";
  if (!upsertKey.empty()) {
    std::string key;
    for (auto k : upsertKey) key += (key.empty() ? "" : ", ") + quoted(k);
    std::string set;
    for (const auto& [name, value] : values) {
      if (std::find(upsertKey.begin(), upsertKey.end(), name) != upsertKey.end()) continue;
      if (name == "rowid") continue;
      set += (set.empty() ? "" : ", ") + quoted(name) + " = excluded." + quoted(name);
    }
    // A key of id with columns id and name gives DO UPDATE SET "name" = excluded."name". With id
    // alone the list is empty, which SQL doesn't allow after SET, hence DO NOTHING.
    sql += " ON CONFLICT (" + key + ")" + (set.empty() ? " DO NOTHING" : " DO UPDATE SET " + set);
  }
  return sql;
}

std::string updateSql(std::string_view table, const ColumnValues& values, std::string_view where) {
  // Needs at least one value, since an empty SET list is not valid SQL; TableAccessor::update
  // skips this call for an empty companion.
  std::string sql = "UPDATE " + quoted(table) + " SET ";
  bool first = true;
  for (const auto& [name, value] : values) {
    if (!first) sql += ", ";
    first = false;
    sql += quoted(name) + " = ?";
  }
  if (!where.empty()) sql += " WHERE " + std::string(where);
  return sql;
}

}  // namespace ombrix::db
