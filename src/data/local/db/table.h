#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/time/date_time.h"
#include "data/local/db/result_set.h"
#include "data/local/db/sql_value.h"
#include "data/local/db/sqlite_error.h"
#include "models/field.h"

namespace ombrix::db {

// The stored kind of a column: booleans and date-times are INTEGER in SQL.
enum class SqlType { text, integer, boolean, real, dateTime };

// The runtime description of one column.
struct ColumnInfo {
  std::string_view name;   // SQL name
  std::string_view field;  // field name (lowerCamelCase)
  SqlType type;
  bool nullable;
  std::string_view defaultSql;  // empty: no default
  std::string_view constraint;  // written after the definition; empty: none

  bool requiredOnInsert() const { return !nullable && defaultSql.empty(); }
};

namespace detail {
template <typename T>
struct Unoptional {
  using type = T;
  static constexpr bool optional = false;
};
template <typename T>
struct Unoptional<std::optional<T>> {
  using type = T;
  static constexpr bool optional = true;
};
template <typename V>
constexpr SqlType sqlTypeOf() {
  if constexpr (std::is_same_v<V, std::string>)
    return SqlType::text;
  else if constexpr (std::is_same_v<V, bool>)
    return SqlType::boolean;
  else if constexpr (std::is_same_v<V, int64_t>)
    return SqlType::integer;
  else if constexpr (std::is_same_v<V, double>)
    return SqlType::real;
  else {
    static_assert(std::is_same_v<V, DateTime>, "unsupported column type");
    return SqlType::dateTime;
  }
}
}  // namespace detail

// One column bound to its row field (T or std::optional<T>) and companion field.
template <typename Row, typename RowPatch, typename M, typename V>
struct Column {
  using RowType = Row;
  using Value = V;
  ColumnInfo info;
  M Row::*rowMember;
  Field<V> RowPatch::*companionMember;
};

// Declares a column; the SQL type and nullability follow the row field's type.
template <typename Row, typename RowPatch, typename M, typename V>
constexpr Column<Row, RowPatch, M, V> column(std::string_view name, std::string_view field,
                                             M Row::*rowMember, Field<V> RowPatch::*companionMember,
                                             std::string_view defaultSql = {},
                                             std::string_view constraint = {}) {
  static_assert(std::is_same_v<typename detail::Unoptional<M>::type, V>,
                "row and companion fields differ in type");
  return {{name, field, detail::sqlTypeOf<V>(), detail::Unoptional<M>::optional, defaultSql,
           constraint},
          rowMember,
          companionMember};
}

// A table description: its SQL name, columns, primary key and custom constraints.
template <typename Row, typename RowPatch, typename Columns, size_t KeyCount,
          size_t ConstraintCount = 0>
struct TableSpec {
  using RowType = Row;
  using RowPatchType = RowPatch;
  std::string_view name;
  std::string_view rowName;
  std::string_view companionName;
  Columns columns;
  std::array<std::string_view, KeyCount> primaryKey;
  std::array<std::string_view, ConstraintCount> customConstraints{};
  bool hasRowid = true;  // false when the key is an INTEGER PRIMARY KEY (the rowid itself)
};

template <typename Row, typename RowPatch, typename Columns, size_t K, size_t C = 0>
constexpr auto tableSpec(std::string_view name, std::string_view rowName,
                         std::string_view companionName, Columns columns,
                         std::array<std::string_view, K> key,
                         std::array<std::string_view, C> constraints = {}, bool hasRowid = true) {
  return TableSpec<Row, RowPatch, Columns, K, C>{name, rowName,     companionName, columns,
                                                 key,  constraints, hasRowid};
}

// ---- value text forms ----

std::string textForm(const std::string& v);
std::string textForm(int64_t v);
std::string textForm(double v);
std::string textForm(bool v);
std::string textForm(const DateTime& v);
template <typename T>
std::string textForm(const std::optional<T>& v) {
  return v ? textForm(*v) : std::string("null");
}
template <typename T>
std::string textForm(const Field<T>& f) {
  if (f.isAbsent()) return "absent";
  return textForm(f.optional());
}

std::string sqlTypeName(SqlType t);
// "name" TYPE NULL|NOT NULL [DEFAULT x] [constraint]
std::string columnDefinition(const ColumnInfo& c);
std::string quoted(std::string_view name);

// ---- generic operations over a table description ----

template <typename Spec, typename F>
void forEachColumn(const Spec& spec, F&& f) {
  std::apply([&](const auto&... c) { (f(c), ...); }, spec.columns);
}

// The description of the column bound to the row-patch field `member`, at
// compile time where the table is a constant; a ColumnInfo with an empty name
// when no column is bound to it.
template <typename Spec, typename V, typename RowPatch>
constexpr ColumnInfo columnOf(const Spec& spec, Field<V> RowPatch::*member) {
  ColumnInfo found{};
  std::apply(
      [&](const auto&... c) {
        (
            [&] {
              if constexpr (std::is_same_v<std::decay_t<decltype(c.companionMember)>,
                                           Field<V> RowPatch::*>) {
                if (c.companionMember == member) found = c.info;
              }
            }(),
            ...);
      },
      spec.columns);
  return found;
}

// The columns of `parts`, one after another.
template <size_t... N>
constexpr std::array<ColumnInfo, (N + ...)> concatColumns(
    const std::array<ColumnInfo, N>&... parts) {
  std::array<ColumnInfo, (N + ...)> out{};
  size_t at = 0;
  ((std::copy(parts.begin(), parts.end(), out.begin() + at), at += N), ...);
  return out;
}

// Every column of `columns` has a name (each columnOf found its column).
constexpr bool everyColumnNamed(std::span<const ColumnInfo> columns) {
  for (const auto& c : columns) {
    if (c.name.empty()) return false;
  }
  return true;
}

template <typename Spec>
std::vector<ColumnInfo> columnInfos(const Spec& spec) {
  std::vector<ColumnInfo> out;
  forEachColumn(spec, [&](const auto& c) { out.push_back(c.info); });
  return out;
}

template <typename Spec>
const ColumnInfo* findColumn(const Spec& spec, std::string_view name) {
  const ColumnInfo* found = nullptr;
  forEachColumn(spec, [&](const auto& c) {
    if (c.info.name == name) found = &c.info;
  });
  return found;
}

// CREATE TABLE IF NOT EXISTS "t" (<columns>, PRIMARY KEY (...), <constraints>);
template <typename Spec>
std::string createTableSql(const Spec& spec, std::string_view asName = {}) {
  std::string sql =
      "CREATE TABLE IF NOT EXISTS " + quoted(asName.empty() ? spec.name : asName) + " (";
  bool first = true;
  forEachColumn(spec, [&](const auto& c) {
    if (!first) sql += ", ";
    first = false;
    sql += columnDefinition(c.info);
  });
  sql += ", PRIMARY KEY (";
  for (size_t i = 0; i < spec.primaryKey.size(); ++i) {
    if (i) sql += ", ";
    sql += quoted(spec.primaryKey[i]);
  }
  sql += ")";
  for (auto constraint : spec.customConstraints) {
    sql += ", ";
    sql += constraint;
  }
  sql += ");";
  return sql;
}

template <typename Spec>
std::string addColumnSql(const Spec& spec, std::string_view columnName) {
  const ColumnInfo* c = findColumn(spec, columnName);
  if (!c) throw std::invalid_argument("no column " + std::string(columnName));
  return "ALTER TABLE " + quoted(spec.name) + " ADD COLUMN " + columnDefinition(*c) + ";";
}

namespace detail {
template <typename V>
V readValue(const SqlValue& v) {
  if constexpr (std::is_same_v<V, std::string>)
    return v.asText();
  else if constexpr (std::is_same_v<V, bool>)
    return v.asBool();
  else if constexpr (std::is_same_v<V, int64_t>)
    return v.asInt();
  else if constexpr (std::is_same_v<V, double>)
    return v.asDouble();
  else
    return v.asDateTime();
}

template <typename T>
nlohmann::ordered_json jsonOf(const T& v) {
  if constexpr (std::is_same_v<T, DateTime>)
    return v.millisecondsSinceEpoch();
  else
    return v;
}
template <typename T>
nlohmann::ordered_json jsonOf(const std::optional<T>& v) {
  return v ? jsonOf(*v) : nlohmann::ordered_json(nullptr);
}
}  // namespace detail

// Reads rows of a result: each column by its SQL name (or "prefix.name").
// Column positions are resolved once per result set. A NULL or missing value in
// a NOT NULL column throws InvalidDataException.
template <typename Spec>
class RowMapper {
 public:
  using Row = typename Spec::RowType;
  RowMapper(const Spec& spec, const ResultSet& rs, std::string_view prefix = {})
      : spec_(spec), rs_(rs) {
    size_t hint = 0;
    forEachColumn(spec, [&](const auto& c) {
      const int index =
          prefix.empty()
              ? rs.columnIndex(c.info.name, hint)
              : rs.columnIndex(std::string(prefix) + "." + std::string(c.info.name), hint);
      if (index >= 0) hint = static_cast<size_t>(index) + 1;
      indexes_.push_back(index);
    });
  }

