/*
 * Builds SQL column text from the shared column lists and takes a table's secondary indexes away
 * around a bulk write. The text builders walk a list in its own order, so names, assignments and
 * definitions made from the same list line up. dropSecondaryIndexes returns what createIndexes
 * needs for the rebuild; the caller must hold that value until then, as the dropped definitions
 * are kept nowhere else.
 */
#include "data/local/tables/staged_catalogue.h"

#include "data/local/db/connection.h"
#include "data/local/db/database.h"

namespace ombrix {

static_assert(db::everyColumnNamed(kStagedChannelColumns) &&
              db::everyColumnNamed(kProviderNameColumns) &&
              db::everyColumnNamed(kProviderStreamColumns));

std::string columnNameList(std::span<const db::ColumnInfo> columns, std::string_view prefix) {
  std::string out;
  for (const auto& c : columns) {
    if (!out.empty()) out += ',';
    out += prefix;
    out += c.name;
  }
  return out;
}

std::string takeIncomingValues(std::span<const db::ColumnInfo> columns) {
  std::string out;
  for (const auto& c : columns) {
    if (!out.empty()) out += ',';
    out += c.name;
    out += "=excluded.";
    out += c.name;
  }
  return out;
}

DeferredIndexes dropSecondaryIndexes(db::Connection& c, const std::string& table,
                                     const std::function<bool(const std::string& sql)>& keep) {
  DeferredIndexes out;
  // Indexes SQLite makes itself for UNIQUE and PRIMARY KEY have a null sql and cannot be dropped,
  // so they are left out.
  db::ResultSet rs = c.select(
      "SELECT name, sql FROM main.sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql "
      "IS NOT NULL ORDER BY name",
      db::args(table));
  std::vector<std::string> dropped;
  for (size_t i = 0; i < rs.size(); ++i) {
    if (keep && keep(rs[i][1].asText())) continue;
    dropped.push_back(rs[i][0].asText());
    out.sql.push_back(rs[i][1].asText());
  }
  if (out.sql.empty()) return out;
  // sqlite_stat1 exists only once ANALYZE has run; selecting from it without this check would
  // fail.
  const db::ResultSet statTable =
      c.select("SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = 'sqlite_stat1'");
  if (!statTable.empty()) {
    // The table name binds first, then one name per mark: two dropped indexes give "?,?" and three
    // arguments.
    db::SqlArgs args = db::args(table);
    std::string names;
    for (const std::string& name : dropped) {
      names += names.empty() ? "?" : ",?";
      args.emplace_back(name);
    }
    out.stats = c.select(
        "SELECT tbl, idx, stat FROM main.sqlite_stat1 WHERE tbl = ? AND idx IN (" + names + ")",
        args);
  }
  // The drops come last, because each deletes the statistics rows read above.
  for (const std::string& name : dropped) c.execute("DROP INDEX main." + db::quoted(name));
  return out;
}

void createIndexes(db::Connection& c, const DeferredIndexes& dropped) {
  for (const auto& s : dropped.sql) c.execute(s);
  for (size_t i = 0; i < dropped.stats.size(); ++i) {
    c.execute("INSERT INTO main.sqlite_stat1(tbl, idx, stat) VALUES (?, ?, ?)",
              db::args(dropped.stats[i][0].asText(), dropped.stats[i][1].asText(),
                       dropped.stats[i][2].asText()));
  }
}

std::string stagedChannelColumnDefinitions() {
  std::string out = "run_id TEXT NOT NULL, parser_id TEXT NOT NULL";
  for (const auto& c : kStagedChannelColumns) {
    out += ", ";
    out += c.name;
    out += ' ';
    out += db::sqlTypeName(c.type);
    if (!c.nullable) out += " NOT NULL";
  }
  out += ", category_order INTEGER NOT NULL, wire_order INTEGER NOT NULL, content_hash TEXT";
  return out;
}

}  // namespace ombrix
