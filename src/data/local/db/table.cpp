/*
 * Builds the text pieces that the table templates join. The value forms serve rowToString and
 * companionToString, not SQL. Names are quoted on their way into a column definition, while
 * defaults and constraints go in as the raw SQL they were declared with.
 */
#include "data/local/db/table.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace ombrix::db {

std::string textForm(const std::string& v) { return v; }
std::string textForm(int64_t v) { return std::to_string(v); }
std::string textForm(bool v) { return v ? "true" : "false"; }

std::string textForm(double v) {
  // Handled first because to_chars spells these "nan" and "inf", and the suffix step below would
  // make them "nan.0" and "inf.0".
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  if (s.find_first_of(".eE") == std::string::npos) s += ".0";  // whole numbers print as "7.0"
  return s;
}

std::string textForm(const DateTime& v) {
  // "2024-03-01 10:20:30.000" (local) or with "Z" for UTC.
  std::string iso = v.toIso8601String();
  if (auto t = iso.find('T'); t != std::string::npos) iso[t] = ' ';
  return iso;
}

std::string sqlTypeName(SqlType t) {
  switch (t) {
    case SqlType::text:
      return "TEXT";
    case SqlType::real:
      return "REAL";
    default:
      return "INTEGER";
  }
}

std::string quoted(std::string_view name) {
  std::string s = "\"";
  for (char ch : name) {
    // A quote inside a name is doubled, so a"b becomes "a""b" and can't end the identifier early.
    if (ch == '"') s += '"';
    s += ch;
  }
  return s + "\"";
}

std::string columnDefinition(const ColumnInfo& c) {
  std::string s = quoted(c.name) + " " + sqlTypeName(c.type) + (c.nullable ? " NULL" : " NOT NULL");
  if (!c.defaultSql.empty()) {
    s += " DEFAULT ";
    s += c.defaultSql;
  }
  if (!c.constraint.empty()) {
    s += " ";
    s += c.constraint;
  }
  return s;
}

}  // namespace ombrix::db