  Row map(size_t row) const {
    Row out{};
    size_t i = 0;
    forEachColumn(spec_, [&](const auto& c) {
      using C = std::decay_t<decltype(c)>;
      using V = typename C::Value;
      const int index = indexes_[i++];
      const SqlValue* v = index < 0 ? nullptr : &rs_.cell(row, static_cast<size_t>(index));
      auto& member = out.*(c.rowMember);
      if (!v || v->isNull()) {
        if (!c.info.nullable) {
          throw InvalidDataException("Null or missing value in the non-nullable column " +
                                     std::string(c.info.name) + " of " + std::string(spec_.name));
        }
        if constexpr (detail::Unoptional<std::decay_t<decltype(member)>>::optional) member.reset();
      } else {
        member = detail::readValue<V>(*v);
      }
    });
    return out;
  }

  std::vector<Row> mapAll() const {
    std::vector<Row> out;
    out.reserve(rs_.size());
    for (size_t r = 0; r < rs_.size(); ++r) out.push_back(map(r));
    return out;
  }

 private:
  const Spec& spec_;
  const ResultSet& rs_;
  std::vector<int> indexes_;
};

template <typename Spec>
typename Spec::RowType mapRow(const Spec& spec, const ResultSet& rs, size_t row,
                              std::string_view prefix = {}) {
  return RowMapper<Spec>(spec, rs, prefix).map(row);
}

template <typename Spec>
std::vector<typename Spec::RowType> mapRows(const Spec& spec, const ResultSet& rs) {
  return RowMapper<Spec>(spec, rs).mapAll();
}

using ColumnValues = std::vector<std::pair<std::string_view, SqlValue>>;

// Every NOT NULL column, and each nullable column that holds a value.
template <typename Spec>
ColumnValues rowToColumns(const Spec& spec, const typename Spec::RowType& row) {
  ColumnValues out;
  forEachColumn(spec, [&](const auto& c) {
    const auto& v = row.*(c.rowMember);
    if constexpr (detail::Unoptional<std::decay_t<decltype(v)>>::optional) {
      if (v) out.emplace_back(c.info.name, SqlValue(*v));
    } else {
      out.emplace_back(c.info.name, SqlValue(v));
    }
  });
  return out;
}

// Every present field (a present null becomes NULL); "rowid" last when present.
template <typename Spec>
ColumnValues companionToColumns(const Spec& spec, const typename Spec::RowPatchType& comp) {
  ColumnValues out;
  forEachColumn(spec, [&](const auto& c) {
    const auto& f = comp.*(c.companionMember);
    if (f.isPresent()) out.emplace_back(c.info.name, SqlValue(f.optional()));
  });
  if constexpr (requires { comp.rowid; }) {
    if (comp.rowid.isPresent()) out.emplace_back("rowid", SqlValue(comp.rowid.optional()));
  }
  return out;
}

template <typename Spec>
std::string rowToString(const Spec& spec, const typename Spec::RowType& row) {
  std::string s = std::string(spec.rowName) + "(";
  bool first = true;
  forEachColumn(spec, [&](const auto& c) {
    if (!first) s += ", ";
    first = false;
    s += std::string(c.info.field) + ": " + textForm(row.*(c.rowMember));
  });
  return s + ")";
}

template <typename Spec>
std::string companionToString(const Spec& spec, const typename Spec::RowPatchType& comp) {
  std::string s = std::string(spec.companionName) + "(";
  bool first = true;
  forEachColumn(spec, [&](const auto& c) {
    if (!first) s += ", ";
    first = false;
    s += std::string(c.info.field) + ": " + textForm(comp.*(c.companionMember));
  });
  if constexpr (requires { comp.rowid; }) s += ", rowid: " + textForm(comp.rowid);
  return s + ")";
}

// Field names as keys, in column order; date-times as milliseconds since the epoch.
template <typename Spec>
nlohmann::ordered_json rowToJson(const Spec& spec, const typename Spec::RowType& row) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  forEachColumn(spec, [&](const auto& c) {
    j[std::string(c.info.field)] = detail::jsonOf(row.*(c.rowMember));
  });
  return j;
}

