/*
 * Converts a hidden-category entry between a struct of texts and a JSON object, reading leniently
 * and writing every key.
 */
#include "core/live/hidden_category_info.h"

namespace ombrix {

namespace {
std::string textOf(const nlohmann::json& json, const char* key) {
  const auto it = json.find(key);
  // The kind is checked first because get<std::string>() throws for anything but a string. An id
  // sent as a number therefore reads as empty.
  if (it == json.end() || !it->is_string()) return {};
  return it->get<std::string>();
}
}  // namespace

HiddenCategoryInfo HiddenCategoryInfo::fromJson(const nlohmann::json& json) {
  HiddenCategoryInfo info;
  if (!json.is_object()) return info;
  info.categoryId = textOf(json, "category_id");
  info.name = textOf(json, "name");
  info.type = textOf(json, "type");
  info.sourceId = textOf(json, "source_id");
  info.localCategoryId = textOf(json, "local_category_id");
  return info;
}

nlohmann::json HiddenCategoryInfo::toJson() const {
  // Empty fields are written too, so reading the object back gives an equal entry.
  return {{"category_id", categoryId},
          {"name", name},
          {"type", type},
          {"source_id", sourceId},
          {"local_category_id", localCategoryId}};
}

}  // namespace ombrix
