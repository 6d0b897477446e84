/*
 * Builds the SQL fragments and parameter values that catalogue queries are assembled from, and
 * turns their result rows back into channels.
 */
#include "data/local/repositories/catalogue_sql.h"

#include <nlohmann/json.hpp>

namespace ombrix::catalogue_sql {

std::string placeholders(size_t count) {
  // Two characters an item are enough: a count of 3 gives "?,?,?", five characters. A count of 0
  // gives an empty text.
  std::string out;
  out.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) out += i == 0 ? "?" : ",?";
  return out;
}

std::string numberedPlaceholders(size_t first, size_t count) {
  std::string out;
  // With `first` 3 and `count` 2 the result is "?3,?4".
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out += ',';
    out += '?';
    out += std::to_string(first + i);
  }
  return out;
}

std::string escapeLike(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 4);
  for (char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '%' || c == '_') {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  return out;
}

std::string jsonArray(const std::vector<std::string>& values) {
  // No values give "[]", which genericBouquetNames compares against in its SQL.
  return nlohmann::json(values).dump();
}

void appendAll(db::SqlArgs& args, const std::vector<std::string>& values) {
  for (const auto& v : values) args.emplace_back(v);
}

std::vector<LocalChannel> channelsOf(const db::ResultSet& rows) {
  return db::mapRows(localChannelsTable, rows);
}

}  // namespace ombrix::catalogue_sql