template <typename Spec>
size_t rowHash(const Spec& spec, const typename Spec::RowType& row) {
  size_t h = 17;
  auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  forEachColumn(spec, [&](const auto& c) {
    const auto& v = row.*(c.rowMember);
    auto one = [&](const auto& x) {
      using X = std::decay_t<decltype(x)>;
      if constexpr (std::is_same_v<X, DateTime>)
        mix(std::hash<int64_t>{}(x.microsecondsSinceEpoch()));
      else
        mix(std::hash<X>{}(x));
    };
    if constexpr (detail::Unoptional<std::decay_t<decltype(v)>>::optional) {
      if (v)
        one(*v);
      else
        mix(0x51ed27);
    } else {
      one(v);
    }
  });
  return h;
}

// Refuses a write before it reaches SQLite when a NOT NULL column is given a
// NULL, or (on insert) a required column is absent. Messages are fixed texts.
template <typename Spec>
void validateIntegrity(const Spec& spec, const typename Spec::RowPatchType& comp,
                       bool isInserting) {
  std::string failures;
  forEachColumn(spec, [&](const auto& c) {
    const auto& f = comp.*(c.companionMember);
    if (f.isPresent()) {
      if (f.isNull() && !c.info.nullable) {
        failures += "\u2022 " + std::string(c.info.field) +
                    ": This column is not nullable and doesn't have a default value. Null "
                    "fields thus can't be inserted.\n";
      }
    } else if (isInserting && c.info.requiredOnInsert()) {
      failures +=
          "\u2022 " + std::string(c.info.field) + ": This value was required, but isn't present\n";
    }
  });
  if (!failures.empty()) {
    throw InvalidDataException("Sorry, " + companionToString(spec, comp) +
                               " cannot be used for that because: \n" + failures);
  }
}

