#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/errors/errors.h"
#include "base/text/number_text.h"
#include "base/time/date_time.h"

namespace ombrix {

// Typed reads of the members of one JSON object, for the records' builders.
//
// A member that is absent or null reads as none; a member of another kind
// throws TypeError naming the key and the kind found (never the value, which
// may be a URL carrying credentials). "int" means a number written without a
// decimal point that fits 64 bits; "number" any number. Works for both
// `nlohmann::json` and `nlohmann::ordered_json`.
template <class Json>
class JsonFields {
 public:
  // Throws TypeError when `object` is not a JSON object.
  JsonFields(const Json& object, const char* what) : object_(object) {
    if (!object.is_object()) {
      throw TypeError(std::string(what) + ": expected a JSON object, got " + object.type_name());
    }
  }

  // The member, or nullptr when it is absent or null.
  const Json* find(const char* key) const {
    const auto it = object_.find(key);
    if (it == object_.end() || it->is_null()) return nullptr;
    return &*it;
  }

  std::string requiredString(const char* key) const {
    const Json* v = find(key);
    if (v == nullptr) throw TypeError(quote(key) + " is required and must be a string");
    return asString(key, *v);
  }

  std::optional<std::string> optString(const char* key) const {
    const Json* v = find(key);
    if (v == nullptr) return std::nullopt;
    return asString(key, *v);
  }

  // Required ISO-8601 text; throws FormatException when it does not parse.
  DateTime requiredDateTime(const char* key) const { return DateTime::parse(requiredString(key)); }

  std::optional<int64_t> optInt(const char* key) const {
    const Json* v = find(key);
    if (v == nullptr) return std::nullopt;
    return asInt(key, *v);
  }

  std::optional<double> optNumber(const char* key) const {
    const Json* v = find(key);
    if (v == nullptr) return std::nullopt;
    if (!v->is_number()) throw wrongKind(key, "a number", *v);
    return v->template get<double>();
  }

  // Any number, the fraction dropped (saturating at the 64-bit limits).
  std::optional<int64_t> optTruncatedInt(const char* key) const {
    const Json* v = find(key);
    if (v == nullptr) return std::nullopt;
    if (!v->is_number()) throw wrongKind(key, "a number", *v);
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    if (v->is_number_unsigned()) {
      const auto u = v->template get<uint64_t>();
      return u > static_cast<uint64_t>(kMax) ? kMax : static_cast<int64_t>(u);
    }
    if (v->is_number_integer()) return v->template get<int64_t>();
    const double d = std::trunc(v->template get<double>());
    if (d >= 9.2233720368547758e18) return kMax;
    if (d <= -9.2233720368547758e18) return kMin;
    return static_cast<int64_t>(d);
  }

  std::optional<bool> optBool(const char* key) const {
    const Json* v = find(key);
    if (v == nullptr) return std::nullopt;
    if (!v->is_boolean()) throw wrongKind(key, "a bool", *v);
    return v->template get<bool>();
  }

  // Any value as text: strings as they are, numbers in decimal ("2020",
  // "7.0"), bools "true"/"false", lists "[a, b]" and objects "{k: v}".
  std::optional<std::string> optAnyText(const char* key) const {
    const Json* v = find(key);
    if (v == nullptr) return std::nullopt;
    return textOf(*v);
  }

  // A list whose every element is an int.
  std::optional<std::vector<int64_t>> optIntList(const char* key) const {
    const Json* v = find(key);
    if (v == nullptr) return std::nullopt;
    if (!v->is_array()) throw wrongKind(key, "a list of ints", *v);
    std::vector<int64_t> out;
    out.reserve(v->size());
    for (const auto& element : *v) out.push_back(asInt(key, element));
    return out;
  }

  // A list whose every element is a string.
  std::optional<std::vector<std::string>> optStringList(const char* key) const {
    const Json* v = find(key);
    if (v == nullptr) return std::nullopt;
    if (!v->is_array()) throw wrongKind(key, "a list of strings", *v);
    std::vector<std::string> out;
    out.reserve(v->size());
    for (const auto& element : *v) out.push_back(asString(key, element));
    return out;
  }

  // An object of string values; absent or null gives the empty map.
  std::map<std::string, std::string> stringMap(const char* key) const {
    std::map<std::string, std::string> out;
    const Json* v = find(key);
    if (v == nullptr) return out;
    if (!v->is_object()) throw wrongKind(key, "an object of strings", *v);
    for (auto it = v->begin(); it != v->end(); ++it) {
      if (!it.value().is_string()) throw wrongKind(key, "an object of strings", it.value());
      out.emplace(it.key(), it.value().template get<std::string>());
    }
    return out;
  }

  static std::string textOf(const Json& v) {
    switch (v.type()) {
      case nlohmann::json::value_t::string:
        return v.template get<std::string>();
      case nlohmann::json::value_t::number_float:
        return doubleToText(v.template get<double>());
      case nlohmann::json::value_t::array: {
        std::string out = "[";
        for (std::size_t i = 0; i < v.size(); ++i) {
          if (i > 0) out += ", ";
          out += textOf(v[i]);
        }
        return out + "]";
      }
      case nlohmann::json::value_t::object: {
        std::string out = "{";
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
          if (!first) out += ", ";
          first = false;
          out += it.key() + ": " + textOf(it.value());
        }
        return out + "}";
      }
      default:
        return v.dump();  // integers, bools, null
    }
  }

 private:
  static std::string quote(const char* key) { return std::string("\"") + key + "\""; }

  static TypeError wrongKind(const char* key, const char* expected, const Json& found) {
    return TypeError(quote(key) + " must be " + expected + ", got " +
                     (found.is_number_float() ? "a number with a fraction" : found.type_name()));
  }

  static std::string asString(const char* key, const Json& v) {
    if (!v.is_string()) throw wrongKind(key, "a string", v);
    return v.template get<std::string>();
  }

  static int64_t asInt(const char* key, const Json& v) {
    if (!v.is_number_integer()) throw wrongKind(key, "an int", v);
    if (v.is_number_unsigned() &&
        v.template get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      throw wrongKind(key, "an int that fits 64 bits", v);
    }
    return v.template get<int64_t>();
  }

  const Json& object_;
};

// The text of `object`'s member `key`; none when the member is absent or is
// not a text (also when `object` is no object). Never throws.
template <class Json>
std::optional<std::string> textMemberIfAny(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->template get<std::string>();
}

}  // namespace ombrix
