#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/time/date_time.h"

namespace ombrix::db {

using Blob = std::vector<uint8_t>;

// One SQLite value: NULL, INTEGER, REAL, TEXT or BLOB. Bound to statements and
// read back from result rows. Booleans are stored as 1/0, date-times as whole
// seconds since the epoch (the fraction dropped), read back as local values.
class SqlValue {
 public:
  using Storage = std::variant<std::monostate, int64_t, double, std::string, Blob>;

  SqlValue() = default;
  SqlValue(std::nullopt_t) {}
  SqlValue(int64_t v) : v_(v) {}
  SqlValue(int v) : v_(static_cast<int64_t>(v)) {}
  SqlValue(bool v) : v_(static_cast<int64_t>(v ? 1 : 0)) {}
  SqlValue(double v) : v_(v) {}
  SqlValue(std::string v) : v_(std::move(v)) {}
  SqlValue(std::string_view v) : v_(std::string(v)) {}
  SqlValue(const char* v) : v_(std::string(v)) {}
  SqlValue(Blob v) : v_(std::move(v)) {}
  SqlValue(const DateTime& v) : v_(secondsOf(v)) {}
  template <typename T>
  SqlValue(const std::optional<T>& v) {
    if (v) *this = SqlValue(*v);
  }

  bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
  bool isInt() const { return std::holds_alternative<int64_t>(v_); }
  bool isReal() const { return std::holds_alternative<double>(v_); }
  bool isText() const { return std::holds_alternative<std::string>(v_); }
  bool isBlob() const { return std::holds_alternative<Blob>(v_); }

  // Readers convert the way SQLite's column accessors do for INTEGER/REAL;
  // a NULL reads as 0 / 0.0 / "" — use the optional readers to tell NULL apart.
  int64_t asInt() const;
  double asDouble() const;
  bool asBool() const { return asInt() != 0; }
  std::string asText() const;
  const std::string& textRef() const;  // precondition: isText()
  const Blob& blobRef() const;         // precondition: isBlob()
  DateTime asDateTime() const { return DateTime::fromSecondsSinceEpoch(asInt()); }

  std::optional<int64_t> optInt() const { return isNull() ? std::nullopt : std::optional(asInt()); }
  std::optional<double> optDouble() const {
    return isNull() ? std::nullopt : std::optional(asDouble());
  }
  std::optional<bool> optBool() const { return isNull() ? std::nullopt : std::optional(asBool()); }
  std::optional<std::string> optText() const {
    return isNull() ? std::nullopt : std::optional(asText());
  }
  std::optional<DateTime> optDateTime() const {
    return isNull() ? std::nullopt : std::optional(asDateTime());
  }

  const Storage& storage() const { return v_; }
  // SQL literal-ish text for diagnostics ("NULL", 42, 'text'); never used to build SQL.
  std::string debugText() const;

  friend bool operator==(const SqlValue&, const SqlValue&) = default;

  // Whole seconds since the epoch, rounding toward negative infinity.
  static int64_t secondsOf(const DateTime& v);

 private:
  Storage v_;
};

using SqlArgs = std::vector<SqlValue>;

}  // namespace ombrix::db