// The companion of a full row: every field present.
template <typename Spec>
typename Spec::RowPatchType rowToRowPatch(const Spec& spec, const typename Spec::RowType& row) {
  typename Spec::RowPatchType comp;
  forEachColumn(spec, [&](const auto& c) {
    const auto& v = row.*(c.rowMember);
    using V = typename std::decay_t<decltype(c)>::Value;
    if constexpr (detail::Unoptional<std::decay_t<decltype(v)>>::optional) {
      comp.*(c.companionMember) = Field<V>::of(v);
    } else {
      comp.*(c.companionMember) = Field<V>(v);
    }
  });
  return comp;
}

}  // namespace ombrix::db

namespace ombrix::db {

// Maps a row or companion type to its table description (specialised per table).
template <typename T>
struct TableFor;

template <typename Row>
std::string toString(const Row& row) {
  constexpr const auto& spec = TableFor<Row>::spec;
  if constexpr (std::is_same_v<Row, typename std::decay_t<decltype(spec)>::RowType>) {
    return rowToString(spec, row);
  } else {
    return companionToString(spec, row);
  }
}

template <typename Row>
nlohmann::ordered_json toJson(const Row& row) {
  return rowToJson(TableFor<Row>::spec, row);
}

// Hashes a row over all its fields, in column order; equal rows hash alike.
struct RowHash {
  template <typename Row>
  size_t operator()(const Row& row) const {
    return rowHash(TableFor<Row>::spec, row);
  }
};

}  // namespace ombrix::db
