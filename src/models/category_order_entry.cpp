/*
 * Reads one category position from the backend's JSON, with JsonFields doing the kind checks.
 */
#include "models/category_order_entry.h"

#include "models/json_fields.h"

namespace ombrix {

CategoryOrderEntry CategoryOrderEntry::fromJson(const nlohmann::json& json) {
  const JsonFields<nlohmann::json> fields(json, "CategoryOrderEntry");
  CategoryOrderEntry entry;
  entry.categoryId = fields.requiredString("category_id");
  const std::optional<int64_t> order = fields.optInt("custom_order");
  // An absent order must not fall back to the field's default 0, which would look like a real
  // first position.
  if (!order) throw TypeError("\"custom_order\" is required and must be an int");
  entry.customOrder = *order;
  entry.name = fields.optString("name").value_or("");
  entry.type = fields.optString("type").value_or("");
  return entry;
}

}  // namespace ombrix
