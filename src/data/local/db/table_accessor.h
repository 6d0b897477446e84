#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "data/local/db/database.h"
#include "data/local/db/query_stream.h"
#include "data/local/db/table.h"

namespace ombrix::db {

enum class InsertMode { insert, insertOrIgnore, insertOrReplace };

// Builds "INSERT [OR …] INTO "t" ("a", "b") VALUES (?, ?)" for the given columns;
// with `upsertKey`, adds ON CONFLICT (key) DO UPDATE SET for the other columns.
std::string insertSql(std::string_view table, const ColumnValues& values, InsertMode mode,
                      const std::vector<std::string_view>& upsertKey = {});
std::string updateSql(std::string_view table, const ColumnValues& values, std::string_view where);

// Typed statements on one table. Every write validates the companion first
// (InvalidDataException, nothing written) and re-runs the streams over the table.
// `where` and `orderBy` are fixed SQL pieces written by the caller with "?"
// placeholders; values always travel as bound arguments.
template <typename Spec>
class TableAccessor {
 public:
  using Row = typename Spec::RowType;
  using RowPatch = typename Spec::RowPatchType;

  TableAccessor(Database& db, const Spec& spec) : db_(db), spec_(spec) {}
  const Spec& spec() const { return spec_; }
  std::string_view name() const { return spec_.name; }

  // Methods are plain functions returning the layer's tasks (no coroutine of
  // their own); a refused companion throws InvalidDataException at the call.

  // Returns the row id of the inserted row.
  QCoro::Task<int64_t> insert(const RowPatch& c, InsertMode mode = InsertMode::insert) {
    validateIntegrity(spec_, c, true);
    auto values = companionToColumns(spec_, c);
    std::string sql = insertSql(spec_.name, values, mode);
    return db_.write(
        [sql = std::move(sql), values = std::move(values)](Connection& conn) {
          bindAndRun(conn, sql, values, {});
          return conn.lastInsertRowid();
        },
        tableSet());
  }

  // Inserts, or on a primary-key conflict updates the columns the companion carries.
  QCoro::Task<void> insertOnConflictUpdate(const RowPatch& c) {
    validateIntegrity(spec_, c, true);
    auto values = companionToColumns(spec_, c);
    std::vector<std::string_view> key(spec_.primaryKey.begin(), spec_.primaryKey.end());
    std::string sql = insertSql(spec_.name, values, InsertMode::insert, key);
    return db_.write([sql = std::move(sql), values = std::move(values)](
                         Connection& conn) { bindAndRun(conn, sql, values, {}); },
                     tableSet());
  }

  // Inserts many companions in one transaction; rows of the same column shape
  // reuse one prepared statement. Validates all of them before writing any.
  QCoro::Task<void> insertAll(std::vector<RowPatch> companions,
                              InsertMode mode = InsertMode::insert) {
    for (const auto& c : companions) validateIntegrity(spec_, c, true);
    return db_.batch(
        [spec = &spec_, companions = std::move(companions), mode](Connection& conn) {
          for (const auto& c : companions) {
            auto values = companionToColumns(*spec, c);
            bindAndRun(conn, insertSql(spec->name, values, mode), values, {});
          }
        },
        tableSet());
  }

  // Updates the rows matching `where` with the companion's present fields;
  // returns the number of changed rows.
  QCoro::Task<int64_t> update(const RowPatch& c, std::string where, SqlArgs whereArgs = {}) {
    validateIntegrity(spec_, c, false);
    auto values = companionToColumns(spec_, c);
    std::string sql = values.empty() ? std::string() : updateSql(spec_.name, values, where);
    return db_.write(
        [sql = std::move(sql), values = std::move(values),
         whereArgs = std::move(whereArgs)](Connection& conn) -> int64_t {
          if (sql.empty()) return 0;
          return bindAndRun(conn, sql, values, whereArgs);
        },
        tableSet());
  }

  // `args` is moved below: clang-tidy misses a move inside a template.
  // NOLINTNEXTLINE(performance-unnecessary-value-param)
  QCoro::Task<int64_t> deleteWhere(const std::string& where, SqlArgs args = {}) {
    std::string sql = "DELETE FROM " + quoted(spec_.name);
    if (!where.empty()) sql += " WHERE " + where;
    return db_.execute(std::move(sql), std::move(args), tableSet());
  }

  // Rows are read and mapped on a reader thread.
  QCoro::Task<std::vector<Row>> select(std::string where = {}, SqlArgs args = {},
                                       std::string orderBy = {}) {
    return db_.read([sql = selectSql(where, orderBy), args = std::move(args), spec = &spec_](
                        Connection& conn) { return mapRows(*spec, conn.select(sql, args)); });
  }

  // A stream of the rows matching `where`; re-runs after typed writes to this table.
  // `args` is moved below: clang-tidy misses a move inside a template.
  // NOLINTNEXTLINE(performance-unnecessary-value-param)
  std::shared_ptr<QueryStream> watch(std::string where = {}, SqlArgs args = {},
                                     std::string orderBy = {}) {
    return db_.watch(selectSql(where, orderBy), std::move(args), tableSet());
  }

  // The tables whose streams a write to this table re-runs.
  TableSet tableSet() const { return TableSet(1, std::string(spec_.name)); }

  std::string selectSql(std::string_view where, std::string_view orderBy) const {
    std::string sql = "SELECT * FROM " + quoted(spec_.name);
    if (!where.empty()) sql += " WHERE " + std::string(where);
    if (!orderBy.empty()) sql += " ORDER BY " + std::string(orderBy);
    return sql;
  }

 private:
  static int64_t bindAndRun(Connection& conn, const std::string& sql, const ColumnValues& values,
                            const SqlArgs& tail) {
    Statement st = conn.prepare(sql);
    int i = 1;
    for (const auto& [name, value] : values) st.bind(i++, value);
    for (const auto& value : tail) st.bind(i++, value);
    st.run();
    return conn.changes();
  }

  Database& db_;
  const Spec& spec_;
};

}  // namespace ombrix::db
