#include "data/local/tables/staged_catalogue.h"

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
