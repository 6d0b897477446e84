/*
 * Reads typed values out of JSON replies, telling a missing value from a wrongly typed one. Most
 * readers go through member(), which folds absent and null into a null pointer, then return a
 * default or check the type. A mismatch ends in a FormatException that names the reply and, for a
 * member, its key.
 */
#include "core/tracking_services/tracking_json.h"

#include <cmath>
#include <limits>

#include "base/errors/errors.h"

namespace ombrix::tracking_json {

namespace {

// Being noreturn, it lets callers use the value right after the check without an else branch.
[[noreturn]] void wrongType(const char* what, const char* key, const char* expected) {
  throw FormatException(std::string(what) + ": \"" + key + "\" is not " + expected);
}

const nlohmann::json* member(const nlohmann::json& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) return nullptr;
  return &*it;
}

// The object is static, so a reference to it stays valid after objectOrEmpty() returns.
const nlohmann::json& emptyObject() {
  static const nlohmann::json empty = nlohmann::json::object();
  return empty;
}

}  // namespace

const nlohmann::json& object(const nlohmann::json& json, const char* what) {
  if (!json.is_object()) throw FormatException(std::string(what) + ": reply is not an object");
  return json;
}

// The result refers either into `json` or to the shared empty object, so `json` must outlive its
// use.
const nlohmann::json& objectOrEmpty(const nlohmann::json& json, const char* key, const char* what) {
  const nlohmann::json* value = member(json, key);
  if (!value) return emptyObject();
  if (!value->is_object()) wrongType(what, key, "an object");
  return *value;
}

bool flag(const nlohmann::json& json, const char* key, const char* what) {
  const nlohmann::json* value = member(json, key);
  if (!value) return false;
  if (!value->is_boolean()) wrongType(what, key, "a bool");
  return value->get<bool>();
}

std::optional<int> number(const nlohmann::json& json, const char* key, const char* what) {
  const nlohmann::json* value = member(json, key);
  if (!value) return std::nullopt;
  if (!value->is_number()) wrongType(what, key, "a number");
  if (value->is_number_integer()) {
    // The library reports unsigned values as integers too. They are read as uint64_t first, since
    // a value above the int64_t range would not survive the signed read. 3000000000 yields
    // 2147483647.
    if (value->is_number_unsigned()) {
      const auto n = value->get<uint64_t>();
      return n > static_cast<uint64_t>(std::numeric_limits<int>::max())
                 ? std::numeric_limits<int>::max()
                 : static_cast<int>(n);
    }
    const auto n = value->get<int64_t>();
    if (n > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (n < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(n);
  }
  // Truncation goes toward zero: 2.9 becomes 2 and -2.9 becomes -2.
  const double d = std::trunc(value->get<double>());
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(d)) return 0;
  // The range is tested while the value is still a double, because converting an out-of-range
  // double to int is undefined.
  if (d >= static_cast<double>(std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  if (d <= static_cast<double>(std::numeric_limits<int>::min())) {
    return std::numeric_limits<int>::min();
  }
  return static_cast<int>(d);
}

int count(const nlohmann::json& json, const char* key, const char* what) {
  return number(json, key, what).value_or(0);
}

std::optional<std::string> optionalString(const nlohmann::json& json, const char* key,
                                          const char* what) {
  const nlohmann::json* value = member(json, key);
  if (!value) return std::nullopt;
  if (!value->is_string()) wrongType(what, key, "a string");
  return value->get<std::string>();
}

std::string requiredString(const nlohmann::json& json, const char* key, const char* what) {
  // member() is not used because null must fail here just like an absent key. An empty string is
  // accepted.
  const auto it = json.find(key);
  if (it == json.end() || !it->is_string()) wrongType(what, key, "a string");
  return it->get<std::string>();
}

}  // namespace ombrix::tracking_json
