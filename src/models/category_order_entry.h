#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace ombrix {

// A profile's custom position of one category, as the backend lists it.
// `name` and `type` are empty when the backend leaves them out.
struct CategoryOrderEntry {
  std::string categoryId;
  int64_t customOrder = 0;
  std::string name;
  std::string type;

  // Throws TypeError when the entry is not an object, "category_id" is not a
  // text or "custom_order" not a whole number, or "name" or "type" is
  // present but not a text.
  static CategoryOrderEntry fromJson(const nlohmann::json& json);

  friend bool operator==(const CategoryOrderEntry&, const CategoryOrderEntry&) = default;
};

}  // namespace ombrix
